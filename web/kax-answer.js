// The answer line's own element: while an answer line waits for keys it holds the focus, so
// that a phone opens its keyboard and an input method or a paste has a place to put text.
// It lies over the answer line's cells, its text and caret transparent, and carries the text
// and caret the game shows, for a screen reader and for the phone's keyboard. What is typed
// into it never stays there: each input event goes to the program (kax_text), which turns it
// into the keystrokes a PC keyboard makes, and the element shows the game's line again.
// Keys of a real keyboard still come through kax-keys.js, which keeps them from the element.
'use strict';

(function (page) {
  const kax = window.kax;
  const answer = document.getElementById('answer');
  answer.setAttribute('aria-label', page.words.answer);
  let composing = false;

  // Text handed to the program: as long as a paste is, so in memory of its own, up to the
  // program's limit (far more than its type-ahead queue takes).
  function sendText(inputType, whole, time) {
    if (kax.state !== 'running') return;
    const text = whole.slice(0, Module._kax_text_limit());
    const size = text.length * 3 + 1;  // UTF-8 takes at most 3 bytes for a UTF-16 unit
    const at = Module._malloc(size);
    Module.stringToUTF8(text, at, size);
    Module._kax_text(page.cString(0, inputType), at, time * 1000);
    Module._free(at);
  }

  // The answer line as the game shows it (page.screen), null while none waits.
  const shownLine = () => (kax.state === 'running' ? page.screen().answer : null);

  function follow() {
    const line = shownLine();
    if (!line) return;
    const canvas = page.canvas;
    const cellWidth = canvas.offsetWidth / 80, cellHeight = canvas.offsetHeight / 25;
    answer.style.left = canvas.offsetLeft + line.start * cellWidth + 'px';
    answer.style.top = canvas.offsetTop + (line.row - 1) * cellHeight + 'px';
    answer.style.width = (80 - line.start) * cellWidth + 'px';
    answer.style.height = cellHeight + 'px';
    if (composing) return;  // the input method owns the text until it commits
    if (document.activeElement !== answer) answer.focus({ preventScroll: true });
    if (answer.value !== line.text) answer.value = line.text;
    if (answer.selectionStart !== line.caret || answer.selectionEnd !== line.caret) {
      answer.setSelectionRange(line.caret, line.caret);
    }
  }

  // Where a click or a tap leaves the focus: the answer element while an answer line waits,
  // else the picture. In a tap's gesture the element is focused anew, so that a phone whose
  // keyboard was put away opens it again.
  function focusGame(gesture = false) {
    if (!shownLine()) { page.canvas.focus(); return; }
    if (gesture && document.activeElement === answer) answer.blur();
    answer.focus({ preventScroll: true });
    follow();
  }

  answer.addEventListener('beforeinput', (event) => {
    if (event.inputType === 'insertCompositionText') return;  // the input method's, until it commits
    event.preventDefault();
    const text = event.data || (event.dataTransfer && event.dataTransfer.getData('text/plain')) || '';
    sendText(event.inputType, text, event.timeStamp);
  });
  answer.addEventListener('compositionstart', () => { composing = true; });
  answer.addEventListener('blur', () => { composing = false; });  // a composition left unfinished
  answer.addEventListener('compositionend', (event) => {
    composing = false;
    sendText('insertText', event.data || '', event.timeStamp);
    follow();
  });
  // A paste anywhere in the page, with the keys (Ctrl+V, Shift+Ins) or a menu: its text is
  // typed, in one go.
  document.addEventListener('paste', (event) => {
    if (kax.state !== 'running') return;
    event.preventDefault();
    sendText('insertFromPaste', event.clipboardData ? event.clipboardData.getData('text/plain') : '', event.timeStamp);
  });

  // It follows the line as each frame draws it, and the picture each time it is placed.
  page.drawnHooks.push(follow);
  page.placedHooks.push(follow);
  Object.assign(page, { focusGame });
})(window.kaxPage);
