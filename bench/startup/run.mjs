// Start-up benchmark: time from process start to the page's first paint, and idle memory of
// all the processes of the app, side by side with WebKitGTK's own MiniBrowser loading the same
// page (over loopback HTTP, because MiniBrowser cannot load ES modules from file://).
//
//   node bench/startup/run.mjs --host BUILD/zelq-gui-test-host --page UI_DIR [--runs 5]
//   node bench/startup/run.mjs --host BUILD/zelq-gui-test-host --page UI_DIR --smoke
//
// Run it under Xvfb (bench/startup/run.sh does). Prints a table and writes JSON to --out.
// --smoke starts each program once, without a warm-up, in a throw-away home, and idles briefly:
// it shows that the benchmark still runs, and measures nothing.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync, readdirSync, existsSync, writeFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const argv = process.argv.slice(2);
const smoke = argv.includes('--smoke');
const args = Object.fromEntries(
  argv
    .filter((v) => v !== '--smoke')
    .reduce((acc, v, i, a) => (i % 2 ? acc : [...acc, [v.replace(/^--/, ''), a[i + 1]]]), []),
);
const runs = smoke ? 1 : Number(args.runs ?? 5);
const host = resolve(args.host);
const page = resolve(args.page);
const idleMs = smoke ? 200 : 3000;
const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser';

const paintLimitMs = 60000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Whatever is still running when this ends (a run that failed) ends with it.
const children = new Set();
process.on('exit', () => children.forEach((c) => c.kill('SIGKILL')));
function launch(program, args, options) {
  const child = spawn(program, args, options);
  children.add(child);
  child.on('exit', () => children.delete(child));
  return child;
}

// The process and all its descendants.
function tree(rootPid) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
    } catch {}
  }
  const out = [rootPid];
  for (let i = 0; i < out.length; ++i)
    for (const [pid, ppid] of parents) if (ppid === out[i]) out.push(pid);
  return out;
}

function memory(rootPid) {
  let pss = 0;
  const rss = {};
  for (const pid of tree(rootPid)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      const comm = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
      const kb = Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0);
      if (kb > 0) rss[comm] = (rss[comm] ?? 0) + kb;
    } catch {}
  }
  return { pss_mib: pss / 1024, rss_mib: Object.fromEntries(Object.entries(rss).map(([k, v]) => [k, v / 1024])) };
}

const env = { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
// A smoke run, part of the test command, leaves the user's home alone.
const home = smoke ? mkdtempSync(join(tmpdir(), 'zelq-bench-home-')) : null;
if (home) {
  env.HOME = home;
  process.on('exit', () => rmSync(home, { recursive: true, force: true }));
}

async function runApp() {
  const harness = join(here, '..', '..', 'tests', 'gui', 'harness.js');
  const start = performance.now();
  const child = launch(host, ['--harness', harness, '--scenario', join(here, 'first_paint.js')], {
    env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let output = '';
  const exited = new Promise((r) => child.on('exit', (code, signal) => r(signal ?? code)));
  const painted = await new Promise((resolveP, reject) => {
    child.stdout.on('data', (d) => {
      output += d;
      if (output.includes('PASS painted')) resolveP(performance.now() - start);
    });
    child.on('error', reject);
    exited.then((status) => reject(new Error(`the app ended (${status}) before painting:\n${output}`)));
  });
  await sleep(idleMs);
  const mem = memory(child.pid);
  const status = await exited;
  if (status !== 0) throw new Error(`the app ended with ${status} after painting:\n${output}`);
  return { painted_ms: painted, ...mem };
}

// Serves the page as the app does, with a probe that reports the first paint.
function startServer(onPaint) {
  const probe = `<script>addEventListener('DOMContentLoaded',()=>requestAnimationFrame(()=>requestAnimationFrame(()=>fetch('/__painted'))))</script>`;
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png', '.svg': 'image/svg+xml' };
  const server = createServer((req, res) => {
    const path = req.url.split('?')[0];
    if (path === '/__painted') {
      onPaint();
      res.end();
      return;
    }
    const file = join(page, path === '/' ? 'index.html' : path);
    if (!file.startsWith(page) || !existsSync(file)) {
      res.statusCode = 404;
      res.end();
      return;
    }
    let body = readFileSync(file);
    if (file.endsWith('index.html')) body = body.toString().replace('<head>', '<head>' + probe);
    res.setHeader('content-type', types[extname(file)] ?? 'application/octet-stream');
    res.end(body);
  });
  return new Promise((r) => server.listen(0, '127.0.0.1', () => r(server)));
}

async function runMiniBrowser() {
  let paintedAt = null;
  const server = await startServer(() => (paintedAt ??= performance.now()));
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const start = performance.now();
  const child = launch(miniBrowser, [url], { env, stdio: 'ignore' });
  let ended = null;
  const exited = new Promise((r) => child.on('exit', (code, signal) => r((ended = signal ?? code))));
  child.on('error', (e) => (ended = e.message));
  while (paintedAt === null) {
    if (ended !== null) throw new Error(`MiniBrowser ended (${ended}) before painting`);
    if (performance.now() - start > paintLimitMs)
      throw new Error(`MiniBrowser did not paint ${url} within ${paintLimitMs / 1000} s`);
    await sleep(5);
  }
  const painted = paintedAt - start;
  await sleep(idleMs);
  const mem = memory(child.pid);
  if (ended !== null) throw new Error(`MiniBrowser ended (${ended}) while idle`);
  child.kill('SIGTERM');
  await exited;
  server.close();
  return { painted_ms: painted, ...mem };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const results = { app: [], minibrowser: [] };
if (!smoke) {
  await runApp(); // warm the file cache; not counted
  await runMiniBrowser();
}
for (let i = 0; i < runs; ++i) {
  results.app.push(await runApp());
  results.minibrowser.push(await runMiniBrowser());
}
const summary = {};
for (const [name, rs] of Object.entries(results)) {
  summary[name] = {
    painted_ms: median(rs.map((r) => r.painted_ms)),
    pss_mib: median(rs.map((r) => r.pss_mib)),
    rss_mib: rs[Math.floor(rs.length / 2)].rss_mib,
  };
}
const ratio = (k) => summary.app[k] / summary.minibrowser[k];
console.log(`runs: ${runs} each, median; memory after ${idleMs} ms idle`);
console.log('                first paint (ms)   memory PSS of all processes (MiB)');
for (const [name, s] of Object.entries(summary))
  console.log(`${name.padEnd(14)}  ${s.painted_ms.toFixed(0).padStart(14)}   ${s.pss_mib.toFixed(1).padStart(10)}`);
console.log(`app / MiniBrowser: paint ${(ratio('painted_ms') * 100).toFixed(0)} %, memory ${(ratio('pss_mib') * 100).toFixed(0)} %`);
console.log('per-process RSS (MiB):', JSON.stringify(summary));
if (args.out) {
  mkdirSync(dirname(resolve(args.out)), { recursive: true });
  writeFileSync(resolve(args.out), JSON.stringify({ summary, results }, null, 2));
}
