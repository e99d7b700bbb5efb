// The page's keyboard: every key goes to the game while it plays; the browser keeps only what
// it will not give a page (in a tab: Ctrl+T, Ctrl+W, Ctrl+N; in full screen with the keyboard
// locked, nearly nothing). A key at the start screen starts a play.
'use strict';

(function (page) {
  const kax = window.kax;
  let layout = null;
  if (navigator.keyboard && navigator.keyboard.getLayoutMap) {
    navigator.keyboard.getLayoutMap().then((map) => { layout = map; }, () => {});
  }
  // The codes of an event's type and flags are the program's (kax_key_codes): a flag is the
  // event's property of its name (repeat), or else its modifier state of that name.
  let keyCodes = null;
  function startKeys() {
    keyCodes = JSON.parse(Module.UTF8ToString(Module._kax_key_codes()));
  }
  function sendKey(event) {
    let flags = 0;
    for (const [name, bit] of Object.entries(keyCodes.flags)) {
      if (name in event ? event[name] : event.getModifierState(name)) flags |= bit;
    }
    const base = (layout && layout.get(event.code)) || '';
    Module._kax_key(keyCodes.types[event.type], page.cString(0, event.code), page.cString(1, event.key),
      page.cString(2, base), flags, event.timeStamp * 1000);
  }
  function focusLost() {
    if (kax.state === 'running') {
      Module._kax_key(keyCodes.types.focuslost, page.cString(0, ''), page.cString(1, ''), page.cString(2, ''), 0,
        page.microseconds());
    }
  }
  window.addEventListener('keydown', (event) => {
    if (kax.state === 'start') {
      event.preventDefault();
      if (!event.repeat) page.play();
    } else if (kax.state === 'running') {
      event.preventDefault();
      sendKey(event);
    }
  });
  window.addEventListener('keyup', (event) => {
    if (kax.state !== 'running') return;
    event.preventDefault();
    sendKey(event);
  });
  window.addEventListener('blur', focusLost);
  document.addEventListener('visibilitychange', () => { if (document.hidden) focusLost(); });
  page.canvas.addEventListener('pointerdown', (event) => {
    if (kax.state === 'start') { event.preventDefault(); page.play(); }
    page.canvas.focus();
  });

  Object.assign(page, { startKeys });
})(window.kaxPage);
