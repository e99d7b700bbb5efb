// The page installed and played offline in Debian's chromium, headless: its manifest and icons
// as an installing browser reads them, the picture and words a link to it shows, a reload with
// no network after one visit played to the first answer line as the sim plays it, a rebuilt
// .wasm taken at the next visit (never beside the files of another build), and the page the
// same where service workers are missing or their registration fails. The cases after the
// first run each in a private browser context of its own, so that no worker or cache of one
// reaches another.
//
// node offline_test.js --site DIR --reference WEB_REFERENCE --scripts DIR --picture PNG
//   --cmake CMAKE --step SITE_STEP
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { Keys, until, runCases } = require('./browser_play');
const { reference, shows } = require('./sim_compare');
const { serve } = require('../../../scripts/serve-web');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
const width = 800, height = 600;

// A PNG's width and height, from its header.
const pngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];

// A page in a browser context of its own, or in the browser's own profile (a private context,
// as the others are, is offered no install).
async function newPage(browser, ownContext = true) {
  const page = await (ownContext ? await browser.createBrowserContext() : browser).newPage();
  await page.setViewport({ width, height });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  return page;
}

// The start key, then each step's screen and keys up to the first answer line's screen.
async function playsToFirstAnswer(page, game) {
  await until('the start screen', () => page.evaluate(() => window.kax !== undefined && kax.state === 'start'));
  const keys = new Keys(await page.createCDPSession());
  await keys.line({ verb: 'press', code: 'Enter', key: 'Enter' });
  const last = game.steps.findIndex((step) => step.name === 'answer-opened');
  for (let i = 0; i <= last; i++) {
    await shows(page, game.steps[i]);
    // A key turns a page once the program waits for it (the title's after its jingle).
    await until('a wait for a key', () => page.evaluate(() => kax.waitsForKey()));
    if (i < last) for (const k of game.keys[i]) await keys.line(k);
  }
  assert.deepEqual(page.errors, [], 'errors on the page');
}

// A service worker controls the page: its files are kept.
const controlled = (page) => until('a service worker controlling the page',
  () => page.evaluate(() => navigator.serviceWorker.controller !== null));

// The site's files as a page of it names them: the references of its index.html, by name.
function references(site) {
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const found = {};
  for (const [, url] of html.matchAll(/(?:src|href|content)="([^"?]+\?v=[0-9a-f]+)"/g)) found[url.split('?')[0]] = url;
  return found;
}

// The files the page loaded, by name: { 'kax-core.wasm': 'kax-core.wasm?v=...', ... }.
const loaded = (page) => page.evaluate(() => Object.fromEntries(performance.getEntriesByType('resource')
  .map((e) => new URL(e.name)).filter((u) => u.origin === location.origin)
  .map((u) => [u.pathname.split('/').pop(), u.pathname.split('/').pop() + u.search])));

async function manifestAndPicture(browser, address) {
  const page = await newPage(browser, false);
  await page.goto(address);
  await until('the start screen', () => page.evaluate(() => kax.state === 'start'));
  const head = await page.evaluate(() => {
    const attr = (selector, name) => { const e = document.querySelector(selector); return e && e.getAttribute(name); };
    const meta = (key) => attr(`meta[property="${key}"], meta[name="${key}"]`, 'content');
    return {
      manifest: document.querySelector('link[rel=manifest]') && document.querySelector('link[rel=manifest]').href,
      icon: attr('link[rel=icon]', 'href'), touchIcon: attr('link[rel=apple-touch-icon]', 'href'),
      themeColor: meta('theme-color'), background: getComputedStyle(document.body).backgroundColor,
      og: ['og:title', 'og:description', 'og:image', 'og:image:width', 'og:image:height', 'twitter:card'].map(meta),
    };
  });
  assert.ok(head.manifest, 'a manifest link');
  const { status, manifest } = await page.evaluate(async (url) => {
    const r = await fetch(url);
    return { status: r.status, manifest: r.ok ? await r.json() : null };
  }, head.manifest);
  assert.equal(status, 200, 'the manifest fetched');
  assert.equal(manifest.name, 'KÄX');
  assert.ok(manifest.short_name, 'a short name');
  assert.ok(['fullscreen', 'standalone'].includes(manifest.display), 'display ' + manifest.display);
  assert.equal(manifest.orientation, 'landscape');
  // The border's colour, which the page's background shows around the picture.
  const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;
  for (const [what, colour] of [['background_color', manifest.background_color], ['theme_color', manifest.theme_color],
    ['the theme-color meta', head.themeColor]]) {
    assert.equal(rgb(colour), head.background, what + ' is the border colour');
  }
  // Relative, so that the page installs from any folder of any host.
  for (const key of ['start_url', 'scope']) {
    assert.ok(!/^(\/|[a-z]+:)/.test(manifest[key]), key + ' ' + manifest[key] + ' is relative');
    assert.equal(new URL(manifest[key], head.manifest).href, address, key + ' is the page\'s folder');
  }
  for (const size of [192, 512]) {
    const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}` && i.type === 'image/png');
    assert.ok(icon, `a ${size} px PNG icon`);
    const got = await page.evaluate(async (url) => {
      const bitmap = await createImageBitmap(await (await fetch(url)).blob());
      return [bitmap.width, bitmap.height];
    }, new URL(icon.src, head.manifest).href);
    assert.deepEqual(got, [size, size], icon.src + ' is of its stated size');
  }
  for (const [what, url] of [['favicon', head.icon], ['apple-touch-icon', head.touchIcon]]) {
    assert.ok(url && !url.startsWith('data:'), what + ' ' + url);
    assert.equal(await page.evaluate(async (u) => (await fetch(u)).status, url), 200, what + ' served');
  }
  const { installabilityErrors } = await (await page.createCDPSession()).send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'installability errors');

  // A link's picture: the title picture, as committed, of its stated size.
  const [title, description, image, imageWidth, imageHeight, card] = head.og;
  assert.equal(title, 'KÄX');
  assert.ok(description && !description.includes('\n'), 'a one-line description: ' + description);
  assert.equal(card, 'summary_large_image');
  const picture = await page.evaluate(async (url) => {
    const r = await fetch(url);
    return { status: r.status, type: r.headers.get('content-type'), bytes: Array.from(new Uint8Array(await r.arrayBuffer())) };
  }, new URL(image, address).href);
  assert.equal(picture.status, 200, 'the og picture served');
  assert.equal(picture.type, 'image/png', 'the og picture\'s type');
  const committed = fs.readFileSync(args.picture);
  assert.ok(Buffer.from(picture.bytes).equals(committed), 'the og picture is ' + args.picture);
  assert.deepEqual([Number(imageWidth), Number(imageHeight)], pngSize(committed), 'og:image:width and height');
  await page.close();
}

async function offline(browser, address, game) {
  const page = await newPage(browser);
  await page.goto(address);
  await controlled(page);
  await page.setOfflineMode(true);
  await page.reload();
  await playsToFirstAnswer(page, game);
  await page.browserContext().close();
}

// A copy of the site, served on a port of its own: { folder, address, close() }.
async function siteCopy(scratch, name) {
  const folder = path.join(scratch, name);
  fs.cpSync(args.site, folder, { recursive: true });
  const server = await new Promise((resolve) => serve(folder, 0, (s, address) => resolve({ s, address })));
  return { folder, address: server.address, close: () => server.s.close() };
}

// The build step over a site whose files changed: the page, the manifest and the worker made
// again from them.
const buildStep = (folder) => execFileSync(args.cmake, ['-DSITE=' + folder, '-P', args.step]);

async function rebuilt(browser, scratch, game) {
  const copy = await siteCopy(scratch, 'rebuilt');
  try {
    const page = await newPage(browser);
    await page.goto(copy.address);
    await controlled(page);
    const before = references(copy.folder);
    // A custom section at the end: the same program in other bytes, so a new .wasm.
    fs.appendFileSync(path.join(copy.folder, 'kax-core.wasm'), Buffer.from([0, 5, 4, 0x6b, 0x61, 0x78, 0x32]));
    buildStep(copy.folder);
    const after = references(copy.folder);
    assert.notEqual(after['kax-core.wasm'], before['kax-core.wasm'], 'the new .wasm has an address of its own');
    assert.equal(after['kax-core.js'], before['kax-core.js'], 'the unchanged script keeps its address');

    // One reload takes the new build, the .wasm beside its own page and script; once the new
    // worker controls the page, the new build plays without a network.
    await page.reload();
    await until('the start screen', () => page.evaluate(() => kax.state === 'start'));
    const wanted = { 'kax-core.wasm': after['kax-core.wasm'], 'kax-core.js': after['kax-core.js'] };
    const pick = (files) => ({ 'kax-core.wasm': files['kax-core.wasm'], 'kax-core.js': files['kax-core.js'] });
    assert.deepEqual(pick(await loaded(page)), wanted, 'the files loaded after one reload');
    const build = fs.readFileSync(path.join(copy.folder, 'kax-worker.js'), 'utf8').match(/const build = '([0-9a-f]+)'/)[1];
    await until('the new build kept, alone', () => page.evaluate(async (build) => {
      const names = await caches.keys();
      return names.length === 1 && names[0].endsWith(build);
    }, build));
    await page.setOfflineMode(true);
    await page.reload();
    await playsToFirstAnswer(page, game);
    assert.deepEqual(pick(await loaded(page)), wanted, 'the files loaded offline');
    await page.browserContext().close();
  } finally {
    copy.close();
  }
}

// Where a browser has no service workers (http: on a LAN address, a private window) or the
// registration fails (here: the worker's script is missing), the page plays from the network.
async function withoutWorker(browser, scratch, game) {
  const cases = [
    ['no service workers', (page) => page.evaluateOnNewDocument(() => { delete Navigator.prototype.serviceWorker; })],
    ['the registration fails', () => fs.rmSync(path.join(copy.folder, 'kax-worker.js'))],
  ];
  const copy = await siteCopy(scratch, 'no-worker');
  try {
    for (const [what, arrange] of cases) {
      const page = await newPage(browser);
      await arrange(page);
      await page.goto(copy.address);
      await playsToFirstAnswer(page, game).catch((e) => { throw new Error(what + ': ' + e.message); });
      await page.browserContext().close();
    }
  } finally {
    copy.close();
  }
}

// The sim's play of the story, made once for the cases that play it.
let game = null;
const story = (scratch) => (game = game ||
  reference({ webReference: args.reference, scripts: args.scripts }, 'story.keys', scratch, { width, height }));

runCases(args.site, 'kax-offline-', {
  'the manifest, the icons and a link\'s picture': (browser, address) => manifestAndPicture(browser, address),
  'a reload with no network after one visit': (browser, address, scratch) => offline(browser, address, story(scratch)),
  'a rebuilt .wasm taken after one reload': (browser, address, scratch) => rebuilt(browser, scratch, story(scratch)),
  'without a service worker': (browser, address, scratch) => withoutWorker(browser, scratch, story(scratch)),
});
