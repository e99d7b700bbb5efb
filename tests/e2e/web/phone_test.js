// The page on a phone, in Debian's chromium emulating one (touch, no keyboard): taps turn the
// pages, the answer line's own element takes the phone's keyboard (its text as CDP's
// Input.insertText, an Android key with no code, an input method's composition), the key bar
// sends the keys a phone lacks, a paste types its text; the screens are the sim's for the
// same keys (phone.keys). Then a paste past the line's limit (its start kept, one bell), and
// the key bar kept off a page with no touch.
//
// node phone_test.js --site DIR --reference WEB_REFERENCE --scripts DIR
'use strict';
const assert = require('assert/strict');
const puppeteer = require('puppeteer-core');
const { until, startBrowser, runTest } = require('./browser_play');
const sim = require('./sim_compare');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];

// The sim's screen at each step of the script: { name: code }.
function reference(script, scratch) {
  const { steps } = sim.reference({ webReference: args.reference, scripts: args.scripts }, script, scratch,
    { width: 393, height: 295 });
  return Object.fromEntries(steps.map((step) => [step.name, step.code]));
}

const screen = (page) => page.evaluate(() => kax.screen());
const shows = (page, code, what) => until(what, async () => (await screen(page)) === code, 5000);

// The page as the player sees it: where the picture, the key bar and the answer element are.
const layout = (page) => page.evaluate(() => {
  const box = (id) => {
    const e = document.getElementById(id);
    const r = e.getBoundingClientRect();
    // In the layout viewport's coordinates, as the visual viewport's offsets are.
    return { shown: getComputedStyle(e).display !== 'none', left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  };
  const answer = document.getElementById('answer');
  return {
    canvas: box('screen'), keys: box('keys'),
    view: { left: visualViewport.offsetLeft, top: visualViewport.offsetTop, width: visualViewport.width, height: visualViewport.height, scale: visualViewport.scale },
    focused: document.activeElement === answer, value: answer.value, caret: answer.selectionStart,
  };
});

async function tap(page, selector) {
  const r = await page.$eval(selector, (e) => { const b = e.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; });
  await page.touchscreen.tap(r[0], r[1]);
}

// A key as an Android keyboard sends it: keydown with no code or key, then its text.
async function androidKey(session, text) {
  await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Unidentified', code: '', windowsVirtualKeyCode: 229 });
  await session.send('Input.insertText', { text });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Unidentified', code: '', windowsVirtualKeyCode: 229 });
}

// Enter on a phone's keyboard: a key with no code, whose line break the element gets.
async function androidEnter(session) {
  await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Enter', code: '', text: '\r', windowsVirtualKeyCode: 13 });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: '', windowsVirtualKeyCode: 13 });
}

// A paste of text from the clipboard, with the keys a desktop pastes with.
async function paste(page, session, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Control', code: 'ControlLeft', modifiers: 2, windowsVirtualKeyCode: 17 });
  await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'v', code: 'KeyV', modifiers: 2, windowsVirtualKeyCode: 86, commands: ['paste'] });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'v', code: 'KeyV', modifiers: 2, windowsVirtualKeyCode: 86 });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Control', code: 'ControlLeft', windowsVirtualKeyCode: 17 });
}

// Each page's screen, once the game waits on it for a key (the title's after its jingle).
async function tapThrough(page, screens, names) {
  for (const name of names) {
    await shows(page, screens[name], 'the ' + name + ' screen');
    await until('the ' + name + '\'s wait', () => page.evaluate(() => kax.waitsForKey()), 10000);
    await tap(page, '#screen');
  }
}

async function phonePlay(browser, address, screens) {
  const page = await browser.newPage();
  await page.emulate(puppeteer.KnownDevices['Pixel 5']);
  await browser.defaultBrowserContext().overridePermissions(address, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(address);
  await until('the start screen', () => page.evaluate(() => kax.state === 'start'));
  const session = await page.createCDPSession();
  // The bells the page sounds: tones of their lead alone.
  await page.evaluate(() => {
    window.bells = 0;
    const sound = kaxPage.sound;
    kaxPage.sound = (...a) => { if (a[5] === 0) window.bells++; return sound(...a); };
  });
  // Which keydowns the page kept from the browser: those it typed itself.
  await page.evaluate(() => {
    window.keptKeys = [];
    window.addEventListener('keydown', (e) => keptKeys.push([e.key, e.code, e.defaultPrevented]));
  });

  // The key bar below the picture, both in view.
  let seen = await layout(page);
  assert.ok(seen.keys.shown, 'the key bar is shown on a phone');
  assert.ok(seen.keys.top >= seen.canvas.bottom - 0.5, 'the key bar is below the picture');
  assert.ok(seen.keys.bottom <= seen.view.height + 0.5 && seen.canvas.top >= 0, 'both in view');

  // A view smaller than the page (here a pinch's zoom, as a phone's keyboard makes it): the
  // picture and the bar move into it.
  await session.send('Input.synthesizePinchGesture', { x: 200, y: 300, scaleFactor: 2, relativeSpeed: 2000 });
  await until('the picture in the zoomed view', async () => {
    const s = await layout(page);
    return s.view.scale > 1.5 && s.canvas.left >= s.view.left - 0.5 && s.canvas.right <= s.view.left + s.view.width + 0.5 &&
      s.keys.bottom <= s.view.top + s.view.height + 0.5 && s.canvas.top >= s.view.top - 0.5 && s.keys.top >= s.canvas.bottom - 0.5;
  });
  // Sharp there too: a backing pixel for each of the screen's pixels the zoomed picture covers.
  await until('the picture drawn at the zoom\'s scale', () => page.evaluate(() => {
    const c = document.getElementById('screen');
    return c.width === Math.round(c.getBoundingClientRect().width * devicePixelRatio * visualViewport.scale);
  }));
  await session.send('Emulation.setPageScaleFactor', { pageScaleFactor: 1 });
  await until('the view whole again', async () => (await layout(page)).view.scale === 1);

  await tap(page, '#screen');  // starts the game
  await tapThrough(page, screens, ['title', 'briefing', 'weapons', 'problems']);
  await shows(page, screens['answer-opened'], 'the first answer line');
  await until('the answer element focused', async () => (await layout(page)).focused);
  await tap(page, '#screen');  // a tap at the answer line types nothing
  await session.send('Input.insertText', { text: 'kul' });
  await androidKey(session, 'a');
  await shows(page, screens['answer-typed'], 'the typed answer');
  seen = await until('the element following the line', async () => {
    const s = await layout(page);
    return s.value === 'kula' && s.caret === 4 && s;
  });
  for (const key of ['home', 'delete']) await tap(page, `#keys [data-key="${key}"]`);
  await shows(page, screens['answer-edited'], 'the answer edited with the key bar');
  seen = await until('the element at the line\'s start', async () => {
    const s = await layout(page);
    return s.value === 'ula' && s.caret === 0 && s;
  });
  assert.ok(seen.focused, 'the key bar leaves the focus with the answer element');
  await androidEnter(session);

  await shows(page, screens['answer-two'], 'the second answer line');
  await session.send('Input.imeSetComposition', { text: 'e', selectionStart: 1, selectionEnd: 1 });
  await session.send('Input.imeSetComposition', { text: '\u00e9', selectionStart: 1, selectionEnd: 1 });
  await session.send('Input.insertText', { text: '\u00e9' });
  await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: '\u00f6', code: '', text: '\u00f6' });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: '\u00f6', code: '' });
  await until('the composed and the code-less letters', async () => (await layout(page)).value === '\u00e9\u00f6');
  await androidEnter(session);

  await tapThrough(page, screens, ['answer-shown']);
  await shows(page, screens['answer-three'], 'the third answer line');
  await paste(page, session, 'ol\r\n');
  await tapThrough(page, screens, ['game-over']);
  await until('the end', () => page.evaluate(() => kax.state === 'ended'));
  assert.equal(await screen(page), screens.end, 'the last screen');
  assert.equal(await page.evaluate(() => window.bells), 0, 'bells');
  assert.deepEqual(await page.evaluate(() => keptKeys.filter(([key]) => key !== 'Control')), [
    ['Unidentified', '', false], ['Enter', '', false], ['\u00f6', '', true], ['Enter', '', false], ['v', 'KeyV', false],
  ], 'the keydowns the page typed itself, and those whose text came in input events');
  assert.ok(!(await layout(page)).keys.shown, 'no key bar over the ending\'s');

  // Again: a paste of megabytes at the first answer line keeps the line's 255 bytes, and the
  // page goes on as ever.
  await tap(page, '#again');
  await until('a second play', () => page.evaluate(() => kax.plays === 2));
  await tapThrough(page, screens, ['title', 'briefing', 'weapons', 'problems']);
  await shows(page, screens['answer-opened'], 'the first answer line again');
  const text = Array.from({ length: 2000000 }, (_, i) => String.fromCharCode(97 + (i % 26))).join('');
  await paste(page, session, text);
  const typed = await until('the pasted line', () => page.evaluate(() => {
    const rows = Module.UTF8ToString(Module._kax_screen_text()).split('\n');
    const first = rows.findIndex((r) => r.startsWith('? '));
    return first >= 0 && rows[first].length === 80 && [rows[first].slice(2), ...rows.slice(first + 1, first + 4)].join('');
  }));
  assert.equal(typed, text.slice(0, 255), 'the paste\'s first 255 bytes');
  assert.equal(await page.evaluate(() => window.bells), 1, 'one bell for the paste');
  const memory = await page.evaluate(() => Module.HEAPU8.length);
  assert.ok(memory < 64 << 20, 'the program\'s memory after the paste: ' + (memory >> 20) + ' MB');
  assert.deepEqual(errors, [], 'errors on the page');
  await page.close();
}

// Without touch, no key bar: the picture fills the window.
async function desktopPage(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(address);
  await until('the start screen', () => page.evaluate(() => kax.state === 'start'));
  const seen = await layout(page);
  assert.ok(!seen.keys.shown, 'no key bar without touch');
  assert.deepEqual([seen.canvas.top, seen.canvas.bottom], [0, 600], 'the picture fills the window');
  await page.close();
}

runTest('kax-phone-', async (scratch) => {
  const { browser, address, close } = await startBrowser(args.site);
  try {
    const screens = reference('phone.keys', scratch);
    await desktopPage(browser, address);
    await phonePlay(browser, address, screens);
    console.log('the page played the game on a phone as the sim did');
  } finally {
    await close();
  }
});
