// The page's side of kax: the canvas, the keyboard, the timers and Web Audio, around the
// program compiled to WebAssembly (kax-core.js). window.kax tells a test how things stand.
'use strict';

(function () {
  const kax = (window.kax = { state: 'loading', exitStatus: null, plays: 0, frames: 0 });
  const canvas = document.getElementById('screen');
  const context2d = canvas.getContext('2d', { alpha: false });
  const bar = document.getElementById('bar');
  const again = document.getElementById('again');
  const message = document.getElementById('message');
  const fullScreen = document.getElementById('full');

  const microseconds = () => performance.now() * 1000;
  const fontFile = fetch('default8x16.psf.gz').then((r) => {
    if (!r.ok) throw new Error('default8x16.psf.gz: ' + r.status + ' ' + r.statusText);
    return new Response(r.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
  });

  // --- Canvas: the largest 4:3 box of the window, in device pixels; around it the border.
  let frameRequested = false;
  let blinkTimer = 0;
  function place() {
    const box = new Int32Array(Module.HEAPU8.buffer, Module._kax_letterbox(window.innerWidth, window.innerHeight), 4);
    const [left, top, cssW, cssH] = box;
    const ratio = window.devicePixelRatio || 1;
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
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
    const now = microseconds();
    const at = Module._kax_draw(canvas.width, canvas.height, now);
    if (at) {
      const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, at, canvas.width * canvas.height * 4);
      const part = new Int32Array(Module.HEAPU8.buffer, Module._kax_changed(), 4);
      context2d.putImageData(new ImageData(bytes, canvas.width, canvas.height), 0, 0,
        part[0], part[1], part[2], part[3]);
      const border = Module._kax_border();
      document.body.style.background = '#' + border.toString(16).padStart(6, '0');
      kax.frames++;
    }
    clearTimeout(blinkTimer);
    const next = Module._kax_next_blink(now);
    if (next >= 0) blinkTimer = setTimeout(requestFrame, Math.max(0, (next - microseconds()) / 1000));
  }

  // --- Timers and waits: the program asks for one timer at a time, at the next tick due.
  let timer = 0;  // the timer asked for and not yet fired; 0: none
  let waiting = null;
  function setTimer(at) {
    clearTimeout(timer);
    timer = 0;
    if (at >= 0) {
      timer = setTimeout(() => { timer = 0; Module._kax_timer(); }, Math.max(0, (at - microseconds()) / 1000));
    }
  }
  function waitForEvent() { return new Promise((resolve) => { waiting = resolve; }); }
  function wake() {
    const resolve = waiting;
    waiting = null;
    if (resolve) resolve();
  }

  // --- Sound: the tones the program makes, each placed at its sample in the output, a fixed
  // time behind the program's clock so that a late timer still finds its tone's start ahead.
  // The audio graph is made once the program tells its sample rate.
  const scheduleAhead = 0.1;  // seconds
  let audio = null, output = null, sounding = [], origin = { time: NaN, frame: 0 };
  function startAudio() {
    try {
      audio = new AudioContext({ sampleRate: Module._kax_sample_rate(), latencyHint: 'interactive' });
      output = audio.createGain();  // where every tone meets, at its own level
      output.connect(audio.destination);
    } catch (e) {
      audio = null;  // no sound; the game plays the same
    }
    kax.audio = { context: audio, output };
  }
  // The frame of the audio graph's clock at which the page's clock reads a time
  // (microseconds), plus the lead. The graph's clock, not the output's: what is placed
  // there is at least the lead ahead of what the graph renders now, however late the
  // output plays it. Tones counted from the same time share its frame.
  function frameAt(time) {
    if (time !== origin.time) {
      const frame = (audio.currentTime + (time / 1000 - performance.now()) / 1000 + scheduleAhead) * audio.sampleRate;
      origin = { time, frame: Math.round(frame) };
    }
    return origin.frame;
  }
  function playSamples(at, length, frame, loop) {
    const buffer = audio.createBuffer(1, length, audio.sampleRate);
    buffer.copyToChannel(new Float32Array(Module.HEAPF32.buffer, at, length), 0);
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.loop = loop;
    source.connect(output);
    source.start(frame / audio.sampleRate);
    sounding.push(source);
  }
  // What sounds stops at a sample counted from a time.
  function silence(time, sample) {
    if (!audio) return;
    const frame = frameAt(time) + sample;
    for (const source of sounding) source.stop(frame / audio.sampleRate);
    sounding = [];
  }
  // A tone in place of what sounds: its lead's samples, then its loop's again and again.
  function sound(time, sample, lead, leadLength, loop, loopLength) {
    if (!audio) return;
    silence(time, sample);
    const frame = frameAt(time) + sample;
    playSamples(lead, leadLength, frame, false);
    if (loopLength > 0) playSamples(loop, loopLength, frame + leadLength, true);
  }

  // --- Keys: every key goes to the game while it plays; the browser keeps only what it
  // will not give a page (in a tab: Ctrl+T, Ctrl+W, Ctrl+N; in full screen with the
  // keyboard locked, nearly nothing).
  let keyBuffer = 0;
  const keyTextBytes = 64;
  function text(slot, value) {
    const at = keyBuffer + slot * keyTextBytes;
    Module.stringToUTF8(value, at, keyTextBytes);
    return at;
  }
  let layout = null;
  if (navigator.keyboard && navigator.keyboard.getLayoutMap) {
    navigator.keyboard.getLayoutMap().then((map) => { layout = map; }, () => {});
  }
  // The codes of an event's type and flags are the program's (kax_key_codes): a flag is the
  // event's property of its name (repeat), or else its modifier state of that name.
  let keyCodes = null;
  function sendKey(event) {
    let flags = 0;
    for (const [name, bit] of Object.entries(keyCodes.flags)) {
      if (name in event ? event[name] : event.getModifierState(name)) flags |= bit;
    }
    const base = (layout && layout.get(event.code)) || '';
    Module._kax_key(keyCodes.types[event.type], text(0, event.code), text(1, event.key), text(2, base),
      flags, event.timeStamp * 1000);
  }
  function focusLost() {
    if (kax.state === 'running') {
      Module._kax_key(keyCodes.types.focuslost, text(0, ''), text(1, ''), text(2, ''), 0, microseconds());
    }
  }
  window.addEventListener('keydown', (event) => {
    if (kax.state === 'start') {
      event.preventDefault();
      if (!event.repeat) play();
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
  canvas.addEventListener('pointerdown', (event) => {
    if (kax.state === 'start') { event.preventDefault(); play(); }
    canvas.focus();
  });

  // --- Full screen: with the keyboard locked the browser passes its own shortcuts on.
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

  // --- Plays: the start screen, the program, its ending, and again.
  function play() {
    if (audio) audio.resume();
    kax.state = 'running';
    kax.exitStatus = null;
    kax.plays++;
    bar.classList.remove('shown');
    canvas.focus();
    Module.ccall('kax_play', 'number', [], [], { async: true }).then((status) => {
      kax.exitStatus = status;
      kax.state = 'ended';
      setTimer(-1);
      document.getElementById('ended').textContent = 'The program has ended (status ' + status + ').';
      bar.classList.add('shown');
      again.focus();
    }, (error) => fail('kax stopped: ' + (error && error.message ? error.message : error)));
  }
  again.addEventListener('click', () => { if (kax.state === 'ended') play(); });

  // For a test: the picture the page shows, the keys it holds pressed, and how it waits.
  kax.screen = () => Module.UTF8ToString(Module._kax_picture_code());
  kax.heldKeys = () => Module._kax_held_keys();
  // The program waits for a key with no time limit: for an event, and for no timer.
  kax.waitsForKey = () => kax.state === 'running' && waiting !== null && timer === 0;

  function fail(text) {
    kax.state = 'failed';
    message.textContent = text;
  }

  window.Module = {
    kaxPage: { requestFrame, setTimer, waitForEvent, wake, sound, silence },
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    onAbort: (what) => fail('kax stopped: ' + what),
    onRuntimeInitialized() {
      keyBuffer = Module._malloc(3 * keyTextBytes);
      keyCodes = JSON.parse(Module.UTF8ToString(Module._kax_key_codes()));
      startAudio();
      fontFile.then((buffer) => {
        const bytes = new Uint8Array(buffer);
        const at = Module._malloc(bytes.length);
        Module.HEAPU8.set(bytes, at);
        const name = text(0, 'default8x16.psf.gz');
        const failed = Module._kax_font(at, bytes.length, name);
        Module._free(at);
        if (failed) { fail(Module.UTF8ToString(Module._kax_font_error())); return; }
        Module._kax_show_start_screen();
        kax.state = 'start';
        place();
      }, (error) => fail('kax cannot read its font: ' + error.message));
    },
  };
  window.addEventListener('resize', place);
})();
