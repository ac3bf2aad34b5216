// The TV's key server (Developer Mode's "Key Server" switch): HEAD and GET of /webos_rsa give
// the TV's private key, encrypted with the passphrase.
// usage: node keyserver.js BIND_IP PORT KEY_FILE LOG_FILE
// Switched off (KEY_FILE.off exists): connections are dropped. No key: 404.
'use strict';
const http = require('http');
const fs = require('fs');

const [ip, port, keyFile, logFile] = process.argv.slice(2);
http
  .createServer((req, res) => {
    fs.appendFileSync(logFile, `${req.method} ${req.url}\n`);
    if (fs.existsSync(keyFile + '.off')) return req.socket.destroy();
    let body = null;
    try {
      body = fs.readFileSync(keyFile);
    } catch {
      // no key: 404
    }
    if (!body || req.url !== '/webos_rsa' || !['GET', 'HEAD'].includes(req.method)) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length });
    res.end(req.method === 'HEAD' ? undefined : body);
  })
  .listen(Number(port), ip);
