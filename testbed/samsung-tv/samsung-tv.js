// The simulated Samsung television's ports (samsung-tv.sh starts it):
//   8001   the TV's web service: GET /api/v2/ answers the TV's description, a JSON document
//          shaped as Tizen TVs send it (the keys, their order and the string values of the
//          documents owners of 2015 to 2022 sets have posted in public issue trackers):
//          "developerMode" "1" or "0", "developerIP" the computer that developer mode was given,
//          "0.0.0.0" when off; any other path is a 404
//   26101  the debug port (sdb): accepts and stays silent; open only in developer mode
// Switches are files in STATE/faults (samsung-tv.sh lists them); STATE/developer-ip holds the
// address developer mode was given. Every request to 8001 is a line of STATE/api.log; STATE/ports
// says which ports are open (../tv-port.js).
// usage: node samsung-tv.js STATE TV_IP
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { openPorts, silent } = require('../tv-port.js');

const [state, ip] = process.argv.slice(2);
const fault = (name) => path.join(state, 'faults', name);
const set = (name) => fs.existsSync(fault(name));
const developerMode = () => !set('developer-mode-off');
const OTHER_COMPUTER = '10.77.0.50';

function developerIp() {
  if (!developerMode()) return '0.0.0.0';
  if (set('other-computer')) {
    return fs.readFileSync(fault('other-computer'), 'utf8').trim() || OTHER_COMPUTER;
  }
  return fs.readFileSync(path.join(state, 'developer-ip'), 'utf8').trim();
}

function description() {
  const id = 'uuid:6f3c1d2e-8a4b-4c5d-9e0f-1a2b3c4d5e6f';
  const name = '[TV] Samsung Salon';
  return {
    id,
    name,
    version: '2.0.25',
    device: {
      type: 'Samsung SmartTV',
      duid: id,
      model: '22_PONTUSM_UHD',
      modelName: 'UE50CU7100KXXU',
      description: 'Samsung DTV RCR',
      networkType: 'wired',
      ssid: '',
      ip,
      firmwareVersion: 'Unknown',
      name,
      id,
      udn: id,
      resolution: '3840x2160',
      countryCode: 'ES',
      msfVersion: '2.0.25',
      smartHubAgreement: 'true',
      VoiceSupport: 'true',
      GamePadSupport: 'true',
      wifiMac: '02:00:00:4d:53:54',
      developerMode: developerMode() ? '1' : '0',
      developerIP: developerIp(),
      OS: 'Tizen',
      PowerState: 'on',
      TokenAuthSupport: 'true',
      FrameTVSupport: 'false',
      Language: 'es_ES',
    },
    type: 'Samsung SmartTV',
    uri: `http://${ip}:8001/api/v2/`,
    remote: '1.0',
    isSupport: JSON.stringify({
      remote_available: 'true',
      remote_fourDirections: 'true',
      DMP_available: 'true',
      TokenAuthSupport: 'true',
    }),
  };
}

const web = http.createServer((req, res) => {
  fs.appendFileSync(path.join(state, 'api.log'), `${req.method} ${req.url}\n`);
  if (set('api-silent')) return; // never answers
  const headers = {
    'Content-Type': 'application/json; charset=utf-8',
    'Access-Control-Allow-Origin': '*',
  };
  // As the TV's web server routes: HEAD as GET without the body, the query aside.
  if (!['GET', 'HEAD'].includes(req.method) || req.url.split('?')[0] !== '/api/v2/') {
    res.writeHead(404, headers);
    return res.end(JSON.stringify({ code: 404, message: 'Not Found' }));
  }
  if (set('api-endless')) {
    res.writeHead(200, headers); // a body that never ends
    const chunk = Buffer.alloc(16384, ' ');
    const more = () => {
      while (res.write(chunk));
    };
    res.on('drain', more);
    return more();
  }
  const body = set('api-body')
    ? fs.readFileSync(fault('api-body'))
    : Buffer.from(JSON.stringify(description(), null, 2));
  res.writeHead(200, { ...headers, 'Content-Length': body.length });
  res.end(body);
});

openPorts(state, ip, [
  { number: 8001, isOpen: () => true, serve: (socket) => web.emit('connection', socket) },
  { number: 26101, isOpen: () => developerMode() && !set('debug-port-closed'), serve: silent },
]);
