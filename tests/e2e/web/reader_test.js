// The page for the player who does not see the canvas, and for every screen scale, in Debian's
// chromium: a change of the device's pixel ratio with no resize redraws the canvas at the new
// scale at once, as sharp as the sim's picture at that size; the accessibility tree holds each
// screen's rows as the sim shows them, the canvas as an image with its label, and a polite live
// region that says the rows each page adds, once a page, and never the answer line's keys.
//
// node reader_test.js --site DIR --reference WEB_REFERENCE --scripts DIR
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const { Keys, until, startBrowser, runTest } = require('./browser_play');
const sim = require('./sim_compare');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
const width = 800, height = 600;  // the viewport: the canvas is its whole 4:3

// The letters of the story's rows beyond ASCII, by their code page 437 byte.
const storyLetters = { 0x84: 'ä', 0x86: 'å', 0x8e: 'Ä', 0x8f: 'Å', 0x94: 'ö', 0x99: 'Ö', 0xef: '∩' };
// A cell as a reader gets it: blanks, and the shade, line and block glyphs (0xB0-0xDF), are
// spaces; the accessibility tree then makes each run of spaces one and drops them at the ends.
function readerCell(glyph) {
  if (glyph === 0x00 || glyph === 0xff || (glyph >= 0xb0 && glyph <= 0xdf)) return ' ';
  if (glyph >= 0x20 && glyph < 0x7f) return String.fromCharCode(glyph);
  if (storyLetters[glyph]) return storyLetters[glyph];
  throw new Error('the test knows no letter for glyph 0x' + glyph.toString(16));
}
const spoken = (text) => text.replace(/\s+/g, ' ').trim();

// A picture code (picture_code.cpp) as 25 rows of the reader's text and the cursor.
function screenOf(code) {
  const [, , , row, , visible] = code.split(' ');
  const cells = Buffer.from(code.split(' ').pop(), 'hex');
  const rows = [];
  for (let r = 0; r < 25; r++) {
    let text = '';
    for (let c = 0; c < 80; c++) text += readerCell(cells[(r * 80 + c) * 2]);
    rows.push(spoken(text));
  }
  return { rows, cursorRow: visible === '1' ? Number(row) : 0 };
}

// The sim's play of the story at a canvas size: each step's screen and its shots' files, and
// its keys.
const story = (scratch, width, height) =>
  sim.reference({ webReference: args.reference, scripts: args.scripts }, 'story.keys', scratch, { width, height });

// --- The accessibility tree, as CDP gives it: the text under a node, in the tree's order.
async function axTree(session) {
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const texts = (node) => {
    if (!node) return [];
    if (node.role && node.role.value === 'StaticText') return [node.name.value];
    return (node.childIds || []).flatMap((id) => texts(byId.get(id)));
  };
  const property = (node, name) => ((node.properties || []).find((p) => p.name === name) || {}).value;
  const find = (test) => nodes.find((n) => !n.ignored && test(n));
  return { nodes, texts, property, find };
}

// The screen's rows the tree holds: the text of the page's region named for them, a row a line.
async function treeRows(session, label) {
  const tree = await axTree(session);
  const region = tree.find((n) => n.name && n.name.value === label);
  assert.ok(region, 'a node named ' + JSON.stringify(label) + ' in the accessibility tree');
  return tree.texts(region).map(spoken).filter((t) => t);
}

// What the live region says now, a row a line: the text under the outermost polite node.
async function liveRegion(session) {
  const tree = await axTree(session);
  const live = tree.nodes.filter((n) => !n.ignored && tree.property(n, 'live') &&
    tree.property(n, 'live').value === 'polite');
  const root = live.find((n) => !live.some((p) => (p.childIds || []).includes(n.nodeId)));
  assert.ok(root, 'a polite live region in the accessibility tree');
  return tree.texts(root).map(spoken).filter((t) => t);
}

// The page's live region's changes, counted by an observer of the test's own.
const watchLive = (page) => page.evaluate(() => {
  const region = document.querySelector('[aria-live="polite"]');
  window.liveChanges = 0;
  if (region) new MutationObserver((records) => { window.liveChanges += records.length; })
    .observe(region, { childList: true, subtree: true, characterData: true });
});
const liveChanges = (page) => page.evaluate(() => window.liveChanges);

// --- Scale: two screens side by side, of 1 and 2 device pixels a pixel, and a window moved
// from one to the other keeping its size in CSS pixels, its resize events withheld from the
// page: a change of scale alone, as a desktop that keeps a window's size makes it. (Chromium's
// emulated scale, setViewport's deviceScaleFactor, changes devicePixelRatio but only now and
// then tells the page's media queries, so it cannot stand for a screen.)
const screens = [{ left: 0, ratio: 1 }, { left: 1600, ratio: 2 }];
const screenInfo = '--screen-info={0,0 1600x1200}{1600,0 3200x2400 devicePixelRatio=2}';
const withholdResizes = () => addEventListener('resize', (e) => e.stopImmediatePropagation(), true);

// The canvas: its backing size, and its box in CSS pixels.
const canvasBox = (page) => page.evaluate(() => {
  const c = document.getElementById('screen'), box = c.getBoundingClientRect();
  return { width: c.width, height: c.height, css: [box.left, box.top, box.width, box.height], ratio: devicePixelRatio,
    inner: [innerWidth, innerHeight] };
});

// The window onto another screen, its size in CSS pixels kept: the window's bounds are taken in
// the scale of the screen it is on.
async function moveWindow(session, page, from, to) {
  const { windowId, bounds } = await session.send('Browser.getWindowForTarget');
  const k = to.ratio / from.ratio;
  await session.send('Browser.setWindowBounds', { windowId, bounds: { left: to.left + 100, top: 100,
    width: Math.round(bounds.width * k), height: Math.round(bounds.height * k) } });
  await until('the window on the screen of ' + to.ratio, async () => (await canvasBox(page)).ratio === to.ratio, 2000);
  // Bounds are whole numbers in the scale of a screen: an odd one halves to a pixel more.
  const inner = (await canvasBox(page)).inner;
  assert.ok(Math.abs(inner[0] - width) <= 1 && Math.abs(inner[1] - height) <= 1, 'the window\'s size kept: ' + inner);
}

// The page as the eye sees it, a screenshot in device pixels, against the sim's picture; what
// stands over the canvas (the full-screen button) is hidden for it.
async function shownDiffers(page, file, w, h) {
  await page.addStyleTag({ content: 'body > :not(#screen) { visibility: hidden !important; }' });
  const png = (await page.screenshot({ type: 'png' })).toString('base64');
  const want = fs.readFileSync(file).toString('base64');
  return page.evaluate(async (png, want, w, h) => {
    const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes(png)], { type: 'image/png' }));
    if (image.width !== w || image.height !== h) return 'a screenshot of ' + image.width + 'x' + image.height;
    const canvas = new OffscreenCanvas(w, h);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const got = context.getImageData(0, 0, w, h).data, expected = bytes(want);
    let count = 0, first = null;
    for (let i = 0; i < got.length; i += 4) {
      if (got[i] !== expected[i] || got[i + 1] !== expected[i + 1] || got[i + 2] !== expected[i + 2]) {
        if (!count++) first = [(i / 4) % w, Math.floor(i / 4 / w)];
      }
    }
    return count ? count + ' pixels differ, the first at ' + first : null;
  }, png, want, w, h);
}

// To the screen of 2 and back: each time the backing size follows at once (the canvas's box
// times the ratio), and on the screen of 2 the page shows the sim's title at twice the size,
// pixel for pixel; the title drawn again says nothing again.
async function scaleChanges(site, scratch) {
  const sharp = story(scratch, width * 2, height * 2).steps[0];
  const { browser, address, close } = await startBrowser(site, { defaultViewport: null, args: [screenInfo] });
  try {
    const page = (await browser.pages())[0] || await browser.newPage();
    await page.evaluateOnNewDocument(withholdResizes);
    const session = await page.createCDPSession();
    const { windowId } = await session.send('Browser.getWindowForTarget');
    const frame = await page.evaluate(() => [outerWidth - innerWidth, outerHeight - innerHeight]);
    await session.send('Browser.setWindowBounds', { windowId, bounds: { left: 100, top: 100,
      width: width + frame[0], height: height + frame[1] } });
    await page.goto(address);
    await until('the start screen', () => page.evaluate(() => kax.state === 'start'));
    await new Keys(session).line({ verb: 'press', code: 'Enter', key: 'Enter' });
    await until('the title', async () => (await page.evaluate(() => kax.screen())) === sharp.code);
    await until('the title waiting, drawn and said', () => page.evaluate(() => kax.waitsForKey()));
    await watchLive(page);
    for (const [from, to] of [[screens[0], screens[1]], [screens[1], screens[0]]]) {
      await moveWindow(session, page, from, to);
      let box = null;
      await until('a canvas of its box times ' + to.ratio, async () => {
        box = await canvasBox(page);
        return box.width === Math.round(box.css[2] * to.ratio) && box.height === Math.round(box.css[3] * to.ratio);
      }, 1000).catch((e) => { throw new Error(e.message + ': ' + JSON.stringify(box)); });
      if (to.ratio !== 2) continue;
      let differs = null;
      await until('the title sharp at 2', async () => !(differs = await shownDiffers(page, sharp.shots[0], width * 2, height * 2)), 3000)
        .catch(() => { throw new Error('the title at 2: ' + differs); });
    }
    assert.equal(await liveChanges(page), 0, 'the live region\'s changes as the title is drawn again at each scale');
  } finally {
    await close();
  }
}

// A second play, to its first answer line: a line typed on past its row's end says nothing; a
// line with two items, refused, says its message alone, neither the refused line nor the new
// prompt.
async function refusedLine(page, sender) {
  await page.click('#again');
  for (let turn = 0; turn < 4; turn++) {
    await until('a page waiting', () => page.evaluate(() => kax.waitsForKey()));
    await sender.line({ verb: 'press', code: 'ShiftLeft', key: 'Shift' });
  }
  const cursorRow = () => page.evaluate(() => new Int32Array(Module.HEAPU8.buffer, Module._kax_cursor(), 3)[0]);
  await until('the answer line', () => page.evaluate(() => kax.waitsForKey()));
  const first = await cursorRow();
  // Drawn, and so its question said: the mirror's row of the cursor holds the prompt alone (the
  // row the page before had there may hold anything else).
  await until('the answer line drawn', () => page.evaluate((r) => document.getElementById('rows').children[r - 1].textContent === '?', first));
  await page.evaluate(() => { window.liveChanges = 0; });
  for (let n = 0; n < 80; n++) await sender.line({ verb: 'press', code: 'KeyX', key: 'x' });
  await until('the line on the next row', async () => (await cursorRow()) === first + 1);
  for (const [code, key] of [['Comma', ','], ['KeyB', 'b'], ['Enter', 'Enter']]) await sender.line({ verb: 'press', code, key });
  await until('the line asked again', async () => (await cursorRow()) === first + 4);
  await until('the line asked again said', () => liveChanges(page));
  assert.deepEqual(await page.evaluate(() => [window.liveChanges, document.querySelector('[aria-live="polite"]').innerText]),
    [1, 'Redo from start'], 'the live region as a line is refused');
}

async function readInBrowser(scratch) {
  const { steps, keys } = story(scratch, width, height);
  const { browser, address, close } = await startBrowser(args.site);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width, height });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const session = await page.createCDPSession();
    await session.send('Accessibility.enable');
    await page.goto(address);
    await until('the start screen drawn', () => page.evaluate(() => kax.state === 'start' && kax.frames > 0));
    await watchLive(page);
    const sender = new Keys(session);
    await sender.line({ verb: 'press', code: 'Enter', key: 'Enter' });
    const words = await page.evaluate(() => kaxPage.words);
    assert.ok(words, 'the reader\'s words');
    // The canvas: an image, named for what it is.
    const tree = await axTree(session);
    assert.ok(tree.find((n) => n.role.value === 'image' && n.name && n.name.value === words.picture),
      'the canvas as an image named ' + JSON.stringify(words.picture));
    let before = { rows: [], cursorRow: 0 };
    for (let i = 0; i < steps.length - 1; i++) {
      const step = steps[i];
      const screen = screenOf(step.code);
      await until('the ' + step.name + ' screen', async () => (await page.evaluate(() => kax.screen())) === step.code);
      // Only what the screen shows, in its order: the tree follows the page's drawn frames.
      const shown = screen.rows.filter((t) => t);
      let rows = [];
      await until('the ' + step.name + ' rows in the accessibility tree', async () =>
        (rows = await treeRows(session, words.screenText)).join('\n') === shown.join('\n'), 2000)
        .catch(() => assert.deepEqual(rows, shown, 'the ' + step.name + ' rows in the tree'));
      const changes = await liveChanges(page);
      if (['title', 'briefing', 'weapons', 'problems', 'answer-opened'].includes(step.name)) {
        // A page's new rows, said once: those it adds to the one before, but the answer line's.
        const added = screen.rows.filter((t, r) => t && t !== before.rows[r] && r + 1 !== screen.cursorRow);
        assert.equal(changes, 1, 'the live region\'s changes for the ' + step.name);
        assert.deepEqual(await liveRegion(session), added, 'what the live region says of the ' + step.name);
      }
      if (step.name === 'answer-insert') {
        // Typed, edited and blinking for a while since: the line's own keys are not said again.
        const frames = await page.evaluate(() => kax.frames);
        await until('the cursor blinking', async () => (await page.evaluate(() => kax.frames)) >= frames + 4, 2000);
        assert.equal(await liveChanges(page), 0, 'the live region\'s changes while the answer line is typed');
      }
      await page.evaluate(() => { window.liveChanges = 0; });
      before = screen;
      // A key pressed while the jingle still sounds would end no wait.
      await until('the ' + step.name + ' waiting for a key', () => page.evaluate(() => kax.waitsForKey()));
      for (const k of keys[i]) await sender.line(k);
    }
    await until('the end', () => page.evaluate(() => kax.state === 'ended'));
    await refusedLine(page, sender);
    assert.deepEqual(errors, [], 'errors on the page');
    console.log('the page read every screen\'s rows, said each page once and stayed sharp at every scale');
    return 0;
  } finally {
    await close();
  }
}

runTest('kax-reader-', async (scratch) => {
  await scaleChanges(args.site, scratch);
  return readInBrowser(scratch);
});
