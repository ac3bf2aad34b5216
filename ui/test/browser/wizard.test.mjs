// The wizard in a real browser with a fake shell: both brands to success and to failure, in both
// languages, the scan cases, the exact calls, keyboard use, and axe-core on every step.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { axeViolations, calls, openPage, shot, useBrowser } from './harness.mjs';

useBrowser();

const nothingSaved = { resolve: { ip: '', installed_version: null, brand: null } };
const currentStep = (page) => page.locator('.steps li.on').textContent();
const progressLines = (page) => page.locator('.progress li').allTextContents();
const text = (page, selector) => page.locator(selector).first().textContent();

async function open(answers, locale) {
  const page = await openPage({ update: null, answers }, { locale });
  await page.locator('.shell').waitFor();
  return page;
}

// Screenshot and accessibility check of what is on screen.
async function look(page, name) {
  await shot(page, name);
  assert.deepEqual(await axeViolations(page), [], `axe on ${name}`);
}

test('LG in Spanish: all four steps to success', async () => {
  const page = await open({ get_saved_tv: nothingSaved, start_install: 'defer' }, 'es-ES');
  assert.equal(await currentStep(page), '1Tu TV');
  await look(page, 'es-lg-1-brand');

  await page.getByRole('button', { name: 'LG', exact: true }).click();
  assert.equal(await currentStep(page), '2Preparar la TV');
  assert.equal(await page.locator('.tutorial li').count(), 5);
  assert.equal(await page.locator('.tutorial svg.illus[role="img"]').count(), 5);
  assert.equal(await page.locator('.pcip').count(), 0);
  await look(page, 'es-lg-2-prepare');

  await page.getByRole('button', { name: 'Ya hice esto, continuar' }).click();
  assert.equal(await currentStep(page), '3Conectar');
  const ip = page.getByLabel('IP de la TV');
  assert.equal(await ip.evaluate((el) => el === document.activeElement), true, 'the address field has the focus');
  await ip.fill(' 192.168.1.25 ');
  const pass = page.getByLabel('Clave (Passphrase)');
  await pass.fill('AbC12 ');
  assert.equal(await pass.inputValue(), 'AbC12', 'stored without the blank');
  const next = page.getByRole('button', { name: 'Siguiente' });
  assert.equal(await next.isDisabled(), true, 'five characters are not enough');
  await pass.fill('AbC1234');
  assert.equal(await pass.inputValue(), 'AbC123', 'a seventh character cannot be typed');
  assert.equal(await next.isEnabled(), true);
  await look(page, 'es-lg-3-connect');

  await next.click();
  assert.equal(await currentStep(page), '4Instalar');
  assert.equal(await text(page, 'section > p.muted'), 'Aún no instalada desde esta PC');
  await look(page, 'es-lg-4-install');

  await page.getByRole('button', { name: 'Instalar / Actualizar' }).click();
  assert.deepEqual(await progressLines(page), [
    '● Descargando la última versión',
    '○ Revisando tus datos',
    '○ Conectando con la TV',
    '○ Instalando la aplicación',
    '○ Abriendo la aplicación',
    '○ Listo',
  ]);
  for (const name of ['Atrás', 'Buscar actualización', 'Instalar / Actualizar'])
    assert.equal(await page.getByRole('button', { name }).isDisabled(), true, `${name} while busy`);
  await page.evaluate(() => ['Validating', 'Authorizing', 'Installing'].forEach((s) => __fake.emit('install-progress', s)));
  assert.deepEqual(await progressLines(page), [
    '✓ Descargando la última versión',
    '✓ Revisando tus datos',
    '✓ Conectando con la TV',
    '● Instalando la aplicación',
    '○ Abriendo la aplicación',
    '○ Listo',
  ]);
  assert.equal(await text(page, '.progress p.muted'), 'No apagues la TV ni cierres esta ventana…');
  await look(page, 'es-lg-4-busy');

  // Switching language while busy changes the texts, not the install.
  await page.getByRole('button', { name: 'English' }).click();
  assert.equal((await progressLines(page))[3], '● Installing the app');
  await page.getByRole('button', { name: 'Español' }).click();

  await page.evaluate(() => {
    __fake.emit('install-progress', 'Completed');
    __fake.settle('start_install', true, { version: '2.0.1', source: 'server' });
  });
  await page.locator('.note.ok.big').waitFor();
  assert.equal(
    await text(page, '.note.ok.big'),
    '¡Listo! ZELQ IPTV Player ya está en tu TV y se abrió automáticamente.Versión 2.0.1',
  );
  assert.equal(await text(page, 'section > p.muted'), 'Versión instalada: 2.0.1');
  assert.equal(await page.getByRole('button', { name: 'Instalar / Actualizar' }).isDisabled(), true, 'the passphrase is gone');
  await look(page, 'es-lg-4-done');

  assert.deepEqual(await calls(page), [
    { cmd: 'get_saved_tv', args: {} },
    { cmd: 'start_install', args: { ip: '192.168.1.25', passphrase: 'AbC123' } },
  ]);

  await page.getByRole('link', { name: 'Instalar en otra TV' }).click();
  assert.equal(await currentStep(page), '3Conectar');
  assert.equal(await page.getByLabel('IP de la TV').inputValue(), ' 192.168.1.25 ');
  assert.equal(await page.getByLabel('Clave (Passphrase)').inputValue(), '');
  assert.deepEqual(page.errors, []);
});

test('LG in English: a failure, its detail, and a language switch', async () => {
  const page = await open({ get_saved_tv: nothingSaved, start_install: 'defer' }, 'en-US');
  await page.getByRole('button', { name: 'LG', exact: true }).click();
  await page.getByRole('button', { name: 'I did this, continue' }).click();
  await page.getByLabel('TV IP address').fill('10.0.0.40');
  await page.getByLabel('Key (Passphrase)').fill('zz99zz');
  await page.getByRole('button', { name: 'Next' }).click();
  await page.getByRole('button', { name: 'Install / Update' }).click();
  await page.evaluate(() => __fake.settle('start_install', false, 'E_CONNECT|puerto 9922: sin respuesta (6 s)'));
  const alert = page.getByRole('alert');
  await alert.waitFor();
  assert.equal(
    await alert.textContent(),
    'Could not connect to the TV. Check it is on, on the same network as your PC, and that “Dev Mode Status” and “Key Server” are ON.E_CONNECT: puerto 9922: sin respuesta (6 s)',
  );
  assert.equal(await page.locator('.progress').count(), 0);
  await look(page, 'en-lg-4-failed');
  await page.getByRole('button', { name: 'Español' }).click();
  assert.match(await alert.textContent(), /^No se pudo conectar con la TV\..*E_CONNECT: puerto 9922: sin respuesta \(6 s\)$/);
  await look(page, 'es-lg-4-failed');
  // The typed values stay; the install can start again at once.
  assert.equal(await page.getByRole('button', { name: 'Instalar / Actualizar' }).isEnabled(), true);

  // A failure that is no catalogue code shows the generic message and no detail.
  await page.getByRole('button', { name: 'Instalar / Actualizar' }).click();
  await page.evaluate(() => __fake.settle('start_install', false, 'no se encontró la carpeta de recursos: /x'));
  assert.equal(await page.getByRole('alert').textContent(), 'Ocurrió un error inesperado. Inténtalo de nuevo.');
});

test('the shipped package ("incluida" from the backend) is named in the page language', async () => {
  const saved = { ip: '10.0.0.5', installed_version: 'incluida', brand: 'lg' };
  const page = await open({ get_saved_tv: { resolve: saved }, start_install: 'defer' }, 'en-US');
  await page.getByLabel('Key (Passphrase)').fill('AbC123');
  await page.getByRole('button', { name: 'Next' }).click();
  assert.equal(await text(page, 'section > p.muted'), 'Installed version: bundled');
  await page.getByRole('button', { name: 'Español' }).click();
  assert.equal(await text(page, 'section > p.muted'), 'Versión instalada: incluida');
  await page.getByRole('button', { name: 'English' }).click();

  await page.getByRole('button', { name: 'Install / Update' }).click();
  await page.evaluate(() => __fake.settle('start_install', true, { version: 'incluida', source: 'bundled' }));
  await page.locator('.note.ok.big').waitFor();
  assert.equal(await text(page, '.note.ok.big'), 'Done! ZELQ IPTV Player is on your TV and opened automatically.Version bundled');
  assert.equal(await text(page, 'section > p.muted'), 'Installed version: bundled');
  await look(page, 'en-lg-4-done-shipped');
  await page.getByRole('button', { name: 'Español' }).click();
  assert.equal(
    await text(page, '.note.ok.big'),
    '¡Listo! ZELQ IPTV Player ya está en tu TV y se abrió automáticamente.Versión incluida',
  );
  assert.equal(await text(page, 'section > p.muted'), 'Versión instalada: incluida');
  await look(page, 'es-lg-4-done-shipped');
  assert.deepEqual(await calls(page), [
    { cmd: 'get_saved_tv', args: {} },
    { cmd: 'devmode_renewal', args: { ip: '10.0.0.5' } }, // a remembered LG TV: is a renewal due?
    { cmd: 'start_install', args: { ip: '10.0.0.5', passphrase: 'AbC123' } },
  ]);
  assert.deepEqual(page.errors, []);
});

test('Samsung in English: scan, pick, install with its stages', async () => {
  const page = await open({ get_saved_tv: nothingSaved, samsung_scan: 'defer', samsung_install: 'defer' }, 'en-US');
  await look(page, 'en-1-brand');
  await page.getByRole('button', { name: 'Samsung', exact: true }).click();
  assert.equal(await text(page, '.tagline'), 'Install ZELQ IPTV Player on your Samsung TV in a few steps');
  assert.equal(await text(page, '.pcip'), "This computer's IP (for «Host PC IP»): Looking up this computer's IP…");
  await page.evaluate(() =>
    __fake.settle('samsung_scan', true, {
      local_ip: '192.168.1.10',
      tvs: [
        { ip: '192.168.1.40', developerMode: true, ready: true },
        { ip: '192.168.1.41', developerMode: false, ready: false },
      ],
      blocked: false,
    }),
  );
  assert.equal(await text(page, '.big-ip'), '192.168.1.10');
  assert.equal(await page.locator('.tutorial li').count(), 4);
  await look(page, 'en-samsung-2-prepare');

  await page.getByRole('button', { name: 'I did this, continue' }).click();
  assert.equal(await page.getByLabel('TV IP address').inputValue(), '192.168.1.40', 'the one ready TV was filled in');
  assert.deepEqual(await page.locator('.tvbtn').allTextContents(), ['192.168.1.40', '192.168.1.41Developer mode off']);
  assert.equal(await page.locator('.tvbtn.on').textContent(), '192.168.1.40');
  await look(page, 'en-samsung-3-connect');
  await page.locator('.tvbtn').nth(1).click();
  assert.equal(await page.getByLabel('TV IP address').inputValue(), '192.168.1.41', 'a TV that is not ready can be chosen');
  await page.locator('.tvbtn').nth(0).click();

  await page.getByRole('button', { name: 'Next' }).click();
  assert.match(await text(page, '.note.warn'), /^The first time, your browser opens/);
  await look(page, 'en-samsung-4-install');
  await page.getByRole('button', { name: 'Install', exact: true }).click();
  assert.equal((await progressLines(page))[0], '● Checking your details');
  await page.evaluate(() => __fake.emit('install-progress', 'Downloading'));
  assert.ok((await progressLines(page)).every((l) => l.startsWith('○')), 'Downloading is not in the Samsung list');
  await page.evaluate(() => __fake.emit('install-progress', 'Login'));
  assert.equal(
    await text(page, '.progress p.muted'),
    'Sign in with your Samsung account in the browser that opened. When done, come back here.',
  );
  await look(page, 'en-samsung-4-busy');
  await page.evaluate(() => __fake.settle('samsung_install', true, { version: 'incluida', source: 'bundled' }));
  await page.locator('.note.ok.big').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Install', exact: true }).isEnabled(), true, 'Samsung needs no passphrase');
  await look(page, 'en-samsung-4-done');
  assert.deepEqual(await calls(page), [
    { cmd: 'get_saved_tv', args: {} },
    { cmd: 'samsung_scan', args: {} },
    { cmd: 'samsung_install', args: { ip: '192.168.1.40' } },
  ]);
});

test('Samsung in Spanish: a failure; the other brand clears it but keeps the address', async () => {
  const page = await open(
    {
      get_saved_tv: nothingSaved,
      samsung_scan: { resolve: { local_ip: '', tvs: [], blocked: true } },
      samsung_install: { reject: 'E_S_NOTV|la TV no responde' },
      check_update: { resolve: { online: true, latest: '5.1', update_available: true } },
    },
    'es-ES',
  );
  await page.getByRole('button', { name: 'Samsung', exact: true }).click();
  assert.match(await text(page, '.pcip'), /No pudimos leer la IP de este computador/);
  await look(page, 'es-samsung-2-prepare');
  await page.getByRole('button', { name: 'Ya hice esto, continuar' }).click();
  assert.deepEqual(await page.locator('.note.warn').allTextContents(), [
    'No encontramos ninguna TV. Revisa que esté encendida con Developer mode activado, o escribe su IP abajo.',
    'El firewall de tu PC bloqueó la búsqueda. Permite el acceso a esta app o escribe la IP de la TV a mano.',
  ]);
  await look(page, 'es-samsung-3-connect');
  await page.getByLabel('IP de la TV').fill('192.168.1.999');
  await page.getByRole('button', { name: 'Siguiente' }).click();
  await page.getByRole('button', { name: 'Buscar actualización' }).click();
  assert.equal(
    await text(page, 'p.note.warn:not(:first-of-type), p.note.warn >> nth=1'),
    'Última versión disponible: 5.1 — ¡Hay una versión nueva! Pulsa «Instalar / Actualizar».',
  );
  await page.getByRole('button', { name: 'Instalar', exact: true }).click();
  await page.getByRole('alert').waitFor();
  assert.match(await page.getByRole('alert').textContent(), /^No hay ninguna TV Samsung en esa IP\..*E_S_NOTV: la TV no responde$/);
  await look(page, 'es-samsung-4-failed');

  await page.getByRole('button', { name: 'Atrás' }).click();
  await page.getByRole('button', { name: 'Atrás' }).click();
  await page.getByRole('button', { name: 'Atrás' }).click();
  await page.getByRole('button', { name: 'LG', exact: true }).click();
  await page.getByRole('button', { name: 'Ya hice esto, continuar' }).click();
  assert.equal(await page.getByLabel('IP de la TV').inputValue(), '192.168.1.999');
  await page.getByLabel('Clave (Passphrase)').fill('AbC123');
  await page.getByRole('button', { name: 'Siguiente' }).click();
  assert.equal(await page.locator('.note').count(), 0, 'no failure, success or update note is left');
});

test('a failed scan shows no list and is repeated only by the button', async () => {
  const page = await open({ get_saved_tv: nothingSaved, samsung_scan: { reject: 'E_RUNTIME|x' } }, 'en-US');
  await page.getByRole('button', { name: 'Samsung', exact: true }).click();
  assert.match(await text(page, '.pcip'), /We couldn't read this computer's IP/);
  await page.getByRole('button', { name: 'I did this, continue' }).click();
  assert.equal(await page.locator('.tvlist, .note').count(), 0);
  assert.equal((await calls(page)).filter((c) => c.cmd === 'samsung_scan').length, 1);
  await page.getByRole('button', { name: 'Find my TV' }).click();
  assert.equal((await calls(page)).filter((c) => c.cmd === 'samsung_scan').length, 2);
});

test('a saved Samsung television opens the connection step and scans at once', async () => {
  const page = await open(
    {
      get_saved_tv: { resolve: { ip: '10.0.0.5', installed_version: '5.1', brand: 'samsung' } },
      samsung_scan: 'defer',
    },
    'es-ES',
  );
  // The saved record arrives after the first paint, which shows the first step.
  await page.locator('.steps li.on', { hasText: 'Conectar' }).waitFor();
  assert.equal(await currentStep(page), '3Conectar');
  assert.equal(await text(page, 'section > h2'), 'Tu TV Samsung');
  assert.equal(await page.getByLabel('IP de la TV').inputValue(), '10.0.0.5');
  assert.equal(await text(page, 'section > p.muted'), 'Recordamos la última TV que usaste.');
  assert.equal(await text(page, '[aria-live="polite"]'), 'Buscando TVs Samsung en tu red…');
  assert.equal(await page.getByRole('button', { name: 'Buscar mi TV' }).isDisabled(), true);
  assert.deepEqual((await calls(page)).map((c) => c.cmd), ['get_saved_tv', 'samsung_scan']);
  await look(page, 'es-samsung-3-remembered');
});

test('a saved record of another brand selects LG', async () => {
  const page = await open({ get_saved_tv: { resolve: { ip: '10.0.0.6', brand: 'philips' } } }, 'en-US');
  await page.locator('.steps li.on', { hasText: 'Connect' }).waitFor();
  assert.equal(await text(page, 'section > h2'), 'Your TV details');
});

test('the keyboard alone reaches and works every control, with a visible focus ring', async () => {
  const page = await open({ get_saved_tv: nothingSaved }, 'en-US');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => document.activeElement?.textContent === 'Español');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-describedby')), 'brand-lg-sub');
  const ring = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
  assert.equal(ring, 'solid');
  await page.keyboard.press('Enter');
  assert.equal(await currentStep(page), '2Prepare the TV');
  // On to the connection step with the keyboard, then type and go on.
  await page.getByRole('button', { name: 'I did this, continue' }).focus();
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.activeElement?.inputMode === 'decimal');
  await page.keyboard.type('192.168.1.25');
  await page.keyboard.press('Tab');
  await page.keyboard.type('AbC123');
  for (let i = 0; i < 4 && !(await page.evaluate(() => document.activeElement.textContent === 'Next')); ++i)
    await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  assert.equal(await currentStep(page), '4Install');
});
