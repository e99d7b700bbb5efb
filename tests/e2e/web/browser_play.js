// What the page's end-to-end tests share: Debian's chromium started headless, the page served
// on loopback, real key events through the browser's input pipeline, and waits on conditions.
'use strict';
const fs = require('fs');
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
    const text = down && [...key].length === 1 && !(this.modifiers & 3) ? key : undefined;
    const upper = key.length === 1 ? key.toUpperCase().charCodeAt(0) : 0;
    await this.session.send('Input.dispatchKeyEvent', {
      type: down ? (text ? 'keyDown' : 'rawKeyDown') : 'keyUp',
      code, key, text, unmodifiedText: text, modifiers: this.modifiers,
      windowsVirtualKeyCode: /^(Key|Digit)/.test(code) ? upper : 0, autoRepeat: repeat,
    });
  }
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

// The site served, and chromium: { browser, address, close() }.
async function startBrowser(site) {
  const puppeteer = require('puppeteer-core');
  const server = await serveSite(site);
  const root = process.getuid && process.getuid() === 0;
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true,
    args: [...(root ? ['--no-sandbox'] : []), '--disable-gpu', '--autoplay-policy=no-user-gesture-required'],
  });
  return {
    browser, address: server.address,
    async close() { await browser.close(); server.close(); },
  };
}

module.exports = { Keys, until, serveSite, startBrowser };
