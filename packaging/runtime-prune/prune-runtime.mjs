// Copies into the shipped runtime folder only the files that the given LG webOS tools can load
// or read, taken from a full install of packaging/runtime's lockfile, and writes their list.
//
//   node prune-runtime.mjs --full DIR --out DIR --list FILE TOOL...
//
// DIR (full) holds node_modules/ as `npm ci` made it; TOOL is a script name under
// @webos-tools/cli/bin without ".js". The files are found by static analysis of every require,
// require.resolve and __dirname-relative file read reachable from the tools' scripts, so a module
// needed only on an error path is kept as well as one the usual path loads. Each package that
// keeps a file also keeps its licence and notice files. The list is made anew on every build from
// the install, so nothing goes stale when the lockfile changes.
import { nodeFileTrace } from '@vercel/nft';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

const cliDir = 'node_modules/@webos-tools/cli';
const licencePattern = /^(licen[cs]e|copying|notice)/i;

function fail(message) {
  console.error(`prune-runtime: ${message}`);
  process.exit(1);
}

const { values, positionals: tools } = parseArgs({
  options: { full: { type: 'string' }, out: { type: 'string' }, list: { type: 'string' } },
  allowPositionals: true,
});
if (!values.full || !values.out || !values.list || tools.length === 0) {
  fail('usage: --full DIR --out DIR --list FILE TOOL...');
}
const full = path.resolve(values.full);
const out = path.resolve(values.out);

const entries = tools.map((tool) => path.join(full, cliDir, 'bin', `${tool}.js`));
for (const entry of entries) {
  if (!fs.existsSync(entry)) fail(`no such tool script: ${entry}`);
}

const { fileList, warnings } = await nodeFileTrace(entries, { base: full, processCwd: full });

// A script the analysis could not read would silently lose everything it requires. A reference
// it could not resolve is absent from the full install as well, so pruning changes nothing there.
const unreadable = [...warnings].filter(
  (w) => /^Failed to parse /.test(w.message) && /\.(c|m)?js as /.test(w.message),
);
if (unreadable.length > 0) fail(unreadable.map((w) => w.message).join('\n'));

function packageRoot(relative) {
  const parts = relative.split('/');
  let end = 0;
  for (let i = 0; i < parts.length - 1; i += 1) {
    if (parts[i] === 'node_modules') end = parts[i + 1].startsWith('@') ? i + 3 : i + 2;
  }
  return end > 0 ? parts.slice(0, end).join('/') : null;
}

const selected = new Set();
for (const file of fileList) {
  const relative = file.split(path.sep).join('/');
  if (relative.startsWith('../') || path.isAbsolute(relative)) continue;
  if (!fs.statSync(path.join(full, relative)).isFile()) continue;
  selected.add(relative);
  const root = packageRoot(relative);
  if (!root) continue;
  for (const name of fs.readdirSync(path.join(full, root))) {
    if (licencePattern.test(name) && fs.statSync(path.join(full, root, name)).isFile()) {
      selected.add(`${root}/${name}`);
    }
  }
}
for (const tool of tools) {
  if (!selected.has(`${cliDir}/bin/${tool}.js`)) fail(`the analysis lost ${tool}.js`);
}

const files = [...selected].sort();
fs.rmSync(path.join(out, 'node_modules'), { recursive: true, force: true });
for (const relative of files) {
  const target = path.join(out, relative);
  fs.mkdirSync(path.dirname(target), { recursive: true });
  fs.copyFileSync(path.join(full, relative), target);
  fs.chmodSync(target, fs.statSync(path.join(full, relative)).mode);
}
fs.mkdirSync(path.dirname(path.resolve(values.list)), { recursive: true });
fs.writeFileSync(values.list, files.map((f) => `${f}\n`).join(''));

const packages = new Set(files.map(packageRoot).filter(Boolean));
const bytes = files.reduce((sum, f) => sum + fs.statSync(path.join(full, f)).size, 0);
console.log(`prune-runtime: ${files.length} files of ${packages.size} packages, ${bytes} bytes`);
