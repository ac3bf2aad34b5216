// What a client sees at ADDRESS:PORT, one word: "refused"; "silent" (no answer within SECONDS, 2
// unless given); "unreachable" (no route: nobody answered ARP); "reset" (accepted, then reset);
// "eof" (accepted, then closed); "open" (accepted, nothing sent within half a second); or else the
// first bytes the port sent (at most 8, printable ones). With SWITCH, that file is created just
// before the connection is made: a switch set at the last moment.
// usage: node probe.js ADDRESS PORT [SECONDS [SWITCH]]
'use strict';
const fs = require('fs');
const net = require('net');

const [host, port, seconds = '2', lastMoment] = process.argv.slice(2);
let bytes = Buffer.alloc(0);
const done = (what) => {
  console.log(what);
  process.exit(0);
};
const shown = () => bytes.subarray(0, 8).toString('latin1').replace(/[^\x20-\x7e]/g, '');
if (lastMoment) fs.writeFileSync(lastMoment, '');
const socket = net.connect({ host, port: Number(port) });
const unanswered = setTimeout(() => done('silent'), Number(seconds) * 1000);
socket.on('connect', () => {
  clearTimeout(unanswered);
  setTimeout(() => done(bytes.length ? shown() : 'open'), 500);
});
socket.on('data', (data) => {
  bytes = Buffer.concat([bytes, data]);
  if (bytes.length >= 8) done(shown());
});
socket.on('end', () => done(bytes.length ? shown() : 'eof'));
socket.on('error', (e) => {
  const words = { ECONNREFUSED: 'refused', ECONNRESET: 'reset', EHOSTUNREACH: 'unreachable' };
  done(words[e.code] || e.code);
});
