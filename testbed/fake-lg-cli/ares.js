// A stand-in for one LG webOS CLI tool (its name is this file's name), for tests.
//
// It appends one JSON line per call to $FAKE_LG_LOG: the tool, its arguments, what it read on its
// standard input after its question, HOME, APPDATA, USERPROFILE and, for an install, the size
// and SHA-256 of the package it was given. Then it acts out the next step of $FAKE_LG_SCENARIO,
// a JSON object that maps a call kind ("ares-setup-device", "ares-novacom", "ares-install",
// "ares-install-remove", "ares-launch", and "ares-launch-devmode": a launch of the TV's own
// Developer Mode app, which is how its session is extended) to a list of steps {exit, stdout,
// stderr, delayMs, spawnSleeper, ask}; the n-th call of a kind takes the n-th step, or the last
// one. Without a step it prints "ok" and exits 0. "{stdin}" in stdout or stderr stands for what it read after its
// question (as a tool that prints a rejected passphrase back would).
'use strict';
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { spawn } = require('child_process');

const tool = path.basename(process.argv[1], '.js');
const args = process.argv.slice(2);
const kind =
  tool === 'ares-install' && args.includes('--remove')
    ? 'ares-install-remove'
    : tool === 'ares-launch' && args.includes('com.palmdts.devmode')
      ? 'ares-launch-devmode'
      : tool;
const log = process.env.FAKE_LG_LOG;

const previous = log && fs.existsSync(log)
  ? fs.readFileSync(log, 'utf8').split('\n').filter(Boolean).map(JSON.parse).filter((c) => c.kind === kind).length
  : 0;

let steps = [];
if (process.env.FAKE_LG_SCENARIO) {
  const scenario = JSON.parse(fs.readFileSync(process.env.FAKE_LG_SCENARIO, 'utf8'));
  steps = scenario[kind] || [];
}
const step = steps.length ? steps[Math.min(previous, steps.length - 1)] : { exit: 0, stdout: 'ok\n' };

// Like the real tools (lib/base/cli-control.js), every tool reads its standard input from the
// start, and ares-novacom without --passphrase asks for it once it holds the key (a failing one
// fails before, unless its step says "ask": true): only what arrives after the question counts,
// as with the real one.
let input = '';
let asked = false;
process.stdin.on('data', (data) => {
  if (asked) input += data;
});
const inputEnded = new Promise((resolve) => process.stdin.on('end', resolve));
if (kind === 'ares-novacom' && !args.includes('--passphrase') && (step.ask ?? !step.exit)) {
  process.stdout.write('input passphrase:');
  asked = true;
}

function record() {
  const call = {
    tool,
    kind,
    script: process.argv[1],
    execArgv: process.execArgv,
    args,
    stdin: input,
    HOME: process.env.HOME,
    APPDATA: process.env.APPDATA,
    USERPROFILE: process.env.USERPROFILE,
  };
  if (kind === 'ares-install') {
    const file = args[args.length - 1];
    try {
      const bytes = fs.readFileSync(file);
      call.packageSize = bytes.length;
      call.packageSha256 = crypto.createHash('sha256').update(bytes).digest('hex');
      call.packageMode = (fs.statSync(file).mode & 0o777).toString(8);
    } catch (e) {
      call.packageError = e.code;
    }
  }
  try {
    call.homeMode = (fs.statSync(process.env.HOME).mode & 0o777).toString(8);
  } catch (e) {
    call.homeMode = e.code;
  }
  if (log) fs.appendFileSync(log, JSON.stringify(call) + '\n');
}

// Leave behind what the real tools store in their home: the device file and the key.
function storeLikeTheRealTools() {
  try {
    const home = process.env.HOME;
    if (kind === 'ares-setup-device') {
      fs.mkdirSync(path.join(home, '.webos', 'tv'), { recursive: true });
      fs.writeFileSync(path.join(home, '.webos', 'tv', 'novacom-devices.json'), JSON.stringify(args));
    }
    if (kind === 'ares-novacom') {
      fs.mkdirSync(path.join(home, '.ssh'), { recursive: true });
      fs.writeFileSync(path.join(home, '.ssh', 'vedozo_webos'), 'key');
    }
  } catch (e) {
    // a missing home shows in the record
  }
}

function actOut() {
  if (step.spawnSleeper) {
    // A child of the tool that would outlive it if nobody killed the process group.
    spawn('sleep', ['300'], { stdio: 'ignore', detached: false }).unref();
  }
  const said = (text) => text.replaceAll('{stdin}', input.trim());
  setTimeout(() => {
    if (step.stdout) process.stdout.write(said(step.stdout));
    if (step.stderr) process.stderr.write(said(step.stderr));
    // As the real tools end (cliControl.end): once the output is out, whatever still reads.
    process.stdout.write('', () => process.stderr.write('', () => process.exit(step.exit || 0)));
  }, step.delayMs || 0);
}

(asked ? inputEnded : Promise.resolve()).then(() => {
  record();
  storeLikeTheRealTools();
  actOut();
});
