// The page for a screen reader: the screen's 25 rows as text that the eye does not see and the
// accessibility tree does, brought up to date with each frame that draws something new, and a
// polite live region that says the rows a page adds, once, when the program has drawn them and
// waits. The rows' text is the program's (kax_screen_text): the shade, line and block glyphs
// of the title and the bands read as blanks there, so a run of them is one space and a row of
// nothing else is empty, and empty rows are never said. The answer line is left to what
// carries its keys: while the cursor is shown, its rows are not said. ?reader=off leaves all
// this out (a benchmark measures the page without it).
'use strict';

(function (page) {
  // The page's words for a reader, in its language: Swedish for sv, English otherwise.
  const words = {
    sv: { picture: 'KÄX: spelets bild', screenText: 'Skärmens text' },
    en: { picture: 'KÄX: the game\'s picture', screenText: 'The screen\'s text' },
  };
  const chosen = words[document.documentElement.lang.toLowerCase().startsWith('sv') ? 'sv' : 'en'];
  page.readerWords = chosen;
  page.canvas.setAttribute('aria-label', chosen.picture);
  if (new URLSearchParams(location.search).get('reader') === 'off') return;

  const screenRows = 25;
  const rowsAtOnce = 12;  // a page's new rows said at once, at most; the rest stay to be read
  const answerRowsAtMost = 4;  // "? " and the line's 255 bytes
  const mirror = document.getElementById('rows');
  const live = document.getElementById('said');
  mirror.setAttribute('aria-label', chosen.screenText);
  const rowElements = [];
  for (let r = 0; r < screenRows; r++) rowElements.push(mirror.appendChild(document.createElement('div')));

  let shown = new Array(screenRows).fill('');  // what the mirror holds
  let heard = shown;                            // the rows as they stood when last said

  // The rows of `now` that are not in `before`, in order: those outside the longest run of
  // rows the two have in common, so that a scroll says only the rows it brings in.
  function added(before, now) {
    const n = before.length, m = now.length;
    const common = Array.from({ length: n + 1 }, () => new Array(m + 1).fill(0));
    for (let i = n - 1; i >= 0; i--) {
      for (let j = m - 1; j >= 0; j--) {
        common[i][j] = before[i] === now[j] ? common[i + 1][j + 1] + 1 : Math.max(common[i + 1][j], common[i][j + 1]);
      }
    }
    const fresh = [];
    for (let i = 0, j = 0; j < m;) {
      if (i < n && before[i] === now[j]) { i++; j++; } else if (i < n && common[i + 1][j] >= common[i][j + 1]) i++;
      else fresh.push(j++);
    }
    return fresh;
  }

  // The answer line's rows while the cursor is shown: from its prompt's row, the nearest one
  // at or above the cursor's that starts with "? " (its blank left off while nothing is typed),
  // down to the cursor's row.
  function answerRows(rows) {
    const cursor = new Int32Array(Module.HEAPU8.buffer, Module._kax_cursor(), 3);
    if (!cursor[2]) return null;
    const last = cursor[0] - 1;
    let first = last;
    for (let r = last; r >= Math.max(0, last - answerRowsAtMost + 1); r--) {
      if (/^\?( |$)/.test(rows[r])) { first = r; break; }
    }
    return { first, last };
  }

  function say(rows) {
    const answer = answerRows(rows);
    const fresh = added(heard, rows).filter((r) => rows[r].trim() && !(answer && r >= answer.first && r <= answer.last));
    heard = rows;
    if (!fresh.length) return;
    live.replaceChildren(...fresh.slice(0, rowsAtOnce).map((r) => {
      const line = document.createElement('div');
      line.textContent = rows[r];
      return line;
    }));
  }

  page.drawnHooks.push(() => {
    const rows = Module.UTF8ToString(Module._kax_screen_text()).split('\n', screenRows);
    let changed = false;
    for (let r = 0; r < screenRows; r++) {
      if (rows[r] === shown[r]) continue;
      rowElements[r].textContent = rows[r];
      changed = true;
    }
    if (!changed) return;
    shown = rows;
    say(rows);
  });
})(window.kaxPage);
