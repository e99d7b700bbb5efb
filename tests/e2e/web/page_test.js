// The page end to end in Debian's chromium, headless, driven by puppeteer-core: the whole game
// played with real key events, the canvas compared pixel for pixel with the sim's screens
// (web_reference), the blink phases at their rates, the jingle captured from the page's audio
// graph against the sim's tone queue, held keys let go when the page loses the focus, and a
// break by Ctrl+Pause in a second play, without a reload.
//
// node page_test.js --site DIR --reference WEB_REFERENCE --scripts DIR
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { Keys, until, startBrowser } = require('./browser_play');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
const width = 800, height = 600;  // the viewport: the canvas is its whole 4:3
const sampleRate = 48000, inputClockHz = 1193180, clocksPerMusicTick = 2048;
const cursorPhase = (8 / 70) * 1000, characterPhase = (16 / 70) * 1000;  // ms

// The sim's play of a key script, in a folder of its own under `scratch`.
function reference(script, scratch) {
  const folder = fs.mkdtempSync(path.join(scratch, 'reference-'));
  execFileSync(args.reference, [path.join(args.scripts, script), folder, String(width), String(height)]);
  const steps = fs.readFileSync(path.join(folder, 'steps.txt'), 'utf8').trim().split('\n').map((line) => {
    const [name, shot, ...code] = line.split(' ');
    const shots = fs.readdirSync(folder).filter((f) => f.startsWith(name + '-') && f.endsWith('.rgba'))
      .map((f) => path.join(folder, f));
    return { name, shot: shot === 'shot', code: code.join(' '), shots };
  });
  const tones = fs.readFileSync(path.join(folder, 'tones.txt'), 'utf8').trim().split('\n')
    .filter((l) => l).map((l) => l.split(' ').map(Number));
  const status = Number(fs.readFileSync(path.join(folder, 'status.txt'), 'utf8'));
  return { steps, tones, status, keys: keyScript(script) };
}

// The keys of each step, as the script gives them.
function keyScript(script) {
  const steps = [];
  for (const line of fs.readFileSync(path.join(args.scripts, script), 'utf8').split('\n')) {
    const [verb, code, key] = line.trim().split(/\s+/);
    if (!verb || verb.startsWith('#')) continue;
    if (verb === 'step') { steps.push([]); continue; }
    steps[steps.length - 1].push({ verb, code, key: key === '\\s' ? ' ' : key });
  }
  return steps;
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

// A recorder on the page's audio output: each stretch of sound, its first sample's frame,
// its length and its sign changes (for the pitch).
async function recordAudio(page) {
  await page.evaluate(async () => {
    const { context, output } = kax.audio;
    const code = `class Recorder extends AudioWorkletProcessor {
      constructor() { super(); this.bursts = []; this.on = false; this.sign = 0;
        this.port.onmessage = () => this.port.postMessage(this.bursts); }
      process(inputs) {
        const samples = inputs[0][0];
        if (!samples) return true;
        for (let i = 0; i < samples.length; i++) {
          const v = samples[i], sounding = Math.abs(v) > 1e-4, frame = currentFrame + i;
          if (sounding && !this.on) this.bursts.push({ start: frame, end: frame, changes: 0 });
          const b = this.bursts[this.bursts.length - 1];
          if (sounding) { b.end = frame + 1; const s = v > 0 ? 1 : -1; if (this.on && s !== this.sign) b.changes++; this.sign = s; }
          this.on = sounding;
        }
        return true;
      } }
      registerProcessor('kax-recorder', Recorder);`;
    await context.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    const recorder = new AudioWorkletNode(context, 'kax-recorder');
    output.connect(recorder);
    recorder.connect(context.destination);
    window.kaxRecorder = recorder;
  });
}
const recorded = (page) => page.evaluate(() => new Promise((resolve) => {
  kaxRecorder.port.onmessage = (e) => resolve(e.data);
  kaxRecorder.port.postMessage(0);
}));

// The jingle heard to its end (the stretches of sound after the first `before`), once the
// output has run a tenth of a second past it: the title's wait has long begun then.
function jingleHeard(page, before, count) {
  return until('the jingle', async () => {
    const b = (await recorded(page)).slice(before);
    const now = await page.evaluate(() => kax.audio.context.currentTime * 48000);
    return b.length >= count && b[count - 1].end + 4800 < now ? b : null;
  });
}

// The sim's tone queue as stretches of sound: frames from the first tone's start.
function expectedBursts(tones) {
  const frame = (tick) => Math.floor((tick * clocksPerMusicTick * sampleRate) / inputClockHz);
  const bursts = [];
  for (const [tick, hz] of tones) {
    if (hz > 0) bursts.push({ start: frame(tick), hz });
    else bursts[bursts.length - 1].length = frame(tick) - bursts[bursts.length - 1].start;
  }
  return bursts.map((b) => ({ ...b, start: b.start - bursts[0].start }));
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
  const game = reference('story.keys', scratch);
  const breaking = reference('break.keys', scratch);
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
    await recordAudio(page);
    await keys.line({ verb: 'press', code: 'Enter', key: 'Enter' });  // the start screen's key
    const bursts = expectedBursts(game.tones);
    await play(page, keys, game, {
      title: async () => {
        // The jingle played out before the title's key; nothing drawn while the title waits.
        const heard = await jingleHeard(page, 0, bursts.length);
        assert.equal(heard.length, bursts.length, 'the jingle\'s tones');
        heard.forEach((b, i) => {
          const want = bursts[i], start = b.start - heard[0].start, length = b.end - b.start;
          assert.ok(Math.abs(start - want.start) <= 1, `tone ${i} starts at ${start}, not ${want.start}`);
          assert.ok(Math.abs(length - want.length) <= 1, `tone ${i} lasts ${length}, not ${want.length}`);
          const hz = (b.changes / 2) / (length / sampleRate);
          assert.ok(Math.abs(hz - want.hz) < want.hz * 0.01, `tone ${i} at ${hz.toFixed(1)} Hz, not ${want.hz}`);
        });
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

    // Again, without a reload: a break at the first answer line, after the page lost the
    // focus while keys were held.
    await page.click('#again');
    assert.equal(await page.evaluate(() => kax.plays === 2 && window.notReloaded), true, 'a second play in the same page');
    await play(page, keys, breaking, {
      title: () => jingleHeard(page, bursts.length, bursts.length),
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
