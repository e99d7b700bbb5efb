// The table of key scripts played on the page in Debian's chromium, as on the other back ends
// (differential_e2e_test.cpp): before each step's keys, once the page's program waits for a
// key with no time limit, the canvas is captured a few times over a cursor blink's period and
// compared, cell by cell, with the sim's screen for the same keys (key_script_reference).
//
// node differential_page.js --site DIR --reference KEY_SCRIPT_REFERENCE [--shard I/N] [--script NAME]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const { Keys, until, startBrowser } = require('./browser_play');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
// Twice the picture across, so that each of its pixels has pixels of its own to be read from.
const width = 1440, height = 1080;
const stillFor = 100;  // ms the program must go on waiting before it counts as waiting
const captureGap = 80;  // ms: three captures, one of them in the cursor's shown phase
const captures = 3;
const capturesAtMost = 12;

const reference = (...a) => execFileSync(args.reference, a, { encoding: 'utf8' });

function scriptKeys(name) {
  const steps = [];
  let end = null;
  for (const line of reference('keys', name).trim().split('\n')) {
    const [verb, ...rest] = line.split(' ');
    if (verb === 'step') steps.push({ atOnce: rest[0] === 'at-once', keys: [] });
    else if (verb === 'key') {
      const [motion, code, key] = rest;
      steps[steps.length - 1].keys.push({ verb: motion, code, key: key === '\\s' ? ' ' : key });
    } else if (verb === 'end') end = rest[0] === 'ended' ? Number(rest[1]) : null;
  }
  return { steps, end };
}

// The program waits for a key, and has gone on waiting for a while.
async function waitsForKey(page) {
  let since = null;
  await until('a wait for a key', async () => {
    const waits = await page.evaluate(() => kax.waitsForKey());
    if (!waits) since = null;
    else if (since === null) since = Date.now();
    return since !== null && Date.now() - since >= stillFor;
  }, 10000);
}

// The canvas's pixels, gzipped in the page, into a file.
async function capture(page, file) {
  const [w, h, b64] = await page.evaluate(async () => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const gz = new Uint8Array(await new Response(new Blob([data]).stream()
      .pipeThrough(new CompressionStream('gzip'))).arrayBuffer());
    let s = '';
    for (let i = 0; i < gz.length; i += 0x8000) s += String.fromCharCode.apply(null, gz.subarray(i, i + 0x8000));
    return [c.width, c.height, btoa(s)];
  });
  fs.writeFileSync(file, Buffer.from(b64, 'base64'));
  return [w, h];
}

// Empty when the canvas shows the sim's screen for the step ("end": after the last). A loaded
// machine may take a capture's time from the blink's shown phase: captures go on, compared
// with all taken so far, until they agree or there are as many as several periods hold.
async function difference(page, name, step, scratch) {
  const files = [];
  let size = null;
  let found = '';
  for (let i = 0; i < capturesAtMost; i++) {
    if (i) await new Promise((r) => setTimeout(r, captureGap));
    const file = path.join(scratch, 'capture-' + i + '.gz');
    size = await capture(page, file);
    files.push(file);
    if (files.length < captures) continue;
    const compared = spawnSync(args.reference, ['compare', name, String(step), String(size[0]), String(size[1]), ...files], { encoding: 'utf8' });
    if (compared.status === 0) return '';
    found = compared.stdout + compared.stderr;
  }
  return found;
}

async function play(browser, address, name, scratch) {
  const { steps, end } = scriptKeys(name);
  const page = await browser.newPage();
  try {
    await page.setViewport({ width, height });
    await page.goto(address);
    await until('the start screen', () => page.evaluate(() => kax.state === 'start'));
    const keys = new Keys(await page.createCDPSession());
    await keys.line({ verb: 'press', code: 'Enter', key: 'Enter' });  // the start screen's key
    // The jingle's ticks keep a timer due: the first wait for a key is the one after it. As on
    // the sim, the first step waits for it even where it is to come at once.
    for (let i = 0; i < steps.length; i++) {
      if (!steps[i].atOnce || i === 0) {
        await waitsForKey(page);
        const d = await difference(page, name, i + 1, scratch);
        if (d) return `${name} on the page, the screen before step ${i + 1}:\n${d}`;
      }
      for (const k of steps[i].keys) await keys.send(k.verb === 'down', k.code, k.key);
    }
    if (end !== null) {
      await until('the end', () => page.evaluate(() => kax.state === 'ended'));
      const status = await page.evaluate(() => kax.exitStatus);
      return status === end ? '' : `${name} on the page: exit status ${status}, not ${end}`;
    }
    await waitsForKey(page);
    const d = await difference(page, name, 'end', scratch);
    return d ? `${name} on the page, the screen at the end:\n${d}` : '';
  } finally {
    await page.close();
  }
}

async function main() {
  const [shard, shards] = (args.shard || '0/1').split('/').map(Number);
  const names = reference('scripts').trim().split('\n').filter((name, i) =>
    (args.script ? name === args.script : i % shards === shard));
  const { browser, address, close } = await startBrowser(args.site);
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kax-differential-'));
  const failures = [];
  try {
    for (const name of names) {
      const failed = await play(browser, address, name, scratch).catch((e) => `${name} on the page: ${e.message}`);
      console.log((failed ? 'FAILED ' : 'ok ') + name);
      if (failed) failures.push(failed);
    }
  } finally {
    await close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  for (const f of failures) console.error(f);
  return failures.length ? 1 : 0;
}

main().then((status) => process.exit(status), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
