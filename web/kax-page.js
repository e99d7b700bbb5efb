// The page's side of kax around the program compiled to WebAssembly (kax-core.js): its start,
// its plays, their ending and again, the timers the program asks for and its waits. The
// canvas, the sound and the keys have files of their own (kax-canvas.js, kax-sound.js,
// kax-keys.js), which share the page's record window.kaxPage. window.kax tells a test how
// things stand.
'use strict';

(function (page) {
  const kax = (window.kax = { state: 'loading', exitStatus: null, plays: 0, frames: 0 });
  const bar = document.getElementById('bar');
  const again = document.getElementById('again');
  const message = document.getElementById('message');
  const fullScreen = document.getElementById('full');

  page.microseconds = () => performance.now() * 1000;
  // The address of a file the page preloads: the site names each file with its content's hash
  // (NAME?v=HASH), so that a page loads only the files of its own build.
  page.fileAddress = (name) => {
    const link = document.querySelector(`link[rel=preload][href="${name}"], link[rel=preload][href^="${name}?"]`);
    return link ? link.getAttribute('href') : name;
  };
  const fontFile = fetch(page.fileAddress('default8x16.psf.gz')).then((r) => {
    if (!r.ok) throw new Error('default8x16.psf.gz: ' + r.status + ' ' + r.statusText);
    return new Response(r.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
  });

  // Strings handed to the program: a few slots of the program's memory, each for one string.
  let stringSlots = 0;
  const slotBytes = 64;
  page.cString = function (slot, value) {
    const at = stringSlots + slot * slotBytes;
    Module.stringToUTF8(value, at, slotBytes);
    return at;
  };

  // --- Timers and waits: the program asks for one timer at a time, at the next tick due.
  let timer = 0;  // the timer asked for and not yet fired; 0: none
  let waiting = null;
  page.setTimer = function (at) {
    clearTimeout(timer);
    timer = 0;
    if (at >= 0) {
      timer = setTimeout(() => { timer = 0; Module._kax_timer(); }, Math.max(0, (at - page.microseconds()) / 1000));
    }
  };
  page.waitForEvent = () => new Promise((resolve) => { waiting = resolve; });
  page.wake = function () {
    const resolve = waiting;
    waiting = null;
    if (resolve) resolve();
  };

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
  page.play = function () {
    page.resumeAudio();
    kax.state = 'running';
    kax.exitStatus = null;
    kax.plays++;
    bar.classList.remove('shown');
    page.canvas.focus();
    Module.ccall('kax_play', 'number', [], [], { async: true }).then((status) => {
      kax.exitStatus = status;
      kax.state = 'ended';
      page.setTimer(-1);
      document.getElementById('ended').textContent = 'The program has ended (status ' + status + ').';
      bar.classList.add('shown');
      again.focus();
    }, (error) => fail('kax stopped: ' + (error && error.message ? error.message : error)));
  };
  again.addEventListener('click', () => { if (kax.state === 'ended') page.play(); });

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
    kaxPage: page,  // what the program calls: requestFrame, setTimer, waitForEvent, wake, sound, silence
    locateFile: (name) => page.fileAddress(name),
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    onAbort: (what) => fail('kax stopped: ' + what),
    onRuntimeInitialized() {
      stringSlots = Module._malloc(3 * slotBytes);
      page.startKeys();
      page.startAudio();
      fontFile.then((buffer) => {
        const bytes = new Uint8Array(buffer);
        const at = Module._malloc(bytes.length);
        Module.HEAPU8.set(bytes, at);
        const failed = Module._kax_font(at, bytes.length, page.cString(0, 'default8x16.psf.gz'));
        Module._free(at);
        if (failed) { fail(Module.UTF8ToString(Module._kax_font_error())); return; }
        Module._kax_show_start_screen();
        kax.state = 'start';
        page.place();
      }, (error) => fail('kax cannot read its font: ' + error.message));
    },
  };
  window.addEventListener('resize', page.place);
})(window.kaxPage = {});
