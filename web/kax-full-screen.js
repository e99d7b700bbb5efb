// The full-screen button: with the keyboard locked the browser passes its own shortcuts on.
// The button stands in the border where the window has one beside or above the picture;
// where it has none it goes once a key is typed, and the pointer moved brings it back.
'use strict';

(function (page) {
  const kax = window.kax;
  const fullScreen = document.getElementById('full');
  fullScreen.textContent = page.words.fullScreen;
  fullScreen.title = page.words.fullScreenTitle;

  fullScreen.addEventListener('click', async () => {
    fullScreen.blur();
    if (document.fullscreenElement) { document.exitFullscreen(); return; }
    try {
      await document.documentElement.requestFullscreen();
      if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
    } catch (e) { /* the browser said no: the game goes on in the tab */ }
  });
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
  });
  const buttonMargin = 6;  // CSS pixels around the button, in the border
  page.placedHooks.push((box) => {
    const button = fullScreen.getBoundingClientRect();
    const beside = window.innerWidth - (box.left + box.width), above = box.top;
    const inBorder = beside >= button.width + 2 * buttonMargin || above >= button.height + 2 * buttonMargin;
    fullScreen.classList.toggle('over', !inBorder);
  });
  window.addEventListener('keydown', () => { if (kax.state === 'running') fullScreen.classList.add('idle'); });
  window.addEventListener('pointermove', (event) => {
    if (event.pointerType !== 'touch') fullScreen.classList.remove('idle');
  });
})(window.kaxPage);
