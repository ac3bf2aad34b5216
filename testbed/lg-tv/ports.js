// The simulated LG television's ports, run inside its mount namespace by tv-init.sh:
//   3000, 3001  the TV's own services (ws:// and wss:// remote control): answer whenever the TV
//               is on, Developer Mode or not; here they accept and stay silent
//   9922        Developer Mode's SSH server: Debian's sshd, one `sshd -i` per connection
//   9991        Developer Mode's key server (keyserver.js)
// STATE/faults/devmode-off closes 9922 and 9991; STATE/webos_rsa.off closes 9991 (Key Server
// off). Closed ports refuse connections; STATE/ports says which are open (../tv-port.js).
// usage: node ports.js STATE TV_IP
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { spawn } = require('child_process');
const { openPorts, silent } = require('../tv-port.js');
const keyServer = require('./keyserver.js');

const [state, ip] = process.argv.slice(2);
const set = (file) => fs.existsSync(path.join(state, file));
const devMode = () => !set('faults/devmode-off');
const keyServerOn = () => devMode() && !set('webos_rsa.off');

function ssh(socket) {
  const args = ['-i', '-f', path.join(state, 'sshd_config'), '-E', path.join(state, 'sshd.log')];
  const sshd = spawn('/usr/sbin/sshd', args, { stdio: [socket, socket, 'ignore'] });
  sshd.on('error', (e) => console.error(`sshd: ${e.message}`));
  socket.destroy(); // the connection is sshd's now
}

const keys = http.createServer(
  keyServer(path.join(state, 'webos_rsa'), path.join(state, 'keyserver.log')),
);
openPorts(state, ip, [
  { number: 3000, isOpen: () => true, serve: silent },
  { number: 3001, isOpen: () => true, serve: silent },
  { number: 9922, isOpen: devMode, serve: ssh },
  { number: 9991, isOpen: keyServerOn, serve: (socket) => keys.emit('connection', socket) },
]);
