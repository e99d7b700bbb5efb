#!/usr/bin/env node
// Benchmarks of the page in Debian's chromium, headless, each beside a minimal WebAssembly
// canvas page built with the same emscripten (web/peer.c) and measured the same way in the
// same runs, the two in turn: navigation to the first frame seen on the canvas (without a
// service worker, and with the worker's cache cold and warm), key press to the frame that
// shows it, the renderer's CPU and the frames seen while nothing but a wait goes on (the peer
// idle, or blinking a block at the cursor's rate), and the size of the files. Frames are seen
// by a probe in the page (web_probe.js), not by the page's own count. Each page is opened in
// a private browser context of its own, so that no load finds the cache of another.
// The page's reader (its rows mirror and live region) is measured beside the page without it
// (?reader=off), the same way, in turn: the CPU while an answer line waits.
// node bench/web_bench.js SITE PEER_SITE
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { Keys, until, startBrowser } = require('../tests/e2e/web/browser_play');
const { serve } = require('../scripts/serve-web');

const [site, peerSite] = process.argv.slice(2);
const probeSource = fs.readFileSync(path.join(__dirname, 'web_probe.js'), 'utf8');
const RUNS = 5;
const TYPED_A_RUN = 40;  // keys typed in the answer line in each run: a letter, then Backspace
const IDLE_SECONDS = 5;
const CURSOR_CHANGES_A_SECOND = 70 / 8;
const FRAME_MS = 1000 / 60;
// The goals beside the peer, which no page can beat: a key's frame within 1.2 times the peer's
// median (as a start is held to its peer's) and no more than a frame later at worst; the
// waits' CPU little above the idle peer's (an idle page's own tasks are not nothing), the
// answer line's within 1.5 times the peer blinking at the cursor's rate.
const KEY_AGAINST_PEER = 1.2;
const IDLE_CPU_OVER_PEER = 0.2;
const BLINK_CPU_AGAINST_PEER = 1.5;
// The page's reader (its rows mirror and live region) while an answer line waits: little
// beside the page without it, measured in turn in the same run.
const READER_AGAINST_PLAIN = 1.2;
const READER_PAIRS = 5;
const LOAD_MS = 100;
// The first load, while the worker is registered and keeps the files, as fast as a load
// without one (the medians of a few loads differ by several per cent); a load from its cache
// well within the time the page has for it from the network.
const COLD_AGAINST_NO_WORKER = 1.1;
const WARM_MS = 50;
const START_KEY_MS = 100;
const FILES_KB = 200;
// The parts of the canvas looked at, [left, top, right, bottom] in fractions of it: all of it,
// and the answer line's first characters above the cursor's underline (row 10, its cells'
// lines 0-10 of 16), and the cursor's cell there.
const WHOLE = [0, 0, 1, 1];
const TYPED = [0, 9 / 25, 8 / 80, (9 + 11 / 16) / 25];
const CURSOR = [2 / 80, 9 / 25, 3 / 80, 10 / 25];

function report(name, value, unit, goal, met, beside = '') {
  const line = `${name.padEnd(58)} ${value.toFixed(3).padStart(10)} ${unit.padEnd(3)} goal ${goal.padEnd(36)} ${met ? 'met' : 'MISSED'}`;
  console.log(line + (beside ? `  (${beside})` : ''));
}
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Navigation to the first frame the canvas shows, in ms.
async function load(page, address) {
  await page.goto(address, { waitUntil: 'load' });
  const ms = await until('the first frame', () => page.evaluate(() => benchProbe.firstDrawnAt));
  await page.evaluate(() => benchProbe.stop());
  return ms;
}

// A page with the probe, in a private browser context of its own, loaded: { page, session,
// keys, loadMs }. Without service workers unless `worker`: the page as it is without one.
async function open(browser, address, worker = false) {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.setViewport({ width: 800, height: 600 });
  if (!worker) await page.evaluateOnNewDocument(() => { delete Navigator.prototype.serviceWorker; });
  await page.evaluateOnNewDocument(probeSource);
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  return { page, session, keys: new Keys(session), loadMs: await load(page, address) };
}
const close = (p) => p.page.browserContext().close();

// The first load, the worker's cache cold; once the worker controls the page, a load from
// its cache.
async function loadsWithWorker(browser, address, figures) {
  const p = await open(browser, address, true);
  try {
    figures.cold.push(p.loadMs);
    await until('the worker controlling the page', () => p.page.evaluate(() => navigator.serviceWorker.controller !== null));
    figures.warm.push(await load(p.page, address));
  } finally {
    await close(p);
  }
}

// The key's event time to the first frame seen with that part of the canvas changed:
// { ms, frames } (frames: which frame after the key it was, 1 for the first).
async function keyToFrame({ page, keys }, code, key, part) {
  await page.evaluate((p) => benchProbe.start(p, true), part);
  await keys.line({ verb: 'tap', code, key });
  const seen = await until('the frame after the key', () => page.evaluate(() => (
    benchProbe.seenAt !== null && benchProbe.keyAt !== null
      ? { ms: benchProbe.seenAt - benchProbe.keyAt, frames: benchProbe.framesAfterKey } : null)));
  await page.evaluate(() => benchProbe.stop());
  return seen;
}

// The renderer's main-thread busy time in per cent over a while, with no probe; then the
// changes a second the probe sees in that part of the canvas over as long.
async function idle({ page, session }, part) {
  const busy = async () => (await session.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const t0 = await busy();
  await sleep(IDLE_SECONDS * 1000);
  const cpu = ((await busy()) - t0) / IDLE_SECONDS * 100;
  await page.evaluate((p) => benchProbe.start(p, false), part);
  await sleep(IDLE_SECONDS * 1000);
  const changes = await page.evaluate(() => { benchProbe.stop(); return benchProbe.changes; });
  return [cpu, changes / IDLE_SECONDS];
}

// The keys of a run, as the game takes them: the start key; the title, pages 1-3 and the last
// page turned by Shift; then letters and Backspace in the answer line.
const TURNS = [['ShiftLeft', 'Shift'], ['ShiftLeft', 'Shift'], ['ShiftLeft', 'Shift'], ['ShiftLeft', 'Shift']];
const TYPED_KEYS = Array.from({ length: TYPED_A_RUN }, (_, n) => (n % 2 ? ['Backspace', 'Backspace'] : ['KeyK', 'k']));

// From the start key to the first answer line waiting, the page turns timed.
async function toAnswerLine(p, figures, first) {
  figures.starts.push((await keyToFrame(p, 'Enter', 'Enter', WHOLE)).ms);
  await sleep(2500);  // the jingle played out: the title waits
  if (first) figures.titleIdle = await idle(p, WHOLE);
  for (const [code, key] of TURNS) {
    figures.keys.push(await keyToFrame(p, code, key, WHOLE));
    await sleep(200);
  }
  await sleep(500);
}

async function playKax(browser, address, figures, first) {
  const p = await open(browser, address);
  try {
    figures.loads.push(p.loadMs);
    await toAnswerLine(p, figures, first);
    if (first) figures.answerIdle = await idle(p, CURSOR);
    for (const [code, key] of TYPED_KEYS) figures.keys.push(await keyToFrame(p, code, key, TYPED));
  } finally {
    await close(p);
  }
}

// The first answer line waiting, in the page as it is and in the page with its reader (the
// rows mirror and the live region) switched off, in turn: the renderer's CPU and the frames
// seen a second, each [with, without].
async function answerWithReader(browser, address) {
  const figures = { with: [], without: [] };
  for (let pair = 0; pair < READER_PAIRS; pair++) {
    for (const [name, url] of [['with', address], ['without', address + '?reader=off']]) {
      const p = await open(browser, url);
      try {
        await toAnswerLine(p, { starts: [], keys: [] }, false);
        figures[name].push(await idle(p, CURSOR));
      } finally {
        await p.page.close();
      }
    }
  }
  return figures;
}

// The peer takes the same keys, timed the same way; idle, then blinking at the cursor's rate.
async function playPeer(browser, address, figures, first) {
  const p = await open(browser, address);
  try {
    figures.loads.push(p.loadMs);
    if (first) {
      await sleep(2500);  // as long after its load as the game's title waits
      figures.titleIdle = await idle(p, WHOLE);
    }
    for (const [code, key] of TURNS.concat(TYPED_KEYS)) figures.keys.push(await keyToFrame(p, code, key, WHOLE));
  } finally {
    await close(p);
  }
  if (!first) return;
  const blinking = await open(browser, address + '?blink');
  try {
    figures.answerIdle = await idle(blinking, WHOLE);
  } finally {
    await close(blinking);
  }
}

function gzipKB(folder) {
  let bytes = 0;
  for (const f of fs.readdirSync(folder)) {
    if (f.endsWith('.psf.gz')) continue;
    bytes += zlib.gzipSync(fs.readFileSync(path.join(folder, f)), { level: 9 }).length;
  }
  return bytes / 1024;
}

async function main() {
  const peerServer = await new Promise((resolve) => serve(peerSite, 0, (s, address) => resolve({ s, address })));
  const { browser, address, close } = await startBrowser(site);
  const kax = { loads: [], starts: [], keys: [], cold: [], warm: [] };
  const peer = { loads: [], keys: [] };
  let reader;
  try {
    for (let run = 0; run < RUNS; run++) {
      await playKax(browser, address, kax, run === 0);
      await loadsWithWorker(browser, address, kax);
      await playPeer(browser, peerServer.address, peer, run === 0);
    }
    reader = await answerWithReader(browser, address);
  } finally {
    await close();
    peerServer.s.close();
  }

  const n = kax.keys.length;
  const ms = (figures) => figures.keys.map((k) => k.ms);
  const firstFrame = (figures) => figures.keys.filter((k) => k.frames === 1).length / figures.keys.length * 100;
  report(`web: navigation to the first frame seen, no worker, median of ${RUNS}`, median(kax.loads), 'ms', `< ${LOAD_MS} ms`,
    median(kax.loads) < LOAD_MS, `peer ${median(peer.loads).toFixed(1)} ms`);
  const coldMost = COLD_AGAINST_NO_WORKER * median(kax.loads);
  report(`web: first frame, the worker's cache cold (first visit), median of ${RUNS}`, median(kax.cold), 'ms',
    `<= ${COLD_AGAINST_NO_WORKER} x no worker's = ${coldMost.toFixed(1)} ms`, median(kax.cold) <= coldMost,
    `peer ${median(peer.loads).toFixed(1)} ms`);
  report(`web: first frame, the worker's cache warm (next visit), median of ${RUNS}`, median(kax.warm), 'ms', `< ${WARM_MS} ms`,
    median(kax.warm) < WARM_MS, `peer ${median(peer.loads).toFixed(1)} ms`);
  report(`web: start key to the title seen, median of ${RUNS}`, median(kax.starts), 'ms', `< ${START_KEY_MS} ms`,
    median(kax.starts) < START_KEY_MS);
  // Noisy: each key falls at a random moment of its frame, and the medians of two runs of the
  // same page differ by about a millisecond.
  const most = KEY_AGAINST_PEER * median(ms(peer));
  report(`web: key press to the frame seen, median of ${n}`, median(ms(kax)), 'ms',
    `<= ${KEY_AGAINST_PEER} x peer's = ${most.toFixed(1)} ms`, median(ms(kax)) <= most,
    `peer ${median(ms(peer)).toFixed(1)} ms; in the first frame after the key: ${firstFrame(kax).toFixed(0)} %, ` +
    `peer ${firstFrame(peer).toFixed(0)} %; ${n - TYPED_A_RUN * RUNS} page turns, ${TYPED_A_RUN * RUNS} typed`);
  const worst = Math.max(...ms(kax)), peerWorst = Math.max(...ms(peer));
  report(`web: key press to the frame seen, worst of ${n}`, worst, 'ms',
    `<= peer's + a frame = ${(peerWorst + FRAME_MS).toFixed(1)} ms`, worst <= peerWorst + FRAME_MS,
    `peer's worst ${peerWorst.toFixed(1)} ms`);
  const [titleCpu, titleFrames] = kax.titleIdle, [peerCpu, peerFrames] = peer.titleIdle;
  report(`web: renderer CPU while the title waits (${IDLE_SECONDS} s)`, titleCpu, '%',
    `<= idle peer's + ${IDLE_CPU_OVER_PEER} = ${(peerCpu + IDLE_CPU_OVER_PEER).toFixed(2)} %`,
    titleCpu <= peerCpu + IDLE_CPU_OVER_PEER, `idle peer ${peerCpu.toFixed(3)} %`);
  report('web: frames seen a second while the title waits', titleFrames, '/s', `<= idle peer's = ${peerFrames.toFixed(1)}`,
    titleFrames <= peerFrames);
  const [answerCpu, answerFrames] = kax.answerIdle, [blinkCpu, blinkFrames] = peer.answerIdle;
  report(`web: renderer CPU while an answer waits (${IDLE_SECONDS} s)`, answerCpu, '%',
    `<= ${BLINK_CPU_AGAINST_PEER} x blinking peer's = ${(BLINK_CPU_AGAINST_PEER * blinkCpu).toFixed(2)} %`,
    answerCpu <= BLINK_CPU_AGAINST_PEER * blinkCpu, `peer blinking ${CURSOR_CHANGES_A_SECOND}/s: ${blinkCpu.toFixed(3)} %`);
  report('web: frames seen a second while an answer waits', answerFrames, '/s',
    `${CURSOR_CHANGES_A_SECOND} +- 1 (the cursor's phases)`, Math.abs(answerFrames - CURSOR_CHANGES_A_SECOND) <= 1,
    `peer blinking ${blinkFrames.toFixed(2)}/s`);
  const readerCpu = median(reader.with.map(([cpu]) => cpu)), plainCpu = median(reader.without.map(([cpu]) => cpu));
  report(`web: CPU while an answer waits, with the reader, median of ${READER_PAIRS}`, readerCpu, '%',
    `<= ${READER_AGAINST_PLAIN} x without = ${(READER_AGAINST_PLAIN * plainCpu).toFixed(2)} %`,
    readerCpu <= READER_AGAINST_PLAIN * plainCpu, `without the rows mirror and live region ${plainCpu.toFixed(3)} %; ` +
    `frames seen a second ${median(reader.with.map(([, f]) => f)).toFixed(2)} and ${median(reader.without.map(([, f]) => f)).toFixed(2)}`);
  const kb = gzipKB(site);
  report('web: the whole site gzip-compressed, no font, the og picture in', kb, 'KB', `< ${FILES_KB} KB`, kb < FILES_KB,
    `peer ${gzipKB(peerSite).toFixed(1)} KB`);
}

main().catch((e) => { console.error(e.stack || e.message); process.exit(1); });
