// The screen as text, for what follows the picture rather than looks at it (the answer line's
// element, the reader): its 25 rows (the program's kax_screen_text, a row's trailing blanks
// left off), its cursor, and the answer line in them while one waits. Read once for each
// frame drawn.
'use strict';

(function (page) {
  const kax = window.kax;
  const screenRows = 25, screenColumns = 80;

  // A row the answer line wraps from is full: it ends in its last cell.
  page.fullRow = (row) => row.length === screenColumns;

  // The answer line while one waits (the cursor is shown only then), or null: the rows it
  // stands in (the cursor's, and the full rows right above it, from 0), and on the cursor's row
  // its text from behind the "? " prompt with the caret at the cursor. One cell, one character.
  function answerLine(rows, [row, column, visible]) {
    if (!visible) return null;
    let first = row - 1;
    while (first > 0 && page.fullRow(rows[first - 1])) first--;
    const cells = (rows[row - 1] || '').padEnd(screenColumns);
    const caret = column - 1;
    const prompt = cells.lastIndexOf('? ', caret - 2);
    const start = prompt >= 0 && prompt + 2 <= caret ? prompt + 2 : 0;
    const end = Math.max(caret, start + cells.slice(start).trimEnd().length);
    return { first, last: row - 1, row, start, text: cells.slice(start, end), caret: caret - start };
  }

  let readAt = -1, read = null;
  // { rows, cursor: [row, column, shown], answer }, as the frame drawn last shows them.
  page.screen = function () {
    if (read === null || readAt !== kax.frames) {
      const rows = Module.UTF8ToString(Module._kax_screen_text()).split('\n', screenRows);
      const cursor = Array.from(new Int32Array(Module.HEAPU8.buffer, Module._kax_cursor(), 3));
      read = { rows, cursor, answer: answerLine(rows, cursor) };
      readAt = kax.frames;
    }
    return read;
  };
})(window.kaxPage);
