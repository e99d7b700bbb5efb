// The page's side of kax around the program compiled to WebAssembly (kax-core.js): its load,
// its plays, their ending and again, the timers the program asks for and its waits. Its other
// concerns have files of their own (kax-words.js before this one, the rest after it, in the
// order index.html loads them), which share the page's record window.kaxPage. window.kax
// tells a test how things stand.
'use strict';

(function (page) {
  const kax = (window.kax = { state: 'loading', exitStatus: null, plays: 0, frames: 0 });
  const words = page.words;
  const bar = document.getElementById('bar');
  const ended = document.getElementById('ended');
  const again = document.getElementById('again');
  const message = document.getElementById('message');
  again.textContent = words.playAgain;

  page.microseconds = () => performance.now() * 1000;
  // Where the site's files are fetched from: the address the page preloads each by. The site
  // names each file with its content's hash (NAME?v=HASH), so that a page loads only the files
  // of its own build.
  page.fileUrl = (name) => {
    const link = document.querySelector(`link[rel=preload][href="${name}"], link[rel=preload][href^="${name}?"]`);
    return link ? link.getAttribute('href') : name;
  };

  // --- Loading: a file the page cannot load is named on the start screen in the page's
  // words, never as the toolchain's report.
  function failure(text) {
    const error = new Error(text);
    error.kaxWords = text;
    return error;
  }
  // A file's answer, or the failure that names it: missing, or out of reach.
  function fetchFile(name) {
    return fetch(page.fileUrl(name)).then((response) => {
      if (!response.ok) throw failure(words.missing(name));
      return response;
    }, () => { throw failure(words.unreachable(name)); });
  }
  const fontName = 'default8x16.psf.gz';
  const fontFile = fetchFile(fontName)
    .then((r) => new Response(r.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer())
    .catch((error) => { throw error.kaxWords ? error : failure(words.damaged(fontName)); });
  fontFile.catch(() => {});  // its failure is shown once the program is there to read it

  // Strings handed to the program: a few slots of the program's memory, each for one string.
  let stringSlots = 0;
  const slotBytes = 128;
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
      ended.textContent = words.ended(status);
      bar.classList.add('shown');
      again.focus();
    }, (error) => fail(words.stopped(error && error.message ? error.message : error)));
  };
  // Again only for a fresh Enter or a click: a key still held from the last answer repeats
  // into the button, and Space is a page key; neither takes the last screen away.
  again.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    event.stopPropagation();  // the new play's keys begin after this one
    if (event.key === 'Enter' && !event.repeat && kax.state === 'ended') page.play();
  });
  again.addEventListener('keyup', (event) => { if (event.key === ' ') event.preventDefault(); });
  again.addEventListener('click', () => { if (kax.state === 'ended') page.play(); });

  // For a test: the picture the page shows, the keys it holds pressed, and how it waits.
  kax.screen = () => Module.UTF8ToString(Module._kax_picture_code());
  kax.heldKeys = () => Module._kax_held_keys();
  // The program waits for a key with no time limit: for an event, and for no timer.
  kax.waitsForKey = () => kax.state === 'running' && waiting !== null && timer === 0;

  function fail(text) {
    if (kax.state === 'failed') return;  // the first failure says what went wrong
    kax.state = 'failed';
    message.textContent = text;
  }
  const failed = (error) => fail(error.kaxWords || words.stopped(error.message || error));

  // The program's .wasm, fetched here so that a missing or damaged one is named.
  const wasmName = 'kax-core.wasm';
  function instantiateWasm(imports, receive) {
    fetchFile(wasmName).then((response) => {
      const streamed = WebAssembly.instantiateStreaming &&
        (response.headers.get('Content-Type') || '').startsWith('application/wasm');
      return (streamed ? WebAssembly.instantiateStreaming(response, imports)
        : response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports)))
        .catch(() => { throw failure(words.damaged(wasmName)); });
    }).then((result) => receive(result.instance, result.module), failed);
    return {};  // the exports come later, through receive
  }

  window.Module = {
    kaxPage: page,  // what the program calls: requestFrame, setTimer, waitForEvent, wake, sound, silence
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    instantiateWasm,
    onAbort: (what) => fail(words.stopped(what)),
    onRuntimeInitialized() {
      stringSlots = Module._malloc(3 * slotBytes);
      page.startKeys();
      page.startAudio();
      fontFile.then((buffer) => {
        const bytes = new Uint8Array(buffer);
        const at = Module._malloc(bytes.length);
        Module.HEAPU8.set(bytes, at);
        const damaged = Module._kax_font(at, bytes.length, page.cString(0, fontName));
        Module._free(at);
        if (damaged) {
          console.error(Module.UTF8ToString(Module._kax_font_error()));
          fail(words.damaged(fontName));
          return;
        }
        const touch = window.matchMedia && window.matchMedia('(hover: none) and (pointer: coarse)').matches;
        Module._kax_show_start_screen(page.cString(0, touch ? words.startTouch : words.startKey),
          page.cString(1, words.sound));
        kax.state = 'start';
        page.place();
      }, failed);
    },
  };
  window.addEventListener('resize', () => page.place());

  if (typeof WebAssembly !== 'object') {
    fail(words.unsupported);
    return;
  }
  // The program's script, once the page's own have all run: a missing one named as the other
  // files are.
  document.addEventListener('DOMContentLoaded', () => {
    const coreName = 'kax-core.js';
    const core = document.createElement('script');
    core.src = page.fileUrl(coreName);
    // A script that is there and still does not load is damaged.
    core.onerror = () => fetchFile(coreName).then(() => fail(words.damaged(coreName)), failed);
    document.body.appendChild(core);
  });
})(window.kaxPage);
