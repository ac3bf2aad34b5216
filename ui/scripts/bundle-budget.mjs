// The page's weight and first render: the script module and the style sheet gzipped (budget
// 60 KB together), and the time from navigation to the wizard's first paint in headless Chromium.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { distDir, launch, serve } from '../test/browser/harness.mjs';

const BUDGET = 60 * 1024;
const assets = join(distDir, 'assets');
let total = 0;
for (const name of readdirSync(assets).filter((n) => n.endsWith('.js') || n.endsWith('.css'))) {
  const gz = gzipSync(readFileSync(join(assets, name)), { level: 9 }).length;
  total += gz;
  console.log(`${name.padEnd(28)} ${(gz / 1024).toFixed(1)} KB gzipped`);
}
console.log(`script + style sheet: ${(total / 1024).toFixed(1)} KB gzipped (budget ${BUDGET / 1024} KB)`);

const server = await serve();
const browser = await launch();
const times = [];
for (let i = 0; i < 5; ++i) {
  const page = await browser.newPage();
  await page.addInitScript(() => {
    // A shell that answers at once: no update, nothing saved.
    window.__ZELQ__ = {
      invoke: () => Promise.resolve({ ip: '' }),
      listen: () => () => {},
      updater: { check: () => Promise.resolve(null), downloadAndInstall: () => Promise.resolve() },
      relaunch: () => Promise.resolve(),
    };
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await page.locator('.shell').waitFor();
  times.push(
    await page.evaluate(
      () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now())))),
    ),
  );
  await page.close();
}
await browser.close();
server.close();
times.sort((a, b) => a - b);
console.log(`first render of the wizard: ${times[2].toFixed(0)} ms after navigation (median of 5)`);
if (total > BUDGET) {
  console.error('over budget');
  process.exit(1);
}
