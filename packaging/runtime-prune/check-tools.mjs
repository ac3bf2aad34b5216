// Fails when a shipped LG webOS tool cannot start from the pruned runtime folder: runs each with
// --version and --help, as the program runs them (this Node, the same flags, this environment),
// with a throw-away home folder (the tools create their settings folder there). Neither option
// makes the tools use the network.
//
//   <runtime>/node check-tools.mjs --runtime DIR --work DIR TOOL...
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

const { values, positionals: tools } = parseArgs({
  options: { runtime: { type: 'string' }, work: { type: 'string' } },
  allowPositionals: true,
});
if (!values.runtime || !values.work || tools.length === 0) {
  console.error('usage: check-tools.mjs --runtime DIR --work DIR TOOL...');
  process.exit(1);
}
const cli = path.join(path.resolve(values.runtime), 'node_modules/@webos-tools/cli');
const version = JSON.parse(fs.readFileSync(path.join(cli, 'package.json'), 'utf8')).version;
const home = path.resolve(values.work);
fs.rmSync(home, { recursive: true, force: true });
fs.mkdirSync(home, { recursive: true });

const env = { ...process.env, HOME: home, APPDATA: home, USERPROFILE: home };
const failures = [];
for (const tool of tools) {
  const script = path.join(cli, 'bin', `${tool}.js`);
  for (const [flag, expected] of [['--version', version], ['--help', tool]]) {
    const run = spawnSync(
      process.execPath,
      ['--preserve-symlinks', '--preserve-symlinks-main', script, flag],
      { env, stdio: ['ignore', 'pipe', 'pipe'], encoding: 'utf8', timeout: 60_000 },
    );
    const output = `${run.stdout ?? ''}${run.stderr ?? ''}`;
    if (run.status !== 0 || !output.includes(expected)) {
      failures.push(`${tool} ${flag}: exit ${run.status ?? run.signal ?? run.error}\n${output}`);
    }
  }
}
fs.rmSync(home, { recursive: true, force: true });
if (failures.length > 0) {
  console.error(`check-tools: a shipped tool does not start:\n${failures.join('\n')}`);
  process.exit(1);
}
console.log(`check-tools: ${tools.join(', ')} start from ${values.runtime}`);
