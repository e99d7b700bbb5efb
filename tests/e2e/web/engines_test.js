// The whole game in another engine than chromium (Firefox ESR, WebKitGTK), played with real
// key events from an X server's Swedish keyboard: each step's screen and, at the steps marked
// shot, its canvas pixel for pixel as the sim's (web_reference, at the canvas's size in that
// engine), the jingle sample for sample as the native kax sounds it, the exit status, the last
// screen staying; then a second play without a reload (break.keys): pages turned by a held
// Shift's repeats, held keys let go when the page loses the focus to another window, a break
// by Ctrl+Pause and its bell. No errors on the page. Every failure names the engine.
//
// node engines_test.js --engine firefox|webkit --site DIR --reference WEB_REFERENCE --scripts DIR --kax KAX
'use strict';
const assert = require('assert/strict');
const { until, serveSite, runTest } = require('./browser_play');
const { startEngine } = require('./engines');
const sim = require('./sim_compare');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];

async function playIn(engine, address, scratch) {
  const { page, keys } = engine;
  await page.goto(address);
  await until('the start screen', () => page.evaluate(() => kax.state === 'start'));
  await page.evaluate(() => { window.notReloaded = true; });
  const size = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return { width: c.width, height: c.height };
  });
  const tools = { webReference: args.reference, scripts: args.scripts };
  const game = sim.reference(tools, 'story.keys', scratch, size);
  const breaking = sim.reference(tools, 'break.keys', scratch, size);
  await sim.givePictures(page, game);
  const native = await sim.nativeJingle(args.kax, scratch);
  await sim.recordAudio(page, native.length);

  await keys.plan(game.keys);
  await keys.line({ verb: 'press', code: 'Enter', key: 'Enter' });  // the start screen's key
  await sim.play(page, keys, game, {
    title: async () => sim.assertSameSamples(await sim.heard(page, 0, 'the jingle'), native, 'the jingle'),
  });

  // Again, without a reload: the ending bar's button, which has the focus, pressed with a fresh
  // Enter (Space is a page key there, and starts nothing). Then pages turned by a held Shift's
  // repeats, and a break at the first answer line after the page lost the focus while keys
  // were held.
  await keys.line({ verb: 'press', code: 'Space', key: ' ' });
  await keys.line({ verb: 'press', code: 'Enter', key: 'Enter' });
  await until('a second play', () => page.evaluate(() => kax.plays === 2));
  assert.equal(await page.evaluate(() => window.notReloaded), true, 'a second play in the same page');
  await keys.plan(breaking.keys);
  await sim.play(page, keys, breaking, {
    title: async () => sim.assertSameSamples(await sim.heard(page, 1, 'the jingle'), native, 'the second jingle'),
    blur: () => sim.heldKeysLetGo(page, () => engine.focusElsewhere()),
    'break-report': () => sim.breakReported(page, breaking, 2),
  });
  assert.deepEqual(await engine.errors(), [], 'errors on the page');
}

runTest('kax-engine-', async (scratch) => {
  const server = await serveSite(args.site);
  let engine = null;
  try {
    engine = await startEngine(args.engine, scratch);
    await playIn(engine, server.address, scratch);
    console.log(`${engine.name} played the whole game, the break and its sound as the sim did`);
  } finally {
    if (engine) await engine.close();
    server.close();
  }
}, args.engine);
