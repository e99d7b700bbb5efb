// The sim's play of a key script (web_reference) as the page's tests follow it: each step's
// screen as kax.screen() codes it and its pictures, the keys sent once it shows, the exit
// status and the bell's samples.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { until } = require('./browser_play');

// A file of signed 16-bit samples, in the machine's order (little-endian, as written).
const samplesOf = (file) => new Int16Array(new Uint8Array(fs.readFileSync(file)).buffer);

// The keys of each step, as the script gives them.
function keyScript(file) {
  const steps = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const [verb, code, key] = line.trim().split(/\s+/);
    if (!verb || verb.startsWith('#')) continue;
    if (verb === 'step') { steps.push([]); continue; }
    steps[steps.length - 1].push({ verb, code, key: key === '\\s' ? ' ' : key });
  }
  return steps;
}

// The sim's play of a key script (in the folder `scripts`) by the program `reference`, on a
// canvas of width x height, in a folder of its own under `scratch`.
function reference({ reference: program, scripts }, script, scratch, width, height) {
  const folder = fs.mkdtempSync(path.join(scratch, 'reference-'));
  execFileSync(program, [path.join(scripts, script), folder, String(width), String(height)]);
  const steps = fs.readFileSync(path.join(folder, 'steps.txt'), 'utf8').trim().split('\n').map((line) => {
    const [name, shot, ...code] = line.split(' ');
    const shots = fs.readdirSync(folder).filter((f) => f.startsWith(name + '-') && f.endsWith('.rgba'))
      .map((f) => path.join(folder, f));
    return { name, shot: shot === 'shot', code: code.join(' '), shots };
  });
  // Each step is a wait of its own: a step's keys that turned no page would leave the next
  // step's screen the one before.
  steps.slice(1).forEach((step, i) => assert.notEqual(step.code, steps[i].code,
    script + ': the screen of step ' + step.name + ' is that of ' + steps[i].name));
  const status = Number(fs.readFileSync(path.join(folder, 'status.txt'), 'utf8'));
  return { steps, status, keys: keyScript(path.join(scripts, script)), bell: samplesOf(path.join(folder, 'bell.raw')) };
}

// The page shows the step's screen (within the wait's time), or where it first differs.
async function shows(page, step) {
  let shown = '';
  await until('the ' + step.name + ' screen', async () => (shown = await page.evaluate(() => kax.screen())) === step.code)
    .catch((e) => {
      let at = 0;
      while (shown[at] === step.code[at]) at++;
      throw new Error(e.message + ': it differs from character ' + at + ': ' + shown.slice(0, 40) + ' ... ' + shown.slice(at, at + 20) + ', not ' + step.code.slice(at, at + 20));
    });
}

module.exports = { reference, shows, samplesOf };
