// What the page's end-to-end tests share: Debian's chromium started headless, the page served
// on loopback, real key events through the browser's input pipeline, and waits on conditions.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('../../../scripts/serve-web');

// Real key events with the code and key a Swedish keyboard gives (puppeteer's own keyboard
// knows only a US one); the modifiers as the keys pressed so far leave them.
class Keys {
  constructor(session) { this.session = session; this.modifiers = 0; }
  static bit(code) {
    if (code.startsWith('Alt')) return 1;
    if (code.startsWith('Control')) return 2;
    if (code.startsWith('Shift')) return 8;
    return 0;
  }
  async send(down, code, key, repeat = false) {
    const bit = Keys.bit(code);
    if (down) this.modifiers |= bit; else this.modifiers &= ~bit;
    // Enter types a carriage return, as a keyboard's does: a focused button takes it.
    const typed = key === 'Enter' ? '\r' : key;
    const text = down && [...typed].length === 1 && !(this.modifiers & 3) ? typed : undefined;
    const upper = key.length === 1 ? key.toUpperCase().charCodeAt(0) : 0;
    await this.session.send('Input.dispatchKeyEvent', {
      type: down ? (text ? 'keyDown' : 'rawKeyDown') : 'keyUp',
      code, key, text, unmodifiedText: text, modifiers: this.modifiers,
      windowsVirtualKeyCode: /^(Key|Digit)/.test(code) ? upper : Keys.virtualKeyCodes[code] || 0, autoRepeat: repeat,
    });
  }
  // The Windows virtual key codes of the keys a page's buttons answer to.
  static virtualKeyCodes = { Enter: 13, NumpadEnter: 13, Space: 32 };
  // A line of a key script: press (down and up), down, up, or repeat (the held key's auto-repeat).
  async line({ verb, code, key }) {
    if (verb === 'repeat') return this.send(true, code, key, true);
    if (verb !== 'up') await this.send(true, code, key);
    if (verb !== 'down') await this.send(false, code, key);
  }
}

async function until(what, test, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await test();
    if (got) return got;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// The site served on a port of its own: { address, close() }. With no page built there, there
// is nothing to test, and that is a failure.
async function serveSite(site) {
  if (!fs.existsSync(path.join(site || '', 'kax-core.wasm'))) {
    throw new Error('no page in ' + site + ' to test: make web builds it');
  }
  const server = await new Promise((resolve) => serve(site, 0, (s, address) => resolve({ s, address })));
  return { address: server.address, close: () => server.s.close() };
}

// The site served, and chromium: { browser, address, close() }, launched with the options
// given beside the usual ones (their args added to the usual args).
async function startBrowser(site, options = {}) {
  const puppeteer = require('puppeteer-core');
  const server = await serveSite(site);
  const root = process.getuid && process.getuid() === 0;
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, ...options,
    args: [...(root ? ['--no-sandbox'] : []), '--disable-gpu', '--autoplay-policy=no-user-gesture-required',
      ...(options.args || [])],
  });
  return {
    browser, address: server.address,
    async close() { await browser.close(); server.close(); },
  };
}

// A test's body, called with a scratch folder of its own (named from `prefix`) that goes at
// the end; the process ends with the status the body returns (0 for none), or with 1 and
// what went wrong, after `what` where it names the test's part (an engine).
function runTest(prefix, body, what = '') {
  (async () => {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
    try {
      return (await body(scratch)) || 0;
    } finally {
      fs.rmSync(scratch, { recursive: true, force: true });
    }
  })().then((status) => process.exit(status), (error) => {
    console.error((what ? what + ': ' : '') + (error.stack || error.message));
    process.exit(1);
  });
}

// A test's cases, one after the other in one chromium on the site: each is called with
// (browser, address, scratch) and reported ok or FAILED with what went wrong, and the others
// run all the same. The process ends with status 1 when any case failed.
function runCases(site, prefix, cases) {
  runTest(prefix, async (scratch) => {
    let failed = 0;
    const { browser, address, close } = await startBrowser(site);
    try {
      for (const [name, test] of Object.entries(cases)) {
        try {
          await test(browser, address, scratch);
          console.log('ok: ' + name);
        } catch (error) {
          failed++;
          console.error('FAILED: ' + name + ': ' + (error.stack || error.message));
        }
      }
    } finally {
      await close();
    }
    return failed ? 1 : 0;
  });
}

module.exports = { Keys, until, serveSite, startBrowser, runTest, runCases };
