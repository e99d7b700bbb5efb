// The page's keyboard: every key goes to the game while it plays; the browser keeps only what
// it will not give a page (in a tab: Ctrl+T, Ctrl+W, Ctrl+N; in full screen with the keyboard
// locked, nearly nothing), and what the program leaves it: keys whose text comes in input
// events (an on-screen keyboard's, an input method's) and its paste. A key at the start
// screen starts a play, and so does a click or a tap on the picture; a tap on a touch screen
// is a key press of its own while the game plays.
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
  // True when the program took the key: the browser then does nothing with it.
  function sendKey(event) {
    let flags = 0;
    for (const [name, bit] of Object.entries(keyCodes.flags)) {
      if (name in event ? event[name] : event.getModifierState(name)) flags |= bit;
    }
    const base = (layout && layout.get(event.code)) || '';
    return Module._kax_key(keyCodes.types[event.type], page.cString(0, event.code), page.cString(1, event.key),
      page.cString(2, base), flags, event.timeStamp * 1000) !== 0;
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
    } else if (kax.state === 'running' && sendKey(event)) {
      event.preventDefault();
    }
  });
  window.addEventListener('keyup', (event) => {
    if (kax.state !== 'running') return;
    event.preventDefault();
    sendKey(event);
  });
  window.addEventListener('blur', focusLost);
  document.addEventListener('visibilitychange', () => { if (document.hidden) focusLost(); });
  // A touch acts at its pointerup, where the browser counts it as the player's gesture (sound
  // may start, an element's focus opens the phone's keyboard); its press is the key press.
  // A mouse's click only gives the page the focus while the game plays.
  page.canvas.addEventListener('pointerdown', (event) => {
    const touch = event.pointerType === 'touch';
    if (touch) {
      event.preventDefault();
      if (kax.state === 'running') Module._kax_tap(event.timeStamp * 1000);
      return;
    }
    if (kax.state === 'start') { event.preventDefault(); page.play(); }
    page.focusGame();
  });
  page.canvas.addEventListener('pointerup', (event) => {
    if (event.pointerType !== 'touch') return;
    if (kax.state === 'start') page.play();
    page.focusGame(true);
  });

  Object.assign(page, { startKeys, sendKey });
})(window.kaxPage);
