// The page's own words and its edges in Debian's chromium: its words in the browser's language
// (Swedish for sv*, English otherwise), a load that fails naming the file in those words with
// no uncaught error, a resize while it loads, and the full-screen button never over the
// picture once a key is typed.
//
// node page_words_test.js --site DIR
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { until, runCases } = require('./browser_play');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];

// The glyphs of the picture the page shows, as text (code page 437's letters this page uses).
function shownText(code) {
  const cells = code.split(' ').pop();
  const glyphs = Buffer.from(cells, 'hex').filter((_, i) => i % 2 === 0);
  const cp437 = { 0x84: 'ä', 0x8e: 'Ä', 0x94: 'ö', 0x99: 'Ö', 0x86: 'å', 0x8f: 'Å' };
  return Array.from(glyphs, (b) => cp437[b] || String.fromCharCode(b)).join('');
}

// A copy of the site in which `change` has removed or damaged files, served on a port of its
// own; `hold` names a file whose answer waits until release() is called.
function serveChanged(scratch, change, hold) {
  const folder = fs.mkdtempSync(path.join(scratch, 'site-'));
  for (const name of fs.readdirSync(args.site)) fs.copyFileSync(path.join(args.site, name), path.join(folder, name));
  change(folder);
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer(async (request, response) => {
    const name = new URL(request.url, 'http://x').pathname.slice(1) || 'index.html';
    if (name === hold) await held;
    const file = path.join(folder, path.basename(name));
    if (!fs.existsSync(file)) { response.writeHead(404, 'Not Found').end(); return; }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    address: 'http://127.0.0.1:' + server.address().port + '/', release, close: () => server.close(),
  })));
}

// A page in a language, its uncaught errors collected.
async function openPage(browser, locale, width = 800, height = 600) {
  const page = await browser.newPage();
  const session = await page.createCDPSession();
  // The browser's language as its settings give it: navigator.language and the Accept-Language.
  const userAgent = await page.browser().userAgent();
  await session.send('Emulation.setUserAgentOverride', { userAgent, acceptLanguage: locale });
  await page.setViewport({ width, height });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  return page;
}

const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
// The full-screen button's box while it can be seen and clicked; null while it cannot.
const buttonBox = (page) => page.evaluate(() => {
  const b = document.getElementById('full');
  const style = getComputedStyle(b);
  if (style.visibility === 'hidden' || style.display === 'none' || style.pointerEvents === 'none') return null;
  const r = b.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height };
});
const canvasBox = (page) => page.evaluate(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height };
});

const cases = {
  async 'the page speaks Swedish for sv and English otherwise'(browser, address) {
    const words = {
      'sv-SE': { start: 'Tryck på en tangent', full: 'Helskärm', again: 'Spela igen', lang: 'sv' },
      'en-GB': { start: 'Press a key', full: 'Full screen', again: 'Play again', lang: 'en' },
      'de-DE': { start: 'Press a key', full: 'Full screen', again: 'Play again', lang: 'en' },
    };
    for (const [locale, want] of Object.entries(words)) {
      const page = await openPage(browser, locale);
      await page.goto(address);
      await until(locale + ': the start screen', () => page.evaluate(() => kax.state === 'start'));
      const shown = shownText(await page.evaluate(() => kax.screen()));
      assert.ok(shown.includes(want.start), locale + ': the start screen says "' + want.start + '"');
      assert.deepEqual(await page.evaluate(() => [document.getElementById('full').textContent,
        document.getElementById('again').textContent, document.documentElement.lang]),
      [want.full, want.again, want.lang], locale + ': the page\'s words');
      assert.deepEqual(page.errors, [], locale + ': errors on the page');
      await page.close();
    }
  },

  async 'a load that fails names its file in the page\'s words'(browser, address, scratch) {
    const truncate = (file) => (folder) => {
      const name = path.join(folder, file);
      fs.writeFileSync(name, fs.readFileSync(name).subarray(0, 200));
    };
    const remove = (file) => (folder) => fs.rmSync(path.join(folder, file));
    const failures = [
      { change: remove('kax-core.wasm'), locale: 'en-US', words: ['kax-core.wasm', 'missing'] },
      { change: remove('kax-core.wasm'), locale: 'sv-SE', words: ['kax-core.wasm', 'saknas'] },
      { change: truncate('kax-core.wasm'), locale: 'en-US', words: ['kax-core.wasm', 'damaged'] },
      { change: remove('kax-core.js'), locale: 'sv-SE', words: ['kax-core.js', 'saknas'] },
      { change: remove('default8x16.psf.gz'), locale: 'en-US', words: ['default8x16.psf.gz', 'missing'] },
      { change: truncate('default8x16.psf.gz'), locale: 'sv-SE', words: ['default8x16.psf.gz', 'skadad'] },
    ];
    for (const { change, locale, words } of failures) {
      const what = locale + ', ' + words.join(' ');
      const site = await serveChanged(scratch, change);
      const page = await openPage(browser, locale);
      try {
        await page.goto(site.address);
        await until(what + ': the failure shown', () => page.evaluate(() => kax.state === 'failed'));
        const message = await page.evaluate(() => document.getElementById('message').textContent);
        for (const word of words) assert.ok(message.includes(word), what + ': "' + message + '" says ' + word);
        assert.doesNotMatch(message, /Aborted|ASSERTIONS|RuntimeError/, what + ': the toolchain\'s words');
        assert.deepEqual(page.errors, [], what + ': uncaught errors');
      } finally {
        await page.close();
        site.close();
      }
    }
  },

  async 'a resize while the page loads throws nothing'(browser, address, scratch) {
    const site = await serveChanged(scratch, () => {}, 'kax-core.wasm');
    const page = await openPage(browser, 'en-US');
    try {
      await page.goto(site.address, { waitUntil: 'domcontentloaded' });
      await page.setViewport({ width: 700, height: 400 });
      await page.setViewport({ width: 800, height: 600 });
      site.release();
      await until('the start screen', () => page.evaluate(() => kax.state === 'start'));
      assert.deepEqual(await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]),
        [800, 600], 'the canvas placed for the window as it is');
      assert.deepEqual(page.errors, [], 'uncaught errors');
    } finally {
      await page.close();
      site.close();
    }
  },

  async 'the full-screen button stands in the border or goes once a key is typed'(browser, address) {
    // 4:3 and taller: no border beside the picture, and above it too little or none.
    for (const [width, height] of [[800, 600], [600, 620]]) {
      const page = await openPage(browser, 'en-US', width, height);
      await page.goto(address);
      await until('the start screen', () => page.evaluate(() => kax.state === 'start'));
      await page.keyboard.press('Enter');
      await until('the game', () => page.evaluate(() => kax.state === 'running'));
      for (const key of ['Shift', 'KeyK']) {
        await page.keyboard.press(key);
        const box = await buttonBox(page);
        assert.ok(!box || !overlaps(box, await canvasBox(page)), width + 'x' + height + ': the button over the picture after ' + key);
      }
      await page.mouse.move(width / 2, height / 2);
      await page.mouse.move(width / 2 + 10, height / 2 + 10);
      assert.ok(await until('the button shown again', () => buttonBox(page), 3000), 'the pointer brings the button back');
      await page.close();
    }
    // Wider than 4:3: the button stands in the border beside the picture, keys or not.
    const page = await openPage(browser, 'en-US', 1200, 600);
    await page.goto(address);
    await until('the start screen', () => page.evaluate(() => kax.state === 'start'));
    await page.keyboard.press('Enter');
    const box = await buttonBox(page);
    assert.ok(box, 'the button is shown in the border');
    assert.ok(!overlaps(box, await canvasBox(page)), 'the button in the border, not over the picture');
    await page.close();
  },
};

runCases(args.site, 'kax-words-', cases);
