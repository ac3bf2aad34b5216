// A simulated television's TCP ports, each open or closed as its switch says. Closed, a
// connection is refused (a reset to its first packet), as where nothing listens; open, each
// connection goes to `serve`. A switch is a function of files in the television's state folder:
// the ports follow it when the folder changes (inotify), every 50 ms besides, and at every
// connection, so that none made after a switch was set is ever served: until the port has
// closed, such a connection is reset as soon as it is accepted.
// Once a port has followed, STATE/ports says so (rewritten whole: a line "PORT open|closed" per
// port), for tests that must wait for a port to be closed, not merely unserved, or open again.
// usage: openPorts(STATE_DIR, IP, [{ number, isOpen, serve }, ...]); `silent` serves by accepting
// and saying nothing (until the client leaves, or 10 s of quiet).
'use strict';
const fs = require('fs');
const net = require('net');
const path = require('path');

function openPorts(state, ip, specs) {
  const listening = new Map();
  const publish = () => {
    const line = ({ number }) => `${number} ${listening.get(number) ? 'open' : 'closed'}\n`;
    const text = specs.map(line).join('');
    fs.writeFileSync(path.join(state, 'ports.new'), text);
    fs.renameSync(path.join(state, 'ports.new'), path.join(state, 'ports'));
  };

  const port = ({ number, isOpen, serve }) => {
    let server = null;
    const sync = () => {
      if (isOpen() && !server) {
        const s = net.createServer((socket) => {
          socket.on('error', () => {});
          if (isOpen()) return serve(socket);
          socket.resetAndDestroy();
          sync();
        });
        s.on('error', (e) => {
          console.error(`port ${number}: ${e.message}`);
          if (server === s) server = null;
        });
        s.listen(number, ip, () => {
          listening.set(number, true);
          publish();
        });
        server = s;
      } else if (!isOpen() && server) {
        server.close(); // closes the socket now: later connections are refused
        server = null;
        listening.set(number, false);
        publish();
      }
    };
    return sync;
  };

  const syncs = specs.map(port);
  const all = () => syncs.forEach((sync) => sync());
  all();
  publish();
  for (const dir of [state, path.join(state, 'faults')]) {
    if (fs.existsSync(dir)) fs.watch(dir, all);
  }
  setInterval(all, 50);
}

function silent(socket) {
  socket.setTimeout(10000, () => socket.destroy());
  socket.resume();
}

module.exports = { openPorts, silent };
