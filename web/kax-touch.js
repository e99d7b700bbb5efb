// The page on a touch screen: a bar of the keys a phone's keyboard lacks, below the picture,
// shown where the page is touched (or the screen says it is for touch), and the picture in
// the part of the page that is in view (the visual viewport), so that it stays above the
// phone's keyboard. Each key of the bar sends its key's real events through the keyboard's
// rules (kax-keys.js), and never takes the focus: the phone's keyboard stays open.
'use strict';

(function (page) {
  const kax = window.kax;
  const keyBar = document.getElementById('keys');
  const endBar = document.getElementById('bar');

  // The keys each sends, as a PC keyboard's events (code, key): pressed in order, released in
  // the reverse order.
  const control = ['ControlLeft', 'Control'];
  const keyBarKeys = {
    escape: [['Escape', 'Escape']], insert: [['Insert', 'Insert']], delete: [['Delete', 'Delete']],
    home: [['Home', 'Home']], end: [['End', 'End']],
    left: [['ArrowLeft', 'ArrowLeft']], right: [['ArrowRight', 'ArrowRight']],
    wordLeft: [control, ['ArrowLeft', 'ArrowLeft']], wordRight: [control, ['ArrowRight', 'ArrowRight']],
    cutLine: [control, ['End', 'End']], tab: [['Tab', 'Tab']], keyLine: [control, ['KeyT', 't']],
  };

  // A key event as kax-keys.js reads one, with Ctrl held while the bar's Ctrl is down (its own
  // press and release counted in, as browsers report them).
  function barKeyEvent(type, [code, key], ctrl) {
    return {
      type, code, key, repeat: false, isComposing: false, timeStamp: performance.now(),
      getModifierState: (name) => name === 'Control' && ctrl,
    };
  }
  function pressKeys(keys) {
    if (kax.state !== 'running') return;
    let ctrl = false;
    for (const k of keys) {
      if (k === control) ctrl = true;
      page.sendKey(barKeyEvent('keydown', k, ctrl));
    }
    for (const k of [...keys].reverse()) {
      page.sendKey(barKeyEvent('keyup', k, ctrl));
      if (k === control) ctrl = false;
    }
  }
  keyBar.setAttribute('aria-label', page.words.keyBar);
  for (const [name, [label, spoken]] of Object.entries(page.words.keyBarKeys)) {
    const button = document.createElement('button');
    button.textContent = label;
    button.setAttribute('aria-label', spoken);
    button.tabIndex = -1;
    button.dataset.key = name;
    // The focus stays where it is (the answer element, and with it the phone's keyboard).
    for (const type of ['pointerdown', 'mousedown']) button.addEventListener(type, (e) => e.preventDefault());
    button.addEventListener('click', () => pressKeys(keyBarKeys[name]));
    keyBar.appendChild(button);
  }

  // Shown where a pointer is coarse (a finger), or once the page is touched; not while the
  // ending's bar is. (A page with no pointer at all, hover: none, may be a desktop's.)
  let touchSeen = matchMedia('(any-pointer: coarse)').matches;
  function showKeyBar() {
    const shown = touchSeen && !endBar.classList.contains('shown');
    if (keyBar.classList.contains('shown') === shown) return;
    keyBar.classList.toggle('shown', shown);
    replace();
  }
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch' || touchSeen) return;
    touchSeen = true;
    showKeyBar();
  }, true);
  new MutationObserver(showKeyBar).observe(endBar, { attributes: true, attributeFilter: ['class'] });

  // The part of the page in view, the key bar along its bottom, the picture above it.
  page.pictureArea = function () {
    const view = window.visualViewport;
    const area = view
      ? { left: Math.round(view.offsetLeft), top: Math.round(view.offsetTop),
          width: Math.floor(view.width), height: Math.floor(view.height) }
      : { left: 0, top: 0, width: window.innerWidth, height: window.innerHeight };
    if (keyBar.classList.contains('shown')) {
      keyBar.style.left = area.left + 'px';
      keyBar.style.width = area.width + 'px';  // first: the bar's height follows its width
      area.height = Math.max(0, area.height - keyBar.offsetHeight);
      keyBar.style.top = area.top + area.height + 'px';
    }
    return area;
  };
  const replace = () => page.place();
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', replace);
    window.visualViewport.addEventListener('scroll', replace);
  }
  showKeyBar();

})(window.kaxPage);
