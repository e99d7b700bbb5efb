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
const { Keys, until, startBrowser, runTest } = require('./browser_play');
const sim = require('./sim_compare');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
const width = 800, height = 600;  // the viewport: the canvas is its whole 4:3
const cursorPhase = (8 / 70) * 1000, characterPhase = (16 / 70) * 1000;  // ms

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

async function playInBrowser(scratch) {
  const tools = { webReference: args.reference, scripts: args.scripts };
  const game = sim.reference(tools, 'story.keys', scratch, { width, height });
  const breaking = sim.reference(tools, 'break.keys', scratch, { width, height });
  const native = await sim.nativeJingle(args.kax, scratch);
  const { browser, address, close } = await startBrowser(args.site);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width, height });
    const errors = [];
    page.on('pageerror', (e) => { errors.push(e.message); console.error('page error: ' + e.message); });
    await page.goto(address);
    await until('the start screen', () => page.evaluate(() => kax.state === 'start'));
    await page.evaluate(() => { window.notReloaded = true; });
    await sim.givePictures(page, game);
    await sim.givePictures(page, breaking);
    // The start screen's "Press a key" line blinks at the characters' rate.
    assertPeriod(await changesAt(page, 0, 300, width, 1600), characterPhase, 'blinking characters');

    const keys = new Keys(await page.createCDPSession());
    await sim.recordAudio(page, native.length);
    await keys.line({ verb: 'press', code: 'Enter', key: 'Enter' });  // the start screen's key
    await sim.play(page, keys, game, {
      title: async () => {
        // The jingle played out before the title's key; nothing drawn while the title waits.
        sim.assertSameSamples(await sim.heard(page, 0, 'the jingle'), native, 'the jingle');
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
    await sim.play(page, keys, breaking, {
      title: async () => sim.assertSameSamples(await sim.heard(page, 1, 'the jingle'), native, 'the second jingle'),
      blur: () => sim.heldKeysLetGo(page, async () => {
        const other = await browser.newPage();
        await other.bringToFront();
        await until('the page hidden', () => page.evaluate(() => document.hidden || !document.hasFocus()));
        return async () => {
          await page.bringToFront();
          await other.close();
        };
      }),
      'break-report': () => sim.breakReported(page, breaking, 2),
    });
    assert.deepEqual(errors, [], 'errors on the page');
    console.log('the page played the whole game, the break and its sound as the sim did');
    return 0;
  } finally {
    await close();
  }
}

runTest('kax-web-', playInBrowser);
