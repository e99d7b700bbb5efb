#!/usr/bin/env node
// Benchmarks of the page in Debian's chromium, headless, against the targets: the page's load
// to its first frame and the start key to the title's, key press to the next frame, the
// renderer's CPU and the frames drawn while the title and an answer line wait, and the
// transferred size of the page's files, gzip-compressed, without the font.
// node bench/web_bench.js SITE
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { until, startBrowser } = require('../tests/e2e/web/browser_play');

const site = process.argv[2];
const RUNS = 5;
const FRAME_MS = 1000 / 60;
const IDLE_SECONDS = 5;
const CURSOR_CHANGES_A_SECOND = 70 / 8;

function report(name, value, unit, target, ok) {
  console.log(`${name.padEnd(44)} ${value.toFixed(3).padStart(10)} ${unit.padEnd(8)} target ${target.padEnd(18)} ${ok ? 'ok' : 'MISSED'}`);
}
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function press(session, code, key) {
  await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', code, key });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key });
}

// The key's event time to the first frame drawn after it, in ms.
async function keyToFrame(page, session, code, key) {
  await page.evaluate(() => {
    window.benchKeyAt = null;
    window.addEventListener('keydown', (e) => { window.benchKeyAt = e.timeStamp; }, { once: true, capture: true });
  });
  await press(session, code, key);
  return until('the frame after the key', () => page.evaluate(() => (window.benchKeyAt !== null && kax.lastFrameAt > window.benchKeyAt
    ? kax.lastFrameAt - window.benchKeyAt : null)));
}

// The renderer's main-thread busy time in per cent, and frames drawn a second, over a while.
async function idle(page, session) {
  const busy = async () => (await session.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const t0 = await busy(), f0 = await page.evaluate(() => kax.frames);
  await sleep(IDLE_SECONDS * 1000);
  const t1 = await busy(), f1 = await page.evaluate(() => kax.frames);
  return [((t1 - t0) / IDLE_SECONDS) * 100, (f1 - f0) / IDLE_SECONDS];
}

async function main() {
  const { browser, address, close } = await startBrowser(site);
  try {
    const loads = [], titles = [], keys = [];
    let titleIdle, answerIdle;
    for (let run = 0; run < RUNS; run++) {
      const page = await browser.newPage();
      await page.setViewport({ width: 800, height: 600 });
      const session = await page.createCDPSession();
      await session.send('Performance.enable');
      await page.goto(address, { waitUntil: 'load' });
      await until('the first frame', () => page.evaluate(() => kax.frames > 0));
      loads.push(await page.evaluate(() => kax.firstFrameAt - performance.getEntriesByType('navigation')[0].loadEventStart));
      titles.push(await keyToFrame(page, session, 'Enter', 'Enter'));
      await sleep(2500);  // the jingle played out: the title waits
      if (run === 0) titleIdle = await idle(page, session);
      for (let i = 0; i < 4; i++) {
        keys.push(await keyToFrame(page, session, 'ShiftLeft', 'Shift'));
        await sleep(200);
      }
      if (run === 0) answerIdle = await idle(page, session);  // the first answer line
      await page.close();
    }
    report('web: page load to its first frame', median(loads), 'ms', '< 100 ms', median(loads) < 100);
    report('web: start key to the title drawn', median(titles), 'ms', '< 100 ms', median(titles) < 100);
    report('web: key press to the next frame (median)', median(keys), 'ms', '< 17 ms', median(keys) < 17);
    report('web: key press to the next frame (worst)', Math.max(...keys), 'ms', '< 17 ms', Math.max(...keys) < 17);
    report('web: renderer CPU while the title waits', titleIdle[0], '%', '0 %', titleIdle[0] < 0.5);
    report('web: frames a second while the title waits', titleIdle[1], '/s', '0', titleIdle[1] === 0);
    report('web: renderer CPU while an answer line waits', answerIdle[0], '%', 'blink only', answerIdle[0] < 5);
    report('web: frames a second, answer line waiting', answerIdle[1], '/s', `${CURSOR_CHANGES_A_SECOND} (cursor)`,
      Math.abs(answerIdle[1] - CURSOR_CHANGES_A_SECOND) < 1);
    let gz = 0;
    for (const f of fs.readdirSync(site)) {
      if (f.endsWith('.psf.gz')) continue;
      gz += zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length;
    }
    report('web: page files gzip-compressed, no font', gz / 1024, 'KB', '< 200 KB', gz < 200 * 1024);
  } finally {
    await close();
  }
}

main().catch((e) => { console.error(e.stack || e.message); process.exit(1); });
