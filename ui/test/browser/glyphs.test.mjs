// Every character that the drawings show must be drawable with Debian's default font alone, so
// that no drawing shows an empty box on a computer without extra fonts (an emoji, say).
//
// The browser here sees only the DejaVu faces of fonts-dejavu-core (a fontconfig file of its own),
// so an emoji font installed on this machine cannot hide a character that a plain desktop lacks.
// Each character is drawn on a canvas in its own text's font and compared with a character that
// no font has (a private-use code point): Chromium draws every character it cannot find as the
// same empty box, so a match means the box.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { openPage, shot, useBrowser } from './harness.mjs';

const DEJAVU_DIR = '/usr/share/fonts/truetype/dejavu';
const DEJAVU_CORE = ['Sans', 'Sans-Bold', 'SansMono', 'SansMono-Bold', 'Serif', 'Serif-Bold'].map((f) => `DejaVu${f}.ttf`);

function dejavuOnly() {
  const dir = mkdtempSync(join(tmpdir(), 'zelq-fonts-'));
  after(() => rmSync(dir, { recursive: true, force: true }));
  mkdirSync(join(dir, 'fonts'));
  for (const file of DEJAVU_CORE) symlinkSync(join(DEJAVU_DIR, file), join(dir, 'fonts', file));
  writeFileSync(
    join(dir, 'fonts.conf'),
    `<?xml version="1.0"?>
<fontconfig><dir>${dir}/fonts</dir><cachedir>${dir}/cache</cachedir></fontconfig>
`,
  );
  return { FONTCONFIG_FILE: join(dir, 'fonts.conf') };
}

useBrowser({ env: dejavuOnly() });

// The characters (grapheme clusters) of `texts` ([{font, text}], font without its size) that are
// drawn as the empty box.
function boxed(page, texts) {
  return page.evaluate((texts) => {
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 64;
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    const pixels = (font, s) => {
      ctx.clearRect(0, 0, 64, 64);
      ctx.font = `${font.weight} 40px ${font.family}`;
      ctx.textBaseline = 'middle';
      ctx.fillText(s, 4, 32);
      return ctx.getImageData(0, 0, 64, 64).data.join();
    };
    const found = new Set();
    for (const { font, text } of texts) {
      const box = pixels(font, '\u{10FFFD}');
      for (const { segment } of new Intl.Segmenter().segment(text))
        if (segment.trim() !== '' && pixels(font, segment) === box) found.add(segment);
    }
    return [...found];
  }, texts);
}

// Each text of every drawing on screen, with the font it is drawn in.
const drawingTexts = (page) =>
  page.locator('svg text').evaluateAll((els) =>
    els.map((el) => {
      const style = getComputedStyle(el);
      return { font: { weight: style.fontWeight, family: style.fontFamily }, text: el.textContent };
    }),
  );

const sans = (weight) => ({ weight, family: 'sans-serif' });

test('the check sees a character no font here has, and only that', async () => {
  const page = await openPage({ update: 'hang' });
  assert.deepEqual(
    await boxed(page, [
      { font: sans(400), text: '🔍 Developer Mode' },
      { font: sans(700), text: '🛠 A1B2C3 ✓' },
    ]),
    ['🔍', '🛠'],
  );
});

test("every drawing of both brands, and the logos, are drawn with Debian's default font", async () => {
  const page = await openPage(
    {
      update: null,
      answers: {
        get_saved_tv: { resolve: { ip: '', installed_version: null, brand: null } },
        samsung_scan: { resolve: { local_ip: '192.168.1.10', tvs: [], blocked: false } },
      },
    },
    { locale: 'en-US' },
  );
  await page.locator('.shell').waitFor();
  const logos = await drawingTexts(page);
  assert.equal(logos.length, 2);

  await page.getByRole('button', { name: 'LG', exact: true }).click();
  assert.equal(await page.locator('svg.illus').count(), 5);
  const lg = await drawingTexts(page);
  assert.ok(lg.length > logos.length, 'the drawings have texts');
  await shot(page, 'fonts-en-lg-2-prepare');

  await page.getByRole('button', { name: 'Back' }).click();
  await page.getByRole('button', { name: 'Samsung', exact: true }).click();
  assert.equal(await page.locator('svg.illus').count(), 4);
  const samsung = await drawingTexts(page);
  await shot(page, 'fonts-en-samsung-2-prepare');

  assert.deepEqual(await boxed(page, [...logos, ...lg, ...samsung]), []);
  assert.deepEqual(page.errors, []);
});

// Not drawings, but symbols in the page's text: the step bar's and the install progress's marks.
test("the page's marks ✓ ● ○ are drawn with Debian's default font", async () => {
  const page = await openPage({ update: 'hang' });
  const family = await page.evaluate(() => getComputedStyle(document.documentElement).fontFamily);
  const marks = [400, 600, 700].map((weight) => ({ font: { weight, family }, text: '✓●○' }));
  assert.deepEqual(await boxed(page, marks), []);
});
