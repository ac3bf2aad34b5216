// Reads what trace-preload.cjs recorded while the tools ran from the pruned runtime folder and
// reports every place where the full install would have given them something else: a path they
// touched that exists only in the full install, a folder whose listing differs, a module request
// that resolves elsewhere (or only) in the full install.
//
//   node check-trace.mjs --trace DIR --runtime DIR --full DIR
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { parseArgs } from 'node:util';

const { values } = parseArgs({
  options: { trace: { type: 'string' }, runtime: { type: 'string' }, full: { type: 'string' } },
});
if (!values.trace || !values.runtime || !values.full) {
  console.error('usage: check-trace.mjs --trace DIR --runtime DIR --full DIR');
  process.exit(1);
}
const runtime = path.resolve(values.runtime);
const full = path.resolve(values.full);
const modules = path.join(runtime, 'node_modules');

const inside = (p) => typeof p === 'string' && p.startsWith(modules + path.sep);
const relative = (p) => path.relative(runtime, p);
const listing = (p) => fs.readdirSync(p).sort().join('\n');
const isDir = (p) => fs.existsSync(p) && fs.statSync(p).isDirectory();

function resolveIn(root, from, request) {
  try {
    return path.relative(root, createRequire(path.join(root, relative(from))).resolve(request));
  } catch {
    return null;
  }
}

const misses = new Set();
const touched = new Set();
const runs = new Map();
let records = 0;
for (const name of fs.readdirSync(values.trace).filter((n) => n.endsWith('.jsonl'))) {
  const lines = fs.readFileSync(path.join(values.trace, name), 'utf8').split('\n').filter(Boolean);
  let tool = '?';
  for (const line of lines) {
    const entry = JSON.parse(line);
    records += 1;
    if (entry.op === 'start') {
      tool = path.basename(entry.argv[1] ?? '?', '.js');
      continue;
    }
    if (entry.op === 'exit') {
      const key = `${tool} exit ${entry.code}`;
      runs.set(key, (runs.get(key) ?? 0) + 1);
      continue;
    }
    if (entry.op === 'resolve') {
      // Built-in modules, and files outside the tools (the main script has no parent), stay out.
      if (!inside(entry.from) || (entry.resolved && !inside(entry.resolved))) continue;
      const pruned = entry.resolved ? relative(entry.resolved) : null;
      const whole = resolveIn(full, entry.from, entry.request);
      if (whole !== pruned) {
        misses.add(`require('${entry.request}') from ${relative(entry.from)}: ` +
                   `${pruned ?? 'fails'} here, ${whole ?? 'fails'} in the full install`);
      }
      if (pruned) touched.add(pruned);
      continue;
    }
    if (!inside(entry.path)) continue;
    const rel = relative(entry.path);
    const there = path.join(full, rel);
    if (fs.existsSync(there) && !fs.existsSync(entry.path)) {
      misses.add(`${entry.op} ${rel}: only in the full install`);
    } else if (/^(readdir|opendir)/.test(entry.op) && isDir(there) && isDir(entry.path) &&
               listing(there) !== listing(entry.path)) {
      misses.add(`${entry.op} ${rel}: lists other entries than in the full install`);
    }
    if (fs.existsSync(entry.path) && fs.statSync(entry.path).isFile()) touched.add(rel);
  }
}

for (const [run, count] of [...runs].sort()) console.log(`check-trace: ${count} x ${run}`);
console.log(`check-trace: ${records} records, ${touched.size} shipped files used`);
if (misses.size > 0) {
  const lines = [...misses].sort().join('\n');
  console.error(`check-trace: the pruned folder differs where the tools looked:\n${lines}`);
  process.exit(1);
}
console.log('check-trace: nothing the tools looked for is missing');
