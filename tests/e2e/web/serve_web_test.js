// The page's static server, started from its command line on a small site of its own: every
// request gets an answer and the server goes on; only regular files inside the site are
// served, whatever a symlink in it points to.
//
// node serve_web_test.js --server SERVE_WEB
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { spawn, execFileSync } = require('child_process');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
const answerMs = 5000;

// A site, a secret beside it, and what leads out of the site or to no regular file.
function makeSite() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-web-'));
  const site = path.join(scratch, 'site');
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(site, 'index.html'), '<p>page</p>');
  fs.writeFileSync(path.join(site, 'kax.js'), 'script');
  fs.writeFileSync(path.join(scratch, 'secret.txt'), 'secret');
  fs.symlinkSync('kax.js', path.join(site, 'inner.js'));
  fs.symlinkSync('../secret.txt', path.join(site, 'link'));
  fs.symlinkSync('..', path.join(site, 'up'));
  fs.symlinkSync('/dev/null', path.join(site, 'null'));
  execFileSync('mkfifo', [path.join(site, 'fifo')]);  // opened to be read, it would block
  return { scratch, site };
}

// Sends one raw request and reads the answer until the server closes the connection (an
// HTTP/1.0 request's answer is not chunked).
function ask(port, raw) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    socket.setTimeout(answerMs, () => socket.destroy(new Error('no answer to ' + JSON.stringify(raw))));
    socket.on('connect', () => socket.write(raw));
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', reject);
    socket.on('close', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      const end = text.indexOf('\r\n\r\n');
      const [first, ...fields] = text.slice(0, end).split('\r\n');
      const type = fields.find((f) => /^content-type:/i.test(f));
      resolve({
        first, status: Number(first.split(' ')[1]), body: text.slice(end + 4),
        type: type && type.slice(type.indexOf(':') + 1).trim(),
      });
    });
  });
}

const get = (target) => `GET ${target} HTTP/1.0\r\n\r\n`;

const cases = [
  { raw: get('/%'), status: 400 },
  { raw: get('/%00'), status: 400 },
  { raw: get('/%E0%A4%A'), status: 400 },
  { raw: get('/kax%00.js'), status: 400 },
  { raw: get('//'), status: 400 },
  { raw: 'NONSENSE\r\n\r\n', status: 400 },
  { raw: get('/link'), status: 404 },
  { raw: get('/up/secret.txt'), status: 404 },
  { raw: get('/%2e%2e/secret.txt'), status: 404 },
  { raw: get('/null'), status: 404 },
  { raw: get('/fifo'), status: 404 },
  { raw: get('/sub'), status: 404 },
  { raw: get('/sub/'), status: 404 },
  { raw: get('/missing.html'), status: 404 },
  { raw: 'POST / HTTP/1.0\r\nContent-Length: 0\r\n\r\n', status: 404 },
  { raw: get('/inner.js'), status: 200, body: 'script', type: 'text/javascript; charset=utf-8' },
  { raw: get('/'), status: 200, body: '<p>page</p>', type: 'text/html; charset=utf-8' },
];

async function main() {
  const { scratch, site } = makeSite();
  const server = spawn(process.execPath, [args.server, site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let ended = null;
  server.on('exit', (code, signal) => { ended = signal || code; });
  try {
    const port = await new Promise((resolve, reject) => {
      let said = '';
      const timer = setTimeout(() => reject(new Error('the server said no address')), answerMs);
      server.stdout.on('data', (chunk) => {
        said += chunk;
        const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(said);
        if (found) { clearTimeout(timer); resolve(Number(found[1])); }
      });
    });
    const failures = [];
    for (const c of [...cases, cases[cases.length - 1]]) {  // the page again, after them all
      const name = JSON.stringify(c.raw.split('\r\n')[0]);
      try {
        const got = await ask(port, c.raw);
        assert.equal(got.status, c.status, 'answered ' + got.first);
        if (c.body !== undefined) assert.equal(got.body, c.body);
        if (c.type !== undefined) assert.equal(got.type, c.type);
      } catch (error) {
        failures.push(name + ': ' + error.message);
      }
      assert.equal(ended, null, 'the server ended, by ' + name + ' at the latest');
    }
    assert.deepEqual(failures, []);
    console.log('serve-web: ' + (cases.length + 1) + ' requests answered');
  } finally {
    server.kill();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => { console.error(error.message || error); process.exit(1); });
