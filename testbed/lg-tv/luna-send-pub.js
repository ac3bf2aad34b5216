#!/usr/bin/env node
// The simulated TV's luna-send-pub: answers the install, remove, session-list and launch calls
// the way a television's services do, keeps the installed applications in STATE/installed.json,
// records launches in STATE/launched.log and every call in STATE/luna.log.
// Launching the Developer Mode app (com.palmdts.devmode, always there) with {"extend": true} in
// its params extends the Developer Mode session, as its "Extend" button does; each launch of it
// is a line of STATE/devmode-extend.log, {"params": <what the launch got>, "extended": bool},
// and none goes to launched.log.
// Faults are files in STATE/faults: install-fail-once, install-fail, install-no-final-state,
// launch-fail (our application's launch), extend-fail (the Developer Mode app's launch).
'use strict';
const fs = require('fs');
const path = require('path');
const { execSync } = require('child_process');

const STATE = '@STATE@';
const DEVMODE_APP = 'com.palmdts.devmode';
const argv = process.argv.slice(2);
fs.appendFileSync(path.join(STATE, 'luna.log'), JSON.stringify(argv) + '\n');

let i = 0;
while (i < argv.length && argv[i].startsWith('-')) i += argv[i] === '-n' || argv[i] === '-c' ? 2 : 1;
const url = (argv[i] || '').replace(/\/\/+/g, '/').replace('luna:/', 'luna://');
const payload = JSON.parse(argv[i + 1] || '{}');
const installedFile = path.join(STATE, 'installed.json');
const installed = JSON.parse(fs.readFileSync(installedFile, 'utf8'));
const save = () => fs.writeFileSync(installedFile, JSON.stringify(installed));
const fault = (name) => fs.existsSync(path.join(STATE, 'faults', name));
const say = (o) => process.stdout.write(JSON.stringify(o) + '\n');

// The package id, from the .ipk's control file.
function packageId(ipk) {
  const control = execSync(`ar p "${ipk}" control.tar.gz | tar -xzO --wildcards '*control'`).toString();
  const m = /^Package:\s*(\S+)/m.exec(control);
  return m && m[1];
}

switch (url) {
  case 'luna://com.webos.appInstallService/dev/install': {
    let id = null;
    try {
      id = packageId(payload.ipkUrl);
    } catch {
      // an unreadable package
    }
    const once = path.join(STATE, 'faults', 'install-fail-once');
    if (!id) {
      say({ returnValue: true, details: { state: 'FAILED', reason: 'Failed to parse ipk', errorCode: -5 }, subscribed: true });
    } else if (fault('install-no-final-state')) {
      say({ returnValue: true, details: { packageId: id, state: 'installing', progress: 10 }, subscribed: true });
      setInterval(() => {}, 1 << 30);  // never a final state
    } else if (fault('install-fail') || fs.existsSync(once)) {
      if (fs.existsSync(once)) fs.unlinkSync(once);
      say({ returnValue: true, details: { packageId: id, state: 'FAILED', reason: 'Installation failure', errorCode: -1 }, subscribed: true });
    } else {
      say({ returnValue: true, subscribed: true, ticket: 1 });
      say({ returnValue: true, details: { packageId: id, state: 'installing', progress: 50 }, subscribed: true });
      if (!installed.includes(id)) installed.push(id);
      save();
      say({ returnValue: true, details: { packageId: id, state: 'installed' }, subscribed: true });
    }
    break;
  }
  case 'luna://com.webos.appInstallService/dev/remove': {
    const at = installed.indexOf(payload.id);
    if (at < 0) {
      say({ returnValue: true, details: { packageId: payload.id, state: 'FAILED', reason: 'Not installed' }, subscribed: true });
    } else {
      installed.splice(at, 1);
      save();
      say({ returnValue: true, details: { packageId: payload.id, state: 'removed' }, subscribed: true });
    }
    break;
  }
  case 'luna://com.webos.service.sessionmanager/getSessionList':
    say({ returnValue: false, errorCode: -1, errorText: 'Service does not exist: com.webos.service.sessionmanager.' });
    break;
  case 'luna://com.webos.applicationManager/launch':
    if (payload.id === DEVMODE_APP) {
      const refused = fault('extend-fail');
      const extended = !refused && payload.params !== null && typeof payload.params === 'object' && payload.params.extend === true;
      fs.appendFileSync(path.join(STATE, 'devmode-extend.log'), JSON.stringify({ params: payload.params, extended }) + '\n');
      say(refused
        ? { returnValue: false, errorCode: -1, errorText: 'Failed to launch ' + DEVMODE_APP }
        : { returnValue: true, processId: '', id: DEVMODE_APP });
    } else if (fault('launch-fail') || !installed.includes(payload.id)) {
      say({ returnValue: false, errorCode: -101, errorText: 'The application cannot be found: ' + payload.id });
    } else {
      fs.appendFileSync(path.join(STATE, 'launched.log'), payload.id + '\n');
      say({ returnValue: true, processId: '', id: payload.id });
    }
    break;
  default:
    say({ returnValue: false, errorCode: -1, errorText: 'Service does not exist: ' + url });
}
