// The page end to end in Debian's chromium, headless, driven by puppeteer-core: the whole game
// played with real key events, the canvas compared pixel for pixel with the sim's screens
// (web_reference), the blink phases at their rates, the sound captured from the page's audio
// graph sample for sample (the jingle against the one the native kax writes on SDL's disk
// audio, the answer line's bell against a tone device's), and a second play, without a
// reload: pages turned by a Shift held until it repeats, held keys let go when the page loses
// the focus, and a break by Ctrl+Pause.
//
// node page_test.js --site DIR --reference WEB_REFERENCE --scripts DIR --kax KAX
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { Keys, until, startBrowser } = require('./browser_play');
const { reference, shows, samplesOf } = require('./reference_steps');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
const width = 800, height = 600;  // the viewport: the canvas is its whole 4:3
const sampleRate = 48000;
const cursorPhase = (8 / 70) * 1000, characterPhase = (16 / 70) * 1000;  // ms

// The pictures the steps may show, handed to the page once, before the game starts: a
// comparison then costs the page one read of its canvas.
async function givePictures(page, expected) {
  for (const file of expected.steps.flatMap((step) => step.shots)) {
    await page.evaluate((name, b64) => {
      const text = atob(b64), bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      (window.kaxPictures = window.kaxPictures || {})[name] = bytes;
    }, file, fs.readFileSync(file).toString('base64'));
  }
}

// Whether the canvas shows one of the pictures; the differing pixels of the nearest if not.
// The canvas is read once for all of them, so that a blink cannot fall between two.
function canvasDiffers(page, files) {
  return page.evaluate((names) => {
    const c = document.getElementById('screen');
    const got = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let best = null;
    for (const name of names) {
      const want = window.kaxPictures[name];
      if (got.length !== want.length) return { count: -1, first: c.width + 'x' + c.height };
      let count = 0, first = null;
      for (let i = 0; i < got.length; i += 4) {
        if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) {
          if (!count++) first = [(i / 4) % c.width, Math.floor(i / 4 / c.width)];
        }
      }
      if (count === 0) return null;
      if (!best || count < best.count) best = { count, first };
    }
    return best;
  }, files);
}

// Reading the canvas holds the page's thread a moment: it is done after what a step hears or
// times, never while the jingle's tones are being placed.
async function canvasShows(page, step) {
  if (!step.shot) return;
  let differs = null;
  await until('the canvas of ' + step.name, async () => !(differs = await canvasDiffers(page, step.shots)), 3000)
    .catch(() => { throw new Error(step.name + ': ' + differs.count + ' pixels differ, first at ' + differs.first); });
}

// When a line of the canvas changes (w pixels from x, y), by requestAnimationFrame, for a
// while: the changes' times in ms.
function changesAt(page, x, y, w, ms) {
  return page.evaluate((x, y, w, ms) => new Promise((resolve) => {
    const c = document.getElementById('screen').getContext('2d');
    const times = [];
    let last = null;
    const start = performance.now();
    (function look(now) {
      const p = c.getImageData(x, y, w, 1).data.join();
      if (last !== null && p !== last) times.push(now);
      last = p;
      if (now - start < ms) requestAnimationFrame(look); else resolve(times);
    })(start);
  }), x, y, w, ms);
}

// The typical time between two changes: the median, so that one frame the browser drew late
// (or a redraw of the page's own between two phases) does not move it.
function assertPeriod(times, period, what) {
  assert.ok(times.length >= 4, what + ': ' + times.length + ' changes');
  const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  const median = gaps[Math.floor(gaps.length / 2)];
  assert.ok(Math.abs(median - period) < period * 0.1,
    what + ': a change every ' + median.toFixed(1) + ' ms, not ' + period.toFixed(1) + ' (gaps ' + gaps.map((g) => g.toFixed(1)).join(' ') + ')');
}

// The jingle as the native kax sounds it: kax with SDL's disk audio, in a session of its own
// (no terminal), its answers from standard input. Its samples from the first that sounds,
// through the jingle and a tenth of a second of the silence after it.
async function nativeJingle(scratch) {
  const file = path.join(scratch, 'native.raw');
  const child = spawn(args.kax, [], {
    detached: true, stdio: ['pipe', 'ignore', 'inherit'], timeout: 30000,
    env: { ...process.env, SDL_AUDIODRIVER: 'disk', SDL_DISKAUDIOFILE: file },
  });
  child.stdin.end('a\rb\rc\r');
  const status = await new Promise((resolve) => child.on('exit', resolve));
  assert.equal(status, 0, 'the native kax\'s exit status');
  const samples = samplesOf(file);
  const first = samples.findIndex((v) => v !== 0);
  let last = samples.length - 1;
  while (last > first && samples[last] === 0) last--;
  assert.ok(first >= 0, 'the native kax sounds its jingle');
  const length = last + 1 - first + sampleRate / 10;
  assert.ok(first + length <= samples.length, 'the native capture runs on past the jingle');
  return samples.slice(first, first + length);
}

// A recorder on the page's audio output: from each sample that sounds after silence, a take
// of the next `length` samples as the graph rendered them.
async function recordAudio(page, length) {
  await page.evaluate(async (length) => {
    const { context, output } = kax.audio;
    const code = `const silence = new Float32Array(128);
      class Recorder extends AudioWorkletProcessor {
      constructor(options) { super(); this.length = options.processorOptions.length;
        this.takes = []; this.take = null;
        this.port.onmessage = (e) => {
          const t = this.takes[e.data];
          this.port.postMessage(t && t.filled === this.length ? t.samples : null);
        }; }
      process(inputs) {
        const samples = inputs[0][0] || silence;  // with nothing playing into it: silence
        for (let i = 0; i < samples.length; i++) {
          let t = this.take;
          if (!t || t.filled === this.length) {
            if (samples[i] === 0) continue;
            this.takes.push(t = this.take = { samples: new Float32Array(this.length), filled: 0 });
          }
          t.samples[t.filled++] = samples[i];
        }
        return true;
      } }
      registerProcessor('kax-recorder', Recorder);`;
    await context.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    const recorder = new AudioWorkletNode(context, 'kax-recorder', { processorOptions: { length } });
    output.connect(recorder);
    recorder.connect(context.destination);
    window.kaxRecorder = recorder;
  }, length);
}
// The page's nth take (from 0), once it is whole.
const heard = (page, n, what) => until(what, () => page.evaluate((n) => new Promise((resolve) => {
  kaxRecorder.port.onmessage = (e) => resolve(e.data && Array.from(e.data));
  kaxRecorder.port.postMessage(n);
}), n));

// The page's samples are the native ones, and silence after them: 16-bit samples as the
// output's floats (s / 32768).
function assertSameSamples(take, native, what) {
  let differ = 0, first = -1;
  take.forEach((v, i) => {
    if (Math.abs(v * 32768 - (i < native.length ? native[i] : 0)) > 1e-3) {
      if (!differ++) first = i;
    }
  });
  assert.equal(differ, 0, `${differ} of the ${take.length} samples of ${what} differ, the first at ${first}: ` +
    `${(take[first] * 32768).toFixed(3)}, not ${first < native.length ? native[first] : 0}`);
}

async function play(page, keys, expected, during = {}) {
  for (let i = 0; i < expected.keys.length; i++) {
    const step = expected.steps[i];
    await shows(page, step);
    if (during[step.name]) await during[step.name]();
    await canvasShows(page, step);
    for (const k of expected.keys[i]) {
      if (k.verb === 'blur') await during.blur(); else await keys.line(k);
    }
  }
  await until('the end', () => page.evaluate(() => kax.state === 'ended'));
  assert.equal(await page.evaluate(() => kax.exitStatus), expected.status, 'exit status');
  assert.equal(await page.evaluate(() => kax.screen()), expected.steps[expected.steps.length - 1].code, 'the last screen stays');
}

async function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kax-web-'));
  try {
    return await playInBrowser(scratch);
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

async function playInBrowser(scratch) {
  const game = reference(args, 'story.keys', scratch, width, height);
  const breaking = reference(args, 'break.keys', scratch, width, height);
  const native = await nativeJingle(scratch);
  const { browser, address, close } = await startBrowser(args.site);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width, height });
    const errors = [];
    page.on('pageerror', (e) => { errors.push(e.message); console.error('page error: ' + e.message); });
    await page.goto(address);
    await until('the start screen', () => page.evaluate(() => kax.state === 'start'));
    await page.evaluate(() => { window.notReloaded = true; });
    await givePictures(page, game);
    await givePictures(page, breaking);
    // The start screen's "Press a key" line blinks at the characters' rate.
    assertPeriod(await changesAt(page, 0, 300, width, 1600), characterPhase, 'blinking characters');

    const keys = new Keys(await page.createCDPSession());
    await recordAudio(page, native.length);
    await keys.line({ verb: 'press', code: 'Enter', key: 'Enter' });  // the start screen's key
    await play(page, keys, game, {
      title: async () => {
        // The jingle played out before the title's key; nothing drawn while the title waits.
        assertSameSamples(await heard(page, 0, 'the jingle'), native, 'the jingle');
        const frames = await page.evaluate(() => kax.frames);
        await new Promise((r) => setTimeout(r, 1000));
        assert.equal(await page.evaluate(() => kax.frames), frames, 'frames drawn while the title waits');
      },
      'answer-insert': async () => {
        // The tall cursor at row 10, column 6 blinks at the cursor's rate.
        const x = Math.floor((5 * 9 * width) / 720), y = Math.floor(((9 * 16 + 12) * height) / 400);
        assertPeriod(await changesAt(page, x, y, 10, 1200), cursorPhase, 'the cursor');
      },
    });

    // The last answer's Enter held on into the end, and Space: the focused "Play again" takes
    // neither, and the last screen stays. Each key's handlers have run when its send returns.
    for (let i = 0; i < 3; i++) await keys.send(true, 'Enter', 'Enter', true);
    await keys.send(false, 'Enter', 'Enter');
    await keys.line({ verb: 'press', code: 'Space', key: ' ' });
    assert.deepEqual(await page.evaluate(() => [kax.state, kax.plays, document.activeElement.id]), ['ended', 1, 'again'],
      'a held Enter\'s repeats and Space at the end');
    assert.equal(await page.evaluate(() => kax.screen()), game.steps[game.steps.length - 1].code, 'the last screen stays');

    // Again, without a reload: pages turned by a held Shift's repeats, then a break at the
    // first answer line, after the page lost the focus while keys were held.
    await page.click('#again');
    assert.equal(await page.evaluate(() => kax.plays === 2 && window.notReloaded), true, 'a second play in the same page');
    await play(page, keys, breaking, {
      title: async () => assertSameSamples(await heard(page, 1, 'the jingle'), native, 'the second jingle'),
      blur: async () => {
        assert.equal(await page.evaluate(() => kax.heldKeys()), 2, 'keys held');
        const other = await browser.newPage();
        await other.bringToFront();
        await until('the page hidden', () => page.evaluate(() => document.hidden || !document.hasFocus()));
        assert.equal(await until('held keys let go', async () => (await page.evaluate(() => kax.heldKeys())) === 0 || null), true);
        await page.bringToFront();
        await other.close();
      },
      'break-report': async () => {
        assertSameSamples(await heard(page, 2, 'the bell'), breaking.bell, 'the bell');
        const cells = (await page.evaluate(() => kax.screen())).split(' ').pop();
        const glyphs = Buffer.from(cells, 'hex').filter((_, i) => i % 2 === 0).toString('latin1');
        assert.ok(glyphs.includes('*Break*'), 'the break report');
      },
    });
    assert.deepEqual(errors, [], 'errors on the page');
    console.log('the page played the whole game, the break and its sound as the sim did');
    return 0;
  } finally {
    await close();
  }
}

main().then((status) => process.exit(status), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
