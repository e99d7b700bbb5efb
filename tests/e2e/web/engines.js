// The page in the other engines, played with real keys: an X server of the test's own (Xvfb on
// a display number it picks itself, the Swedish layout), keys sent by X keycode through xdotool
// (the physical key: the browser takes the event's code from the key's place and its key from
// the layout), a sound server of the test's own (PulseAudio with a null sink, so that the
// engine's audio runs), Debian's Firefox ESR through puppeteer-core over WebDriver BiDi, and
// WebKitGTK's MiniBrowser through WebKitWebDriver (W3C WebDriver over HTTP, on Node's fetch).
//
// startEngine gives { name, page, keys, errors(), focusElsewhere(), close() }: page.evaluate
// (function, ...args) and page.goto(address) as puppeteer's, keys.line({ verb, code, key }) as
// browser_play's Keys.
'use strict';
const fs = require('fs');
const net = require('net');
const path = require('path');
const { execFileSync, spawn } = require('child_process');
const { until } = require('./browser_play');

// The programs a test starts, each ended by its own id when the test ends, however it ends.
class Programs {
  constructor() {
    this.running = new Set();
    this.onExit = () => { for (const child of this.running) child.kill('SIGKILL'); };
    process.on('exit', this.onExit);
  }
  start(file, args, options = {}) {
    const child = spawn(file, args, { stdio: 'ignore', ...options });
    this.running.add(child);
    child.on('exit', () => this.running.delete(child));
    child.on('error', () => this.running.delete(child));
    return child;
  }
  // Each ended, the last started first (a browser before the servers it uses).
  async close() {
    for (const child of [...this.running].reverse()) {
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await Promise.race([exited, new Promise((r) => setTimeout(r, 3000))]);
      if (this.running.has(child)) child.kill('SIGKILL');
    }
    process.off('exit', this.onExit);
  }
}

function run(file, args, env = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(file, args, { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env } });
    let out = '', err = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { err += d; });
    child.on('error', reject);
    child.on('exit', (status) => status === 0 ? resolve(out) : reject(new Error(file + ' ' + args.join(' ') + ': ' + err.trim())));
  });
}

// The left Shift as on keyboards whose modifier keys repeat: X repeats no key that sets a
// modifier, so this keymap's left Shift keeps its Shift_L and sets nothing in X (a browser
// counts Shift from the key's own events).
const repeatingShift = (keymap) => keymap.replace(/key <LFSH> \{[^}]*\};/,
  'key <LFSH> { symbols[Group1]= [ Shift_L ], actions[Group1]= [ NoAction() ] };');

// Xvfb on a display of its own: its number as it writes it on a descriptor of ours. Without
// -noreset the server would go back to its default layout each time its last client left.
// No key repeats unless a script has it repeat, and then at X's own pace: after half a
// second held, twice a second.
async function startX(programs, folder) {
  const child = programs.start('Xvfb', ['-displayfd', '3', '-noreset', '-screen', '0', '1024x768x24',
    '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    child.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.trim());
    });
    child.on('exit', () => reject(new Error('Xvfb ended before it had a display')));
    child.on('error', (e) => reject(new Error('Xvfb: ' + e.message)));
  });
  const display = ':' + number;
  await run('setxkbmap', ['-display', display, 'se']);
  const noKeyRepeats = [];
  for (let k = 8; k < 256; k++) noKeyRepeats.push('-r', String(k));
  await run('xset', ['-display', display, 'r', 'on', ...noKeyRepeats, 'r', 'rate', '500', '2']);
  const swedish = await run('xkbcomp', ['-w', '0', '-xkb', display, '-']);
  const keymapFile = path.join(folder, 'keymap.xkb');
  return {
    display,
    xdotool: (...args) => run('xdotool', args, { DISPLAY: display }),
    xset: (...args) => run('xset', ['-display', display, ...args]),
    // The Swedish keymap, with the left Shift repeating where asked.
    async keymap(shiftRepeats) {
      fs.writeFileSync(keymapFile, shiftRepeats ? repeatingShift(swedish) : swedish);
      await run('xkbcomp', ['-w', '0', keymapFile, display]);
    },
    // The visible windows of an X class.
    async windows(windowClass) {
      const out = await run('xdotool', ['search', '--onlyvisible', '--class', windowClass], { DISPLAY: display })
        .catch(() => '');  // none yet
      return out.split('\n').filter((w) => w);
    },
    // A click at a window's middle, as a player gives it the focus. The motion and the click
    // reach the server in order; a --sync wait would last while the pointer is already there.
    async click(window) {
      const geometry = await run('xdotool', ['getwindowgeometry', '--shell', window], { DISPLAY: display });
      const size = Object.fromEntries(geometry.trim().split('\n').map((l) => l.split('=')));
      await run('xdotool', ['mousemove', '--window', window, String(Math.floor(size.WIDTH / 2)),
        String(Math.floor(size.HEIGHT / 2)), 'click', '1'], { DISPLAY: display });
    },
  };
}

// The X keycodes (evdev's) of the keys by their KeyboardEvent code: the key in that place.
const keycodes = (() => {
  const codes = {
    Escape: 9, Minus: 20, Equal: 21, Backspace: 22, Tab: 23, BracketLeft: 34, BracketRight: 35,
    Enter: 36, ControlLeft: 37, Semicolon: 47, Quote: 48, Backquote: 49, ShiftLeft: 50,
    Backslash: 51, Comma: 59, Period: 60, Slash: 61, ShiftRight: 62, AltLeft: 64, Space: 65,
    CapsLock: 66, NumLock: 77, ScrollLock: 78, IntlBackslash: 94, F11: 95, F12: 96,
    ControlRight: 105, PrintScreen: 107, AltRight: 108, Home: 110, ArrowUp: 111, PageUp: 112,
    ArrowLeft: 113, ArrowRight: 114, End: 115, ArrowDown: 116, PageDown: 117, Insert: 118,
    Delete: 119, Pause: 127, MetaLeft: 133, MetaRight: 134, ContextMenu: 135,
  };
  const row = (letters, first) => [...letters].forEach((l, i) => { codes['Key' + l] = first + i; });
  row('QWERTYUIOP', 24);
  row('ASDFGHJKL', 38);
  row('ZXCVBNM', 52);
  [...'1234567890'].forEach((d, i) => { codes['Digit' + d] = 10 + i; });
  for (let f = 1; f <= 10; f++) codes['F' + f] = 66 + f;
  return codes;
})();

// A key script's lines as X key events, through xdotool (to the window that has the focus).
// X has no repeat to send: a key the script repeats is pressed with X's repeat on, and each
// repeat line waits until the page has had one more of the key's repeats.
class XKeys {
  constructor(x, page) {
    this.x = x;
    this.page = page;
    this.ahead = [];
    this.repeats = {};  // of each key, as the page has had them
    this.repeating = new Set();  // the keycodes X repeats now
  }
  // The script's lines to come (its steps' lines), for each press to know whether the key is
  // to repeat until its release.
  async plan(steps) {
    this.ahead = steps.flat().filter((k) => k.verb !== 'blur');
    const repeated = new Set(this.ahead.filter((k) => k.verb === 'repeat').map((k) => k.code));
    for (const code of repeated) {
      if (/^(Control|Alt|Meta|ShiftRight)/.test(code)) throw new Error('X repeats no ' + code + ' here');
    }
    await this.x.keymap(repeated.has('ShiftLeft'));
    await this.page.evaluate(() => {
      if (window.kaxRepeats) return;
      window.kaxRepeats = {};
      window.addEventListener('keydown', (e) => {
        if (e.repeat) kaxRepeats[e.code] = (kaxRepeats[e.code] || 0) + 1;
      }, true);
    });
  }
  async line(k) {
    const keycode = keycodes[k.code];
    if (keycode === undefined) throw new Error('no X keycode for the key ' + k.code);
    const next = this.ahead[0];
    const planned = next && next.verb === k.verb && next.code === k.code;
    if (planned) this.ahead.shift();
    if (k.verb === 'repeat') {
      if (!planned) throw new Error('a repeat of ' + k.code + ' that was not planned');
      const n = (this.repeats[k.code] = (this.repeats[k.code] || 0) + 1);
      await until('repeat ' + n + ' of ' + k.code, () => this.page.evaluate((code) => kaxRepeats[code] || 0, k.code)
        .then((seen) => seen >= n), 3000);
      return;
    }
    if (k.verb !== 'up') {
      // Held (a down the script has planned) and repeated before its next press or release.
      const after = this.ahead.findIndex((a) => a.code === k.code && a.verb !== 'repeat');
      const repeats = planned && k.verb === 'down' &&
        this.ahead.slice(0, after < 0 ? undefined : after).some((a) => a.code === k.code);
      if (repeats !== this.repeating.has(keycode)) {
        await this.x.xset(repeats ? 'r' : '-r', String(keycode));
        if (repeats) this.repeating.add(keycode); else this.repeating.delete(keycode);
      }
      await this.x.xdotool('keydown', String(keycode));
    }
    if (k.verb !== 'down') await this.x.xdotool('keyup', String(keycode));
  }
}

// PulseAudio of the test's own, in a folder of its own, with nothing but a null sink at the
// page's rate and a socket: the environment that sends an engine's sound there.
async function startSound(programs, folder) {
  const socket = path.join(folder, 'native');
  const child = programs.start('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '-L', 'module-null-sink sink_name=kax rate=48000 channels=1',
    '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`],
  { env: { PATH: process.env.PATH, HOME: folder, XDG_RUNTIME_DIR: folder } });
  let ended = null;
  child.on('error', (e) => { ended = e.message; });
  child.on('exit', (status) => { ended = 'it ended with status ' + status; });
  // The sink is loaded before the socket is made.
  await until('the sound server', () => {
    if (ended) throw new Error('pulseaudio: ' + ended);
    return fs.existsSync(socket);
  }, 10000);
  return { PULSE_SERVER: 'unix:' + socket };
}

// Firefox ESR, not headless (its keys come from X), on the display and the sound server.
async function startFirefox(programs, display, sound) {
  const puppeteer = require('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: false,
    env: { ...process.env, DISPLAY: display, ...sound },
  });
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return {
    name: 'Firefox ESR', windowClass: 'firefox', page,
    errors: async () => errors,
    async openWindow() {
      const other = await browser.newPage({ type: 'window' });
      return () => other.close();
    },
    close: () => browser.close(),
  };
}

// A free port on loopback, for a server that must be told one.
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

// A W3C WebDriver server's commands; a command's error is thrown with its message.
function webDriver(base) {
  return async (method, where, body) => {
    const response = await fetch(base + where, {
      method, headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) throw new Error(where + ': ' + (value && value.message ? value.message : JSON.stringify(value)));
    return value;
  };
}

// Where Debian's WebKitGTK keeps its MiniBrowser.
function miniBrowser() {
  const files = execFileSync('dpkg', ['-L', 'libwebkit2gtk-4.1-0'], { encoding: 'utf8' }).split('\n');
  const file = files.find((f) => f.endsWith('/MiniBrowser'));
  if (!file) throw new Error('libwebkit2gtk-4.1-0 has no MiniBrowser');
  return file;
}

// MiniBrowser driven by WebKitWebDriver, on the display and the sound server. A script runs as
// Execute Async Script, its value or its error handed back once its promise settles; page
// errors are gathered by the page's own listeners from its load.
async function startWebKit(programs, display, sound) {
  const port = await freePort();
  programs.start('WebKitWebDriver', ['--port=' + port], { env: { ...process.env, DISPLAY: display, ...sound } });
  const base = 'http://127.0.0.1:' + port;
  await until('WebKitWebDriver', () => fetch(base + '/status').then((r) => r.ok, () => false), 10000);
  const command = webDriver(base);
  const { sessionId } = await command('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] } } },
  });
  const session = (method, where, body) => command(method, `/session/${sessionId}${where}`, body);
  const page = {
    async evaluate(fn, ...args) {
      const script = `const done = arguments[arguments.length - 1];
        const args = Array.prototype.slice.call(arguments, 0, -1);
        Promise.resolve().then(() => (${fn}).apply(null, args)).then(
          (value) => done({ value: value === undefined ? null : value }),
          (e) => done({ error: String((e && e.stack) || e) }));`;
      const result = await session('POST', '/execute/async', { script, args });
      if (result.error) throw new Error(result.error);
      return result.value;
    },
    async goto(address) {
      await session('POST', '/url', { url: address });
      await page.evaluate(() => {
        window.kaxErrors = [];
        window.addEventListener('error', (e) => kaxErrors.push(e.message));
        window.addEventListener('unhandledrejection', (e) => kaxErrors.push(String(e.reason)));
      });
    },
  };
  const close = () => session('DELETE', '');
  try {
    await session('POST', '/window/rect', { width: 800, height: 600 });
    const main = await session('GET', '/window');
    return {
      name: 'WebKitGTK', windowClass: 'MiniBrowser', page,
      errors: () => page.evaluate(() => window.kaxErrors),
      async openWindow() {
        const { handle } = await session('POST', '/window/new', { type: 'window' });
        return async () => {
          await session('POST', '/window', { handle });
          await session('DELETE', '/window');
          await session('POST', '/window', { handle: main });
        };
      },
      close,
    };
  } catch (e) {
    await close().catch(() => {});
    throw e;
  }
}

// An engine by its name (firefox, webkit), on its own X server and sound server, which end
// with it, its window given the focus while it shows a blank page.
async function startEngine(which, folder) {
  const start = { firefox: startFirefox, webkit: startWebKit }[which];
  if (!start) throw new Error('no engine ' + which + ': firefox or webkit');
  const programs = new Programs();
  let engine = null;
  const close = async () => {
    try { if (engine) await engine.close(); } finally { await programs.close(); }
  };
  try {
    const x = await startX(programs, folder);
    engine = await start(programs, x.display, await startSound(programs, folder));
    const { page, windowClass } = engine;
    const hasFocus = (yes, what) => until(what, () => page.evaluate(() => document.hasFocus()).then((f) => f === yes), 5000);
    const main = await until('a window of ' + windowClass, () => x.windows(windowClass).then((w) => w[0]), 10000);
    await x.click(main);
    await hasFocus(true, 'the focus in the page');
    return {
      ...engine,
      keys: new XKeys(x, page),
      // The focus taken from the page as a player takes it: another window of the browser
      // opened and clicked. Gives what closes it and clicks the page's window again.
      async focusElsewhere() {
        const before = await x.windows(windowClass);
        const closeOther = await engine.openWindow();
        const other = await until('another window', () => x.windows(windowClass)
          .then((now) => now.find((w) => !before.includes(w))), 5000);
        await x.click(other);
        await hasFocus(false, 'the page without the focus');
        return async () => {
          await closeOther();
          await x.click(main);
          await hasFocus(true, 'the focus back in the page');
        };
      },
      close,
    };
  } catch (e) {
    await close();
    throw e;
  }
}

module.exports = { startEngine };
