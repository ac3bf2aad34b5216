// The built page in Debian's Chromium, driven by playwright-core, with a fake window.__ZELQ__
// injected before the page's own scripts. The page is served from loopback.
import { createServer } from 'node:http';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { after, before } from 'node:test';

import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const uiDir = resolve(here, '..', '..');
export const distDir = resolve(process.env.ZELQ_UI_OUT_DIR || join(uiDir, 'dist'));
export const shotsDir = join(uiDir, 'test-output', 'screenshots');

const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

export function serve() {
  if (!existsSync(join(distDir, 'index.html'))) throw new Error(`build the page first (${distDir})`);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(req.url.split('?')[0]);
    const file = join(distDir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(distDir) || !existsSync(file)) {
      res.statusCode = 404;
      return res.end();
    }
    res.setHeader('content-type', types[extname(file)] ?? 'application/octet-stream');
    res.end(readFileSync(file));
  });
  return new Promise((r) => server.listen(0, '127.0.0.1', () => r(server)));
}

// `env`: variables added to the browser's environment.
export function launch({ env } = {}) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    ...(env ? { env: { ...process.env, ...env } } : {}),
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// The fake shell. `config.answers[cmd]` is {resolve: value} | {reject: value} | "defer" (the test
// settles it later with settle()); `config.update` is null, "hang", "fail" or {version}, and
// downloads are played by the test through updaterEvent() and finishDownload().
function fakeShell(config) {
  const fake = {
    calls: [],
    listeners: {},
    deferred: {},
    relaunched: false,
    cancelled: 0,
    download: null,
  };
  window.__fake = fake;
  fake.emit = (event, payload) => (fake.listeners[event] || []).slice().forEach((h) => h(payload));
  fake.settle = (cmd, ok, value) => {
    const d = fake.deferred[cmd].shift();
    ok ? d.resolve(value) : d.reject(value);
  };
  fake.updaterEvent = (e) => fake.download.onEvent(e);
  fake.finishDownload = (ok) => (ok ? fake.download.resolve() : fake.download.reject('download failed'));
  window.__ZELQ__ = {
    invoke(cmd, args) {
      fake.calls.push({ cmd, args: JSON.parse(JSON.stringify(args ?? {})) });
      const a = (config.answers || {})[cmd];
      if (a === 'defer') return new Promise((resolve, reject) => (fake.deferred[cmd] ||= []).push({ resolve, reject }));
      if (a && 'reject' in a) return Promise.reject(a.reject);
      return Promise.resolve(a ? a.resolve : null);
    },
    listen(event, handler) {
      (fake.listeners[event] ||= []).push(handler);
      return () => (fake.listeners[event] = fake.listeners[event].filter((h) => h !== handler));
    },
    updater: {
      check() {
        if (config.update === 'hang') return new Promise(() => {});
        if (config.update === 'fail') return Promise.reject('not available');
        return Promise.resolve(config.update ?? null);
      },
      downloadAndInstall(onEvent) {
        return new Promise((resolve, reject) => (fake.download = { onEvent, resolve, reject }));
      },
      cancel() {
        fake.cancelled += 1;
        return Promise.resolve();
      },
    },
    relaunch() {
      fake.relaunched = true;
      return Promise.resolve();
    },
  };
}

let browser, server;

// One browser and one page server for a test file, from its first test to its last; `options`
// as for launch().
export function useBrowser(options) {
  before(async () => {
    server = await serve();
    browser = await launch(options);
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });
}

// The window's size, and the smallest the window allows.
export const WINDOW = { width: 960, height: 700 };
export const SMALLEST_WINDOW = { width: 720, height: 560 };

// A page of the built app with the fake shell, in `locale` ("es-ES", "en-US", ...); `init`, a
// function run in the page before its own scripts; `viewport`, the window's size; `now`, a fixed
// wall-clock time for the page (its timers still run); `permissions`, granted to the page's origin.
export async function openPage(
  config = {},
  { locale = 'es-ES', clock = false, init, viewport = WINDOW, now, permissions } = {},
) {
  const context = await browser.newContext({ locale, viewport });
  if (permissions) await context.grantPermissions(permissions, { origin: `http://127.0.0.1:${server.address().port}` });
  const page = await context.newPage();
  if (now) await page.clock.setFixedTime(now);
  if (clock) {
    // Paused from the start: page time moves only when the test runs it, however slow the machine.
    await page.clock.install({ time: 0 });
    await page.clock.pauseAt(1000);
  }
  await page.addInitScript(fakeShell, config);
  if (init) await page.addInitScript(init);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  page.errors = errors;
  return page;
}

export const calls = (page) => page.evaluate(() => window.__fake.calls);

export async function shot(page, name) {
  mkdirSync(shotsDir, { recursive: true });
  await page.screenshot({ path: join(shotsDir, `${name}.png`), fullPage: true });
}

// What of the wizard sticks out of the window's column or out of its own box, and buttons that
// cover one another: each as "tag.class: text".
export function overflowing(page) {
  return page.evaluate(() => {
    const shell = document.querySelector('.shell').getBoundingClientRect();
    const name = (el) => `${el.tagName.toLowerCase()}.${el.className}: ${el.textContent.slice(0, 40)}`;
    const found = [];
    if (document.documentElement.scrollWidth > document.documentElement.clientWidth) found.push('the page scrolls sideways');
    for (const el of document.querySelectorAll('.shell *')) {
      if (el.closest('.sr-only')) continue;
      const box = el.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) continue;
      if (box.left < shell.left - 0.5 || box.right > shell.right + 0.5) found.push(`outside: ${name(el)}`);
      if (getComputedStyle(el).display !== 'inline' && el.scrollWidth > el.clientWidth + 1 && el.tagName !== 'TEXTAREA')
        found.push(`overflows: ${name(el)}`);
    }
    const buttons = [...document.querySelectorAll('.shell button')].map((b) => [b, b.getBoundingClientRect()]);
    for (const [i, [a, ra]] of buttons.entries())
      for (const [b, rb] of buttons.slice(i + 1))
        if (ra.left < rb.right && rb.left < ra.right && ra.top < rb.bottom && rb.top < ra.bottom)
          found.push(`covers: ${name(a)} / ${name(b)}`);
    return found;
  });
}

// axe-core in the page; the serious and critical violations, by rule and target.
export async function axeViolations(page) {
  await page.addScriptTag({ path: join(uiDir, 'node_modules', 'axe-core', 'axe.min.js') });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}
