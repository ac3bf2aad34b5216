// Preloaded into the LG webOS tools (NODE_OPTIONS=--require) while the end-to-end suite runs, to
// record every path they touch through fs and every module they ask for, so that
// check-trace.mjs can tell whether the pruned folder lacks anything a run looked for.
// Each process appends JSON lines to ZELQ_TRACE_DIR/<pid>.jsonl.
'use strict';

const fs = require('fs');
const Module = require('module');
const path = require('path');

const dir = process.env.ZELQ_TRACE_DIR;
if (dir) {
  const appendFileSync = fs.appendFileSync;
  const out = path.join(dir, `${process.pid}.jsonl`);
  const record = (entry) => appendFileSync(out, `${JSON.stringify(entry)}\n`);
  record({ op: 'start', argv: process.argv });
  process.on('exit', (code) => record({ op: 'exit', code }));

  const resolve = Module._resolveFilename;
  Module._resolveFilename = function (request, parent, ...rest) {
    const from = parent && parent.filename;
    try {
      const resolved = resolve.call(this, request, parent, ...rest);
      record({ op: 'resolve', request, from, resolved });
      return resolved;
    } catch (error) {
      record({ op: 'resolve', request, from, error: error.code });
      throw error;
    }
  };

  // Every fs call that takes a path first; graceful-fs and fs-extra copy these when they load,
  // which is after this file.
  const pathCalls = [
    'access', 'accessSync', 'createReadStream', 'exists', 'existsSync', 'lstat', 'lstatSync',
    'open', 'openSync', 'opendir', 'opendirSync', 'readFile', 'readFileSync', 'readdir',
    'readdirSync', 'readlink', 'readlinkSync', 'realpath', 'realpathSync', 'stat', 'statSync',
  ];
  for (const name of pathCalls) {
    const original = fs[name];
    if (typeof original !== 'function') continue;
    const wrapped = function (target, ...rest) {
      if (typeof target === 'string' || target instanceof URL || Buffer.isBuffer(target)) {
        const file = target instanceof URL ? target.pathname : String(target);
        record({ op: name, path: path.resolve(file) });
      }
      return original.call(this, target, ...rest);
    };
    // Keeps realpathSync.native, exists' promisified form and the like.
    for (const key of Reflect.ownKeys(original)) {
      if (!['length', 'name', 'prototype'].includes(key)) {
        Object.defineProperty(wrapped, key, Object.getOwnPropertyDescriptor(original, key));
      }
    }
    fs[name] = wrapped;
  }
  const promiseCalls = [
    'access', 'lstat', 'open', 'opendir', 'readFile', 'readdir', 'realpath', 'stat',
  ];
  for (const name of promiseCalls) {
    const original = fs.promises[name];
    fs.promises[name] = function (target, ...rest) {
      if (typeof target === 'string') record({ op: name, path: path.resolve(target) });
      return original.call(this, target, ...rest);
    };
  }
}
