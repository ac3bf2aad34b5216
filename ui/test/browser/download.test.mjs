// The package download on the install step in a real browser: the bar and its number in both
// languages, never backwards nor past 100 %, gone when the next stage starts; and, for Samsung,
// the megabytes of a download without a length.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { axeViolations, openPage, shot, useBrowser } from './harness.mjs';

useBrowser();

const download = (page, received, total) =>
  page.evaluate(([received, total]) => __fake.emit('download-progress', { received, total }), [received, total]);
const stage = (page, name) => page.evaluate((name) => __fake.emit('install-progress', name), name);
const barText = (page) => page.locator('.download-text').textContent();
const fillWidth = (page) =>
  page.locator('.download-bar > div').evaluate((el) => el.getBoundingClientRect().width / el.parentElement.clientWidth);

// An install started from a remembered television, stopped where the test plays the backend.
async function installing(brand, locale) {
  const saved = { ip: '192.168.1.25', installed_version: null, brand };
  const page = await openPage(
    { update: null, answers: { get_saved_tv: { resolve: saved }, start_install: 'defer', samsung_install: 'defer', samsung_scan: { resolve: { local_ip: '', tvs: [], blocked: false } } } },
    { locale },
  );
  await page.locator('.shell').waitFor();
  if (brand === 'lg') await page.locator('input[maxlength="6"]').fill('AbC123');
  await page.locator('.actions .primary').click();
  await page.locator('.actions .primary').click();
  await page.locator('.progress').waitFor();
  return page;
}

for (const [locale, texts] of [
  ['es-ES', { line: '● Descargando la última versión', p40: '40 %', p100: '100 %', told: 'Descarga: 40 %', lang: 'es' }],
  ['en-US', { line: '● Downloading the latest version', p40: '40%', p100: '100%', told: 'Download: 40%', lang: 'en' }],
]) {
  test(`LG in ${locale}: a bar under the downloading stage that only moves forward`, async () => {
    const page = await installing('lg', locale);
    assert.equal(await page.locator('.download').count(), 0, 'nothing before the download begins');

    await download(page, 0, 30_000_000);
    await download(page, 12_000_000, 30_000_000);
    const line = page.locator('.progress li.now');
    assert.equal(await line.locator('.download').count(), 1, 'under the current, downloading line');
    assert.ok((await line.textContent()).startsWith(texts.line));
    assert.equal(await barText(page), texts.p40);
    const bar = page.getByRole('progressbar');
    assert.equal(await bar.getAttribute('aria-valuenow'), '40');
    assert.equal(await bar.getAttribute('aria-valuetext'), texts.p40);
    assert.equal(await page.locator('.download [aria-live="polite"]').textContent(), texts.told);
    await page.waitForTimeout(300); // the fill's width animates over .2 s
    assert.ok(Math.abs((await fillWidth(page)) - 0.4) < 0.02, `fill at 40 %: ${await fillWidth(page)}`);
    await shot(page, `${texts.lang}-lg-4-download`);
    assert.deepEqual(await axeViolations(page), [], 'axe with the bar');

    await download(page, 3_000_000, 30_000_000);
    assert.equal(await barText(page), texts.p40, 'never backwards');
    await download(page, 31_000_000, 30_000_000);
    assert.equal(await barText(page), texts.p100, 'never past 100 %');
    await page.waitForTimeout(300);
    assert.ok((await fillWidth(page)) <= 1.0001);

    await stage(page, 'Validating');
    assert.equal(await page.locator('.download').count(), 0, 'gone once the next stage starts');
    await download(page, 31_000_000, 30_000_000);
    assert.equal(await page.locator('.download').count(), 0, 'a late count does not bring it back');
    assert.deepEqual(page.errors, []);
  });
}

test('Samsung in Spanish: the megabytes of a download without a length, above the list', async () => {
  const page = await installing('samsung', 'es-ES');
  await stage(page, 'Downloading');
  await download(page, 0, null);
  await download(page, 7_340_000, null);
  assert.equal(await barText(page), '7,3 MB descargados');
  const bar = page.getByRole('progressbar');
  assert.equal(await bar.getAttribute('aria-valuenow'), null, 'no value without a length');
  assert.match(await page.locator('.download-alone').textContent(), /^Descargando la última versión/);
  await shot(page, 'es-samsung-4-download');
  assert.deepEqual(await axeViolations(page), [], 'axe with the bar');
  await page.getByRole('button', { name: 'English' }).click();
  assert.equal(await barText(page), '7.3 MB downloaded');
  await shot(page, 'en-samsung-4-download');
  await stage(page, 'Validating');
  assert.equal(await page.locator('.download').count(), 0);
  assert.deepEqual(page.errors, []);
});
