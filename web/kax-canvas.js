// The page's picture: the canvas as the largest 4:3 box of the window, in device pixels, with
// the border colour around it, drawn once a frame when the program has shown something new
// and again at each blink phase.
'use strict';

(function (page) {
  const kax = window.kax;
  const canvas = document.getElementById('screen');
  const context2d = canvas.getContext('2d', { alpha: false });

  let frameRequested = false;
  let blinkTimer = 0;
  // The part of the page the picture may fill: the window, unless another script says less.
  page.pictureArea = () => ({ left: 0, top: 0, width: window.innerWidth, height: window.innerHeight });
  function place() {
    if (!Module.calledRun) return;  // the program's memory is not there yet: its load places it
    const area = page.pictureArea();
    const box = new Int32Array(Module.HEAPU8.buffer, Module._kax_letterbox(area.width, area.height), 4);
    const [left, top, cssW, cssH] = [box[0] + area.left, box[1] + area.top, box[2], box[3]];
    // Device pixels a CSS pixel covers: a pinch's zoom (the visual viewport's scale) enlarges
    // the picture beyond the screen's own ratio.
    const ratio = (window.devicePixelRatio || 1) * (window.visualViewport ? window.visualViewport.scale : 1);
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    for (const hook of placedHooks) hook({ left, top, width: cssW, height: cssH });
    const width = Math.max(1, Math.round(cssW * ratio)), height = Math.max(1, Math.round(cssH * ratio));
    // A canvas whose size is set again loses its pixels: only a new size is set.
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    requestFrame();
  }
  function requestFrame() {
    if (frameRequested || !Module.calledRun) return;
    frameRequested = true;
    requestAnimationFrame(draw);
  }
  function draw() {
    frameRequested = false;
    const now = page.microseconds();
    const at = Module._kax_draw(canvas.width, canvas.height, now);
    if (at) {
      const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, at, canvas.width * canvas.height * 4);
      const part = new Int32Array(Module.HEAPU8.buffer, Module._kax_changed(), 4);
      context2d.putImageData(new ImageData(bytes, canvas.width, canvas.height), 0, 0,
        part[0], part[1], part[2], part[3]);
      const border = Module._kax_border();
      document.body.style.background = '#' + border.toString(16).padStart(6, '0');
      kax.frames++;
      for (const hook of drawnHooks) hook();
    }
    clearTimeout(blinkTimer);
    const next = Module._kax_next_blink(now);
    if (next >= 0) blinkTimer = setTimeout(requestFrame, Math.max(0, (next - page.microseconds()) / 1000));
  }

  // A window moved to a screen of another scale gets no resize, only a new pixel ratio: a query
  // for the ratio it has now tells of the change, and is asked again for the new one.
  function watchPixelRatio() {
    matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)').addEventListener('change', () => {
      watchPixelRatio();
      place();
    }, { once: true });
  }
  watchPixelRatio();

  // What follows the picture (the page's reader, the answer line's own element, the full-screen
  // button): a drawn hook is called after each frame that drew something new, a placed hook
  // with the picture's box (CSS pixels) each time it is placed.
  const drawnHooks = [], placedHooks = [];
  Object.assign(page, { canvas, place, requestFrame, drawnHooks, placedHooks });
})(window.kaxPage);
