// The TV's key server (Developer Mode's "Key Server" switch): HEAD and GET of /webos_rsa give
// the TV's private key, encrypted with the passphrase. No key: 404. Every request is logged.
// usage: require('./keyserver.js')(KEY_FILE, LOG_FILE) is a request handler (ports.js listens).
'use strict';
const fs = require('fs');

module.exports = (keyFile, logFile) => (req, res) => {
  fs.appendFileSync(logFile, `${req.method} ${req.url}\n`);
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
};
