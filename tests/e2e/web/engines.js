// The page in the other engines, played with real keys: an X server of the test's own (Xvfb on
// a display number it picks itself, the Swedish layout), keys sent by X keycode through xdotool
// (the physical key: the browser takes the event's code from the key's place and its key from
// the layout), a sound server of the test's own (PulseAudio with a null sink, so that the
// engine's audio runs), Debian's Firefox ESR through puppeteer-core over WebDriver BiDi, and
// WebKitGTK's MiniBrowser through WebKitWebDriver (W3C WebDriver over HTTP, on Node's fetch).
//
// Each engine gives { name, page, keys, errors(), close() }: page.evaluate(function, ...args)
// as puppeteer's, page.goto(address), keys.line({ verb, code, key }) as browser_play's Keys.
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

// Xvfb on a display of its own: its number as it writes it on a descriptor of ours. Without
// -noreset the server would go back to its default layout each time its last client left.
async function startX(programs) {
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
  const run = (file, ...args) => execFileSync(file, ['-display', display, ...args], { stdio: 'ignore' });
  run('setxkbmap', 'se');
  run('xset', 'r', 'off');  // a key repeats only where a script says so
  return display;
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

// A key script's lines as X key events, through xdotool on the display (to the window that
// has the focus). A repeat has no X event of its own to send.
class XKeys {
  constructor(display) { this.display = display; }
  async line({ verb, code }) {
    const keycode = keycodes[code];
    if (keycode === undefined) throw new Error('no X keycode for the key ' + code);
    if (verb === 'repeat') throw new Error('X sends no auto-repeat of ' + code + ' on its own');
    const actions = [];
    if (verb !== 'up') actions.push('keydown', String(keycode));
    if (verb !== 'down') actions.push('keyup', String(keycode));
    await xdotool(this.display, actions);
  }
}

function xdotool(display, args) {
  return new Promise((resolve, reject) => {
    const child = spawn('xdotool', args, { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, DISPLAY: display } });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { out += d; });
    child.on('error', reject);
    child.on('exit', (status) => status === 0 ? resolve(out) : reject(new Error('xdotool ' + args.join(' ') + ': ' + out.trim())));
  });
}

// The keyboard focus given to the engine's visible window (of the X class given), by a click
// at its middle, as a player gives it: while it shows a blank page, where a click does nothing.
async function clickWindow(display, windowClass, page) {
  const found = await until('a window of ' + windowClass, () => xdotool(display,
    ['search', '--onlyvisible', '--class', windowClass]).then((out) => out.trim().split('\n')[0], () => null), 10000);
  const geometry = await xdotool(display, ['getwindowgeometry', '--shell', found]);
  const size = Object.fromEntries(geometry.trim().split('\n').map((l) => l.split('=')));
  await xdotool(display, ['mousemove', '--window', found, '--sync', String(Math.floor(size.WIDTH / 2)),
    String(Math.floor(size.HEIGHT / 2)), 'click', '1']);
  await until('the focus in the page', () => page.evaluate(() => document.hasFocus()), 5000);
}

// PulseAudio of the test's own, in a folder of its own, with nothing but a null sink at the
// page's rate and a socket: the environment that sends an engine's sound there.
async function startSound(programs, folder) {
  const socket = path.join(folder, 'native');
  programs.start('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '-L', 'module-null-sink sink_name=kax rate=48000 channels=1',
    '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`],
  { env: { PATH: process.env.PATH, HOME: folder, XDG_RUNTIME_DIR: folder } });
  // The sink is loaded before the socket is made.
  await until('the sound server', () => fs.existsSync(socket), 10000);
  return { PULSE_SERVER: 'unix:' + socket };
}

// Firefox ESR, not headless (its keys come from X), on the display and the sound server.
async function startFirefox(programs, display, sound) {
  const puppeteer = require('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: false,
    env: { ...process.env, DISPLAY: display, ...sound },
  });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await clickWindow(display, 'firefox', page);
    return {
      name: 'Firefox ESR', page, keys: new XKeys(display),
      errors: async () => errors,
      close: () => browser.close(),
    };
  } catch (e) {
    await browser.close();
    throw e;
  }
}

// A free port on loopback, for a server that must be told one.
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

// A W3C WebDriver session's commands; a command's error is thrown with its message.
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
  try {
    await session('POST', '/window/rect', { width: 800, height: 600 });
    await clickWindow(display, 'MiniBrowser', page);
  } catch (e) {
    await session('DELETE', '').catch(() => {});
    throw e;
  }
  return {
    name: 'WebKitGTK', page, keys: new XKeys(display),
    errors: () => page.evaluate(() => window.kaxErrors),
    close: () => session('DELETE', ''),
  };
}

// An engine by its name (firefox, webkit), on its own X server and sound server, which end
// with it: { name, page, keys, errors(), close() }.
async function startEngine(which, folder) {
  const start = { firefox: startFirefox, webkit: startWebKit }[which];
  if (!start) throw new Error('no engine ' + which + ': firefox or webkit');
  const programs = new Programs();
  try {
    const display = await startX(programs);
    const sound = await startSound(programs, folder);
    const engine = await start(programs, display, sound);
    return {
      ...engine,
      async close() {
        try { await engine.close(); } finally { await programs.close(); }
      },
    };
  } catch (e) {
    await programs.close();
    throw e;
  }
}

module.exports = { startEngine, XKeys, keycodes };
