// The page benchmark's probe, put into every document before the page's own scripts: what the
// canvas shows, looked at once each frame has been drawn (an animation frame, then a message
// that runs after the frame's rendering), so a change drawn in the frame's own animation
// callbacks counts in that frame, as one drawn at the key does. It reads the canvas by drawing
// a part of it onto a canvas of its own, and never takes the page's context.
'use strict';

(function () {
  const copy = document.createElement('canvas');
  const copyContext = copy.getContext('2d', { willReadFrequently: true });
  const channel = new MessageChannel();
  const probe = (window.benchProbe = {
    looking: false, scheduled: false, part: null, last: null, baseline: null,
    firstDrawnAt: null, keyAt: null, seenAt: null, framesAfterKey: 0, changes: 0,
  });

  // A hash of the pixels of a part of the canvas ([left, top, right, bottom] in fractions of
  // it); null while there is no canvas to look at.
  function look(part) {
    const canvas = document.getElementById('screen');
    if (!canvas || !canvas.width || !canvas.height) return null;
    const x = Math.floor(part[0] * canvas.width), y = Math.floor(part[1] * canvas.height);
    const w = Math.max(1, Math.ceil(part[2] * canvas.width) - x);
    const h = Math.max(1, Math.ceil(part[3] * canvas.height) - y);
    if (copy.width !== w || copy.height !== h) { copy.width = w; copy.height = h; }
    copyContext.clearRect(0, 0, w, h);
    copyContext.drawImage(canvas, x, y, w, h, 0, 0, w, h);
    const pixels = new Uint32Array(copyContext.getImageData(0, 0, w, h).data.buffer);
    let hash = 2166136261, drawn = false;
    for (let i = 0; i < pixels.length; i++) {
      hash = Math.imul(hash ^ pixels[i], 16777619);
      drawn = drawn || (pixels[i] & 0xFFFFFF) !== 0;
    }
    return { hash, drawn };
  }

  // One chain of looks at a time: a stop and a start within a frame go on with the chain
  // already asked for, never with a second beside it.
  function schedule() {
    if (probe.scheduled) return;
    probe.scheduled = true;
    requestAnimationFrame(() => channel.port2.postMessage(0));
  }

  function afterFrame() {
    probe.scheduled = false;
    if (!probe.looking) return;
    const now = look(probe.part);
    if (now) {
      if (probe.firstDrawnAt === null && now.drawn) probe.firstDrawnAt = performance.now();
      if (probe.last !== null && now.hash !== probe.last) probe.changes++;
      if (probe.keyAt !== null && probe.seenAt === null) probe.framesAfterKey++;
      if (probe.baseline !== null && probe.seenAt === null && now.hash !== probe.baseline) {
        probe.seenAt = performance.now();
      }
      probe.last = now.hash;
    }
    schedule();
  }
  channel.port1.onmessage = afterFrame;

  // Looks at a part of the canvas after every frame from now on: counting its changes, and
  // for the next key, when it first differs from what it shows now, and in which frame after the
  // key (1: the first).
  probe.start = (part, forKey) => {
    probe.part = part;
    probe.changes = 0;
    probe.keyAt = probe.seenAt = null;
    probe.framesAfterKey = 0;
    const now = look(part);
    probe.last = now ? now.hash : null;
    probe.baseline = forKey ? probe.last : null;
    probe.looking = true;
    schedule();
  };
  probe.stop = () => { probe.looking = false; };
  window.addEventListener('keydown', (event) => {
    if (probe.keyAt === null) probe.keyAt = event.timeStamp;
  }, { capture: true });
  // From the start: the whole canvas, until it first shows anything.
  probe.start([0, 0, 1, 1], false);
})();
