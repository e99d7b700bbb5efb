// A key script as the sim plays it (web_reference) and the native kax sounds its jingle, and a
// page's play of the same keys compared with them step by step: its screens, its canvas pixel
// for pixel, its sound sample for sample, its exit status. A page here is anything with
// puppeteer's evaluate(function, ...arguments); keys anything with line({ verb, code, key }).
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { execFileSync, spawn } = require('child_process');
const { until } = require('./browser_play');

const sampleRate = 48000;

// A file of signed 16-bit samples, in the machine's order (little-endian, as written).
const samplesOf = (file) => new Int16Array(new Uint8Array(fs.readFileSync(file)).buffer);

// The keys of each step, as the script gives them.
function keyScript(file) {
  const steps = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const [verb, code, key] = line.trim().split(/\s+/);
    if (!verb || verb.startsWith('#')) continue;
    if (verb === 'step') { steps.push([]); continue; }
    steps[steps.length - 1].push({ verb, code, key: key === '\\s' ? ' ' : key });
  }
  return steps;
}

// The sim's play of a key script (in the folder `scripts`) for a canvas of width x height, in
// a folder of its own under `scratch`; `webReference` is the web_reference program.
function reference({ webReference, scripts }, script, scratch, { width, height }) {
  const folder = fs.mkdtempSync(path.join(scratch, 'reference-'));
  execFileSync(webReference, [path.join(scripts, script), folder, String(width), String(height)]);
  const steps = fs.readFileSync(path.join(folder, 'steps.txt'), 'utf8').trim().split('\n').map((line) => {
    const [name, shot, ...code] = line.split(' ');
    const shots = fs.readdirSync(folder).filter((f) => f.startsWith(name + '-') && f.endsWith('.rgba'))
      .map((f) => path.join(folder, f));
    return { name, shot: shot === 'shot', code: code.join(' '), shots };
  });
  // Each step is a wait of its own: a step's keys that turned no page would leave the next
  // step's screen the one before.
  steps.slice(1).forEach((step, i) => assert.notEqual(step.code, steps[i].code,
    script + ': the screen of step ' + step.name + ' is that of ' + steps[i].name));
  const status = Number(fs.readFileSync(path.join(folder, 'status.txt'), 'utf8'));
  return { steps, status, keys: keyScript(path.join(scripts, script)), bell: samplesOf(path.join(folder, 'bell.raw')) };
}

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

async function shows(page, step) {
  let shown = '';
  await until('the ' + step.name + ' screen', async () => (shown = await page.evaluate(() => kax.screen())) === step.code)
    .catch((e) => {
      let at = 0;
      while (shown[at] === step.code[at]) at++;
      throw new Error(e.message + ': it differs from character ' + at + ': ' + shown.slice(0, 40) + ' ... ' + shown.slice(at, at + 20) + ', not ' + step.code.slice(at, at + 20));
    });
}

// Reading the canvas holds the page's thread a moment: it is done after what a step hears or
// times, never while the jingle's tones are being placed.
async function canvasShows(page, step) {
  if (!step.shot) return;
  let differs = null;
  await until('the canvas of ' + step.name, async () => !(differs = await canvasDiffers(page, step.shots)), 3000)
    .catch(() => { throw new Error(step.name + ': ' + differs.count + ' pixels differ, first at ' + differs.first); });
}

// The jingle as the native kax sounds it: kax with SDL's disk audio, in a session of its own
// (no terminal), its answers from standard input. Its samples from the first that sounds,
// through the jingle and a tenth of a second of the silence after it.
async function nativeJingle(kax, scratch) {
  const file = path.join(scratch, 'native.raw');
  const child = spawn(kax, [], {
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

// Keys held as the page loses the focus: the two held let go once it has lost it, their
// releases later giving nothing. `elsewhere` takes the focus from the page and gives what
// brings it back.
async function heldKeysLetGo(page, elsewhere) {
  assert.equal(await page.evaluate(() => kax.heldKeys()), 2, 'keys held');
  const back = await elsewhere();
  assert.equal(await until('held keys let go', async () => (await page.evaluate(() => kax.heldKeys())) === 0 || null), true);
  await back();
}

// The break's report on the screen, and the bell it rang as the page's nth take.
async function breakReported(page, expected, n) {
  assertSameSamples(await heard(page, n, 'the bell'), expected.bell, 'the bell');
  const cells = (await page.evaluate(() => kax.screen())).split(' ').pop();
  const glyphs = Buffer.from(cells, 'hex').filter((_, i) => i % 2 === 0).toString('latin1');
  assert.ok(glyphs.includes('*Break*'), 'the break report');
}

// The script's keys, each step's once the page shows its screen (and its canvas, where the
// step is a shot); `during` has what a step checks first, by its name, and what a "blur" does.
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

module.exports = {
  reference, shows, givePictures, nativeJingle, recordAudio, heard, assertSameSamples, heldKeysLetGo, breakReported,
  play,
};
