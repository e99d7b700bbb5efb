// The page for a screen reader: the screen's 25 rows as text that the eye does not see and the
// accessibility tree does, brought up to date with each frame that draws something new, and a
// polite live region that says the rows a page adds, once, when the program has drawn them and
// waits. The rows' text is the program's (kax_screen_text): the shade, line and block glyphs
// of the title and the bands read as blanks there, so a run of them is one space and a row of
// nothing else is empty, and empty rows are never said. The answer line is left to what
// carries its text and caret: while the cursor is shown, its rows are not said. ?reader=off
// leaves the rows and the live region out (a benchmark measures the page without them).
'use strict';

(function (page) {
  const words = page.words;
  page.canvas.setAttribute('aria-label', words.picture);
  if (new URLSearchParams(location.search).get('reader') === 'off') return;

  const screenRows = 25;
  const rowsAtOnce = 12;  // a page's new rows said at once, at most; the rest stay to be read
  const mirror = document.getElementById('rows');
  const live = document.getElementById('said');
  mirror.setAttribute('aria-label', words.screenText);
  // The game's own words are Swedish, whatever the page's are: a reader says them so.
  mirror.lang = live.lang = 'sv';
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

  // The rows of a line from its first row: that row and those below it while full.
  function lineFrom(rows, first) {
    let last = first;
    while (last < screenRows - 1 && page.fullRow(rows[last])) last++;
    return { first, last };
  }

  // While an answer line waits, neither its rows are said nor those of the line it stood in at
  // the frame before: a line refused and asked again below stays unsaid, its message is said.
  let lineBefore = null;
  function say(rows, line) {
    const lines = line ? [line] : [];
    if (line && lineBefore) lines.push(lineFrom(rows, lineBefore.first));
    const fresh = added(heard, rows).filter((r) => rows[r].trim() && !lines.some((l) => r >= l.first && r <= l.last));
    heard = rows;
    if (!fresh.length) return;
    live.replaceChildren(...fresh.slice(0, rowsAtOnce).map((r) => {
      const element = document.createElement('div');
      element.textContent = rows[r];
      return element;
    }));
  }

  page.drawnHooks.push(() => {
    const { rows, answer: line } = page.screen();
    let changed = false;
    for (let r = 0; r < screenRows; r++) {
      if (rows[r] === shown[r]) continue;
      rowElements[r].textContent = rows[r];
      changed = true;
    }
    if (changed) {
      shown = rows;
      say(rows, line);
    }
    lineBefore = line;
  });
})(window.kaxPage);
