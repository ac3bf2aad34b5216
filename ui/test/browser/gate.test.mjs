// The start-up self-update screen in a real browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openPage, shot, useBrowser } from './harness.mjs';

useBrowser();

const heading = (page) => page.locator('.self-update h1').textContent();
const line = (page) => page.locator('.self-update .muted').textContent();
const barWidth = (page) => page.locator('.self-update-bar > div').evaluate((el) => el.style.width);
const wizardShown = (page) => page.locator('.shell').waitFor({ timeout: 5000 });

// Watches the document from before the page's first script: whether a bar was ever drawn.
function watchForBar() {
  window.__barSeen = false;
  new MutationObserver(() => {
    if (document.querySelector('.self-update-bar')) window.__barSeen = true;
  }).observe(document, { subtree: true, childList: true });
}
const barSeen = (page) => page.evaluate(() => window.__barSeen);

test('no update: the wizard comes, no bar is ever drawn', async () => {
  const page = await openPage({ update: null }, { init: watchForBar });
  await wizardShown(page);
  assert.equal(await barSeen(page), false);
  assert.deepEqual(page.errors, []);
});

test('the bar watch sees a bar that is drawn', async () => {
  // The watch of the test above can fail: here the gate draws the bar, and the watch says so.
  const page = await openPage({ update: { version: '0.4.0' } }, { init: watchForBar });
  await page.locator('.self-update-bar').waitFor();
  assert.equal(await barSeen(page), true);
});

test('an update shows its version and the progress arithmetic, then restarts', async () => {
  const page = await openPage({ update: { version: '0.4.0' } }, { locale: 'es-AR' });
  await page.locator('.self-update-bar').waitFor();
  assert.equal(await heading(page), 'Actualizando ZELQ TV INSTALL a la versión 0.4.0…');
  assert.equal(await line(page), '0% · No cierres el programa. Se volverá a abrir solo al terminar.');
  await page.evaluate(() => {
    __fake.updaterEvent({ event: 'Started', data: { contentLength: 3 } });
    __fake.updaterEvent({ event: 'Progress', data: { chunkLength: 1 } });
  });
  assert.equal(await line(page), '33% · No cierres el programa. Se volverá a abrir solo al terminar.');
  assert.equal(await barWidth(page), '33%');
  await shot(page, 'es-selfupdate-33');
  await page.evaluate(() => __fake.updaterEvent({ event: 'Progress', data: { chunkLength: 2 } }));
  assert.match(await line(page), /^99% · /);
  await page.evaluate(() => __fake.updaterEvent({ event: 'Finished' }));
  assert.match(await line(page), /^100% · /);
  await page.evaluate(() => __fake.finishDownload(true));
  await page.waitForFunction(() => window.__fake.relaunched);
  assert.equal(await page.locator('.shell').count(), 0, 'it stays on the update screen while restarting');
});

test('without a content length the bar waits for the finish event', async () => {
  const page = await openPage({ update: { version: '0.4.0' } }, { locale: 'en-US' });
  await page.locator('.self-update-bar').waitFor();
  assert.equal(await heading(page), 'Updating ZELQ TV INSTALL to version 0.4.0…');
  await page.evaluate(() => {
    __fake.updaterEvent({ event: 'Started', data: {} });
    __fake.updaterEvent({ event: 'Progress', data: { chunkLength: 500 } });
  });
  assert.equal(await barWidth(page), '0%');
  await shot(page, 'en-selfupdate-0');
  await page.evaluate(() => __fake.updaterEvent({ event: 'Finished' }));
  assert.equal(await barWidth(page), '100%');
});

test('a check slower than 10 s gives way to the wizard at 10 s', async () => {
  const page = await openPage({ update: 'hang' }, { clock: true });
  assert.equal(await heading(page), 'Buscando actualizaciones…');
  await shot(page, 'es-selfupdate-checking');
  await page.clock.runFor(9_900);
  assert.equal(await page.locator('.shell').count(), 0);
  await page.clock.runFor(200);
  await wizardShown(page);
});

test('a failure after the bar appeared gives the wizard', async () => {
  const page = await openPage({ update: { version: '0.4.0' } });
  await page.locator('.self-update-bar').waitFor();
  await page.evaluate(() => {
    __fake.updaterEvent({ event: 'Started', data: { contentLength: 10 } });
    __fake.updaterEvent({ event: 'Progress', data: { chunkLength: 1 } });
    __fake.finishDownload(false);
  });
  await wizardShown(page);
  assert.equal(await page.evaluate(() => window.__fake.relaunched), false);
});

// A download slower than the user's patience: after the limit they may go on with the running
// version, and the backend is told to stop (and remove) the download. Not before the limit.
for (const [locale, slow, goOn] of [
  ['es-ES', 'La descarga está tardando', 'Seguir sin actualizar'],
  ['en-US', 'The download is taking a while', 'Continue without updating'],
]) {
  test(`a slow download lets the user go on after the limit (${locale})`, async () => {
    const page = await openPage({ update: { version: '0.4.0' } }, { locale, clock: true });
    await page.clock.runFor(100); // the gate starts from an effect, after the first frame
    await page.locator('.self-update-bar').waitFor();
    await page.evaluate(() => {
      __fake.updaterEvent({ event: 'Started', data: { contentLength: 1000 } });
      __fake.updaterEvent({ event: 'Progress', data: { chunkLength: 10 } });
    });
    await page.clock.runFor(29_000);
    assert.equal(await page.locator('.self-update button').count(), 0, 'no way out before the limit');
    await page.clock.runFor(1_500);
    const button = page.getByRole('button', { name: goOn });
    await button.waitFor();
    assert.match(await page.locator('.self-update-slow').textContent(), new RegExp(`^${slow}`));
    await shot(page, `${locale.slice(0, 2)}-selfupdate-slow`);
    assert.equal(await page.evaluate(() => window.__fake.cancelled), 0);
    await button.click();
    await wizardShown(page);
    assert.equal(await page.evaluate(() => window.__fake.cancelled), 1, 'the download is stopped');
    // The stopped download's failure arrives later and changes nothing.
    await page.evaluate(() => __fake.finishDownload(false));
    await wizardShown(page);
    assert.equal(await page.locator('.self-update').count(), 0);
    assert.equal(await page.evaluate(() => window.__fake.relaunched), false);
    assert.deepEqual(page.errors, []);
  });
}

test('once the download is done the install is not offered to be left', async () => {
  const page = await openPage({ update: { version: '0.4.0' } }, { clock: true });
  await page.clock.runFor(100); // the gate starts from an effect, after the first frame
  await page.locator('.self-update-bar').waitFor();
  await page.evaluate(() => {
    __fake.updaterEvent({ event: 'Started', data: { contentLength: 10 } });
    __fake.updaterEvent({ event: 'Progress', data: { chunkLength: 10 } });
    __fake.updaterEvent({ event: 'Finished' });
  });
  await page.clock.runFor(31_000);
  assert.equal(await page.locator('.self-update button').count(), 0);
});
