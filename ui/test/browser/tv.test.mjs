// The television's own troubles on the page, in a real browser with a fake shell, in both
// languages: the Developer Mode note after an LG install, the reminder to renew at start, every
// finding of "Check the TV" for both brands (and the check made by itself after a failed install),
// and "Copy details" through the clipboard and its fallbacks. Each screen is photographed, checked
// with axe-core and checked for anything that sticks out or covers something, in the window's
// size and, for the larger screens, in the smallest the window allows.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { axeViolations, calls, openPage, overflowing, shot, SMALLEST_WINDOW, useBrowser } from './harness.mjs';

useBrowser();

const NOW = new Date('2026-12-17T19:00:00Z');
const fresh = { resolve: { renewed_at: '2026-12-10T12:00:00Z', failed_at: null, failure: null } };
const savedTv = (brand, ip = '192.168.1.25') => ({ resolve: { ip, installed_version: '2.0.1', brand } });
const noScan = { resolve: { local_ip: '192.168.1.10', tvs: [], blocked: false } };
const locales = [
  ['es', 'es-ES'],
  ['en', 'en-US'],
];

async function open(answers, locale, options = {}) {
  const page = await openPage({ update: null, answers }, { locale, now: NOW, ...options });
  await page.locator('.shell').waitFor();
  return page;
}

// Screenshot, accessibility, and nothing out of place.
async function look(page, name) {
  await shot(page, name);
  assert.deepEqual(await axeViolations(page), [], `axe on ${name}`);
  assert.deepEqual(await overflowing(page), [], `layout of ${name}`);
}

// The same screen again in the smallest window.
async function lookSmall(page, name) {
  await page.setViewportSize(SMALLEST_WINDOW);
  await look(page, `${name}-small`);
  await page.setViewportSize({ width: 960, height: 700 });
}

const texts = {
  es: {
    pass: 'Clave (Passphrase)',
    install: 'Instalar / Actualizar',
    next: 'Siguiente',
    why: 'LG borra las apps instaladas con Developer Mode cuando termina la sesión de Developer Mode.',
    renewed:
      'LG borra las apps instaladas con Developer Mode cuando termina la sesión de Developer Mode. Esta instalación renovó hoy la sesión.',
    renewalFailed: 'Esta vez no se pudo renovar la sesión: abre Developer Mode en la TV y pulsa «Extend».',
    keep: 'Para conservar la app, vuelve a ejecutar este instalador cada pocas semanas o pulsa «Extend» en Developer Mode en la TV. Developer Mode muestra cuánto tiempo le queda a la sesión.',
  },
  en: {
    pass: 'Key (Passphrase)',
    install: 'Install / Update',
    next: 'Next',
    why: 'LG removes apps installed through Developer Mode when the Developer Mode session ends.',
    renewed:
      'LG removes apps installed through Developer Mode when the Developer Mode session ends. This install renewed the session today.',
    renewalFailed: 'This time the session could not be renewed: open Developer Mode on the TV and press “Extend”.',
    keep: 'To keep the app, run this installer again every few weeks, or press “Extend” in Developer Mode on the TV. Developer Mode shows how much time the session has left.',
  },
};

for (const [lang, locale] of locales) {
  const x = texts[lang];

  test(`${locale}: the done screen's Developer Mode note, renewed and not`, async () => {
    const page = await open({ get_saved_tv: savedTv('lg'), devmode_renewal: fresh, start_install: 'defer' }, locale);
    assert.equal(await page.locator('.reminder').count(), 0, 'renewed a week ago: no reminder');
    await page.getByLabel(x.pass, { exact: false }).fill('AbC123');
    await page.getByRole('button', { name: x.next }).click();

    await page.getByRole('button', { name: x.install }).click();
    await page.evaluate(() => {
      ['Validating', 'Authorizing', 'Installing'].forEach((s) => __fake.emit('install-progress', s));
      __fake.emit('devmode-renewal', { renewed: true, at: '2026-12-17T19:00:00Z' });
      ['Launching', 'Completed'].forEach((s) => __fake.emit('install-progress', s));
      __fake.settle('start_install', true, { version: '2.0.1', source: 'server' });
    });
    const note = page.locator('.devmode');
    await note.waitFor();
    assert.deepEqual(await note.locator('p').allTextContents(), [x.renewed, x.keep]);
    assert.equal(await note.getAttribute('class'), 'note devmode');
    await look(page, `${lang}-lg-done-renewed`);

    // Installed again, and this time the TV refused the extension: the install still succeeds.
    await page.getByRole('link').last().click();
    await page.getByLabel(x.pass, { exact: false }).fill('AbC123');
    await page.getByRole('button', { name: x.next }).click();
    await page.getByRole('button', { name: x.install }).click();
    await page.evaluate(() => {
      __fake.emit('devmode-renewal', { renewed: false, detail: 'ares-launch: Unknown method "launch" for category "/"' });
      __fake.settle('start_install', true, { version: '2.0.1', source: 'server' });
    });
    await page.locator('.note.ok.big').waitFor();
    assert.equal(await note.getAttribute('class'), 'note warn devmode');
    assert.deepEqual(await note.locator('p').allTextContents(), [
      x.why,
      `${x.renewalFailed}ares-launch: Unknown method "launch" for category "/"`,
      x.keep,
    ]);
    await look(page, `${lang}-lg-done-renewal-failed`);
    await lookSmall(page, `${lang}-lg-done-renewal-failed`);
    assert.deepEqual(page.errors, []);
  });
}

const reminderTexts = {
  es: {
    title: 'Renueva Developer Mode en tu TV LG',
    memory:
      'La sesión de Developer Mode de tu TV LG (192.168.1.25) se renovó por última vez el 2 de noviembre de 2026. LG borra la app cuando la sesión termina. El último intento, el 20 de noviembre de 2026, no funcionó.',
    never:
      'La sesión de Developer Mode de tu TV LG (192.168.1.25) nunca se ha renovado desde esta PC. LG borra la app cuando la sesión termina.',
    renewNow: 'Renovar ahora',
    pass: 'Clave (Passphrase) para renovar',
    renew: 'Renovar',
    refused: 'La TV no aceptó la renovación. Abre Developer Mode en la TV y pulsa «Extend».E_LAUNCH: Unknown method "launch"',
    wrongKey: 'La TV no aceptó la clave. Mira otra vez la «Passphrase» en Developer Mode (a veces cambia) y escríbela de nuevo.',
    renewed: 'Listo: la sesión de Developer Mode se renovó hoy.',
    close: 'Cerrar',
    notNow: 'Ahora no',
  },
  en: {
    title: 'Renew Developer Mode on your LG TV',
    memory:
      'The Developer Mode session of your LG TV (192.168.1.25) was last renewed on November 2, 2026. LG removes the app when the session ends. The last try, on November 20, 2026, did not work.',
    never:
      'The Developer Mode session of your LG TV (192.168.1.25) has never been renewed from this PC. LG removes the app when the session ends.',
    renewNow: 'Renew now',
    pass: 'Key (Passphrase) to renew',
    renew: 'Renew',
    refused: 'The TV did not accept the renewal. Open Developer Mode on the TV and press “Extend”.E_LAUNCH: Unknown method "launch"',
    wrongKey: 'The TV did not accept the key. Check the “Passphrase” in Developer Mode again (it can change) and retype it.',
    renewed: 'Done: the Developer Mode session was renewed today.',
    close: 'Close',
    notNow: 'Not now',
  },
};

for (const [lang, locale] of locales) {
  const x = reminderTexts[lang];

  test(`${locale}: the reminder of a TV renewed 45 days ago, and a renewal refused, then made`, async () => {
    const memory = { renewed_at: '2026-11-02T12:00:00Z', failed_at: '2026-11-20T12:00:00Z', failure: 'la TV no respondió' };
    const page = await open(
      { get_saved_tv: savedTv('lg'), devmode_renewal: { resolve: memory }, renew_devmode: 'defer' },
      locale,
    );
    const reminder = page.getByRole('region', { name: x.title });
    await reminder.waitFor();
    assert.equal(await reminder.locator('p').first().textContent(), x.memory);
    await look(page, `${lang}-reminder`);

    await reminder.getByRole('button', { name: x.renewNow }).click();
    const pass = reminder.getByLabel(x.pass);
    assert.equal(await pass.evaluate((el) => el === document.activeElement), true, 'the passphrase field has the focus');
    const renew = reminder.getByRole('button', { name: x.renew, exact: true });
    await pass.fill('AbC12');
    assert.equal(await renew.isDisabled(), true, 'five characters are not enough');
    await pass.fill('AbC123');
    await look(page, `${lang}-reminder-asking`);
    await pass.press('Enter');
    assert.equal(await pass.isDisabled(), true, 'no second renewal while one runs');

    await page.evaluate(() => __fake.settle('renew_devmode', false, 'E_LAUNCH|Unknown method "launch"'));
    assert.equal(await reminder.getByRole('alert').textContent(), x.refused);
    await look(page, `${lang}-reminder-refused`);
    await lookSmall(page, `${lang}-reminder-refused`);

    await renew.click();
    await page.evaluate(() => __fake.settle('renew_devmode', false, 'E_PASSPHRASE|ssh: handshake failed'));
    assert.match(await reminder.getByRole('alert').textContent(), new RegExp(`^${x.wrongKey.replace(/[()?.]/g, '\\$&')}`));

    await renew.click();
    await page.evaluate(() => __fake.settle('renew_devmode', true, { renewed_at: '2026-12-17T19:00:00Z' }));
    assert.equal(await reminder.getByRole('status').textContent(), x.renewed);
    assert.equal(await page.locator('.reminder').getAttribute('class'), 'note ok reminder');
    await look(page, `${lang}-reminder-renewed`);
    await reminder.getByRole('button', { name: x.close }).click();
    assert.equal(await page.locator('.reminder').count(), 0);

    assert.deepEqual(await calls(page), [
      { cmd: 'get_saved_tv', args: {} },
      { cmd: 'devmode_renewal', args: { ip: '192.168.1.25' } },
      ...Array(3).fill({ cmd: 'renew_devmode', args: { ip: '192.168.1.25', passphrase: 'AbC123' } }),
    ]);
    assert.deepEqual(page.errors, []);
  });

  test(`${locale}: the reminder of a TV never renewed, put off`, async () => {
    const page = await open(
      { get_saved_tv: savedTv('lg'), devmode_renewal: { resolve: { renewed_at: null, failed_at: null, failure: null } } },
      locale,
    );
    const reminder = page.getByRole('region', { name: x.title });
    await reminder.waitFor();
    assert.equal(await reminder.locator('p').first().textContent(), x.never);
    await look(page, `${lang}-reminder-never`);
    await reminder.getByRole('button', { name: x.notNow }).click();
    assert.equal(await page.locator('.reminder').count(), 0);
  });
}

// Every finding, one answer at a time: each check failing as the television would make it fail,
// and all passing.
const lgAnswers = {
  asleep: [
    ['tv_reachable', 'failed', 'nada respondió en 3000, 3001, 9922 ni 9991 (2 s)'],
    ['developer_mode', 'unknown', ''],
    ['key_server', 'unknown', ''],
  ],
  'devmode-off': [
    ['tv_reachable', 'passed', '3000: conexión rechazada'],
    ['developer_mode', 'failed', '9922: conexión rechazada'],
    ['key_server', 'failed', '9991: conexión rechazada'],
  ],
  'keyserver-off': [
    ['tv_reachable', 'passed', '9922: abierto'],
    ['developer_mode', 'passed', '9922: SSH-2.0-dropbear'],
    ['key_server', 'failed', '9991: conexión rechazada'],
  ],
  'all-passing': [
    ['tv_reachable', 'passed', '9922: abierto'],
    ['developer_mode', 'passed', '9922: SSH-2.0-dropbear'],
    ['key_server', 'passed', '9991: HTTP 200'],
  ],
};
const otherPc = { developer_ip: '192.168.1.99', local_addresses: ['127.0.0.1', '192.168.1.10'] };
const samsungAnswers = {
  asleep: [
    ['tv_reachable', 'failed', '8001: sin respuesta (2 s)'],
    ['developer_mode', 'unknown', ''],
    ['developer_ip', 'unknown', ''],
    ['debug_port', 'unknown', ''],
  ],
  'devmode-off': [
    ['tv_reachable', 'passed', '8001: HTTP 200'],
    ['developer_mode', 'failed', 'developerMode: "0"'],
    ['developer_ip', 'unknown', ''],
    ['debug_port', 'failed', '26101: conexión rechazada'],
  ],
  'other-pc': [
    ['tv_reachable', 'passed', '8001: HTTP 200'],
    ['developer_mode', 'passed', 'developerMode: "1"'],
    ['developer_ip', 'failed', 'developerIP: 192.168.1.99', otherPc],
    ['debug_port', 'passed', '26101: abierto'],
  ],
  'port-closed': [
    ['tv_reachable', 'passed', '8001: HTTP 200'],
    ['developer_mode', 'passed', 'developerMode: "1"'],
    ['developer_ip', 'passed', 'developerIP: 192.168.1.10', { developer_ip: '192.168.1.10', local_addresses: ['192.168.1.10'] }],
    ['debug_port', 'failed', '26101: conexión rechazada'],
  ],
  'all-passing': [
    ['tv_reachable', 'passed', '8001: HTTP 200'],
    ['developer_mode', 'passed', 'developerMode: "1"'],
    ['developer_ip', 'passed', 'developerIP: 192.168.1.10', { developer_ip: '192.168.1.10', local_addresses: ['192.168.1.10'] }],
    ['debug_port', 'passed', '26101: abierto'],
  ],
};
const answerOf = (brand, ip, rows) => ({
  brand,
  ip,
  checks: rows.map(([id, status, detail, data]) => ({ id, status, detail, ...(data ? { data } : {}) })),
});

// What each answer shows: [class, text] per line, then the closing line (or null).
const shownLines = {
  es: {
    lg: {
      asleep: [
        [['failed', '✗La TV no responde en 192.168.1.25. Enciéndela (si está en reposo, despiértala con el control) y revisa que esté en la misma red que tu PC y que la IP sea la que muestra Developer Mode.nada respondió en 3000, 3001, 9922 ni 9991 (2 s)']],
        null,
      ],
      'devmode-off': [
        [
          ['passed', '✓La TV responde en 192.168.1.25.'],
          ['failed', '✗Developer Mode está apagado. Abre Developer Mode en la TV y pon «Dev Mode Status» en ON; si ya está en ON, apaga y enciende la TV.9922: conexión rechazada'],
          ['failed', '✗«Key Server» está apagado. Abre Developer Mode en la TV y pon «Key Server» en ON.9991: conexión rechazada'],
        ],
        null,
      ],
      'keyserver-off': [
        [
          ['passed', '✓La TV responde en 192.168.1.25.'],
          ['passed', '✓Developer Mode está activado.'],
          ['failed', '✗«Key Server» está apagado. Abre Developer Mode en la TV y pon «Key Server» en ON.9991: conexión rechazada'],
        ],
        null,
      ],
      'all-passing': [
        [
          ['passed', '✓La TV responde en 192.168.1.25.'],
          ['passed', '✓Developer Mode está activado.'],
          ['passed', '✓«Key Server» está activado.'],
        ],
        'La TV está lista. Si algo sigue fallando, reiníciala y vuelve a intentarlo.',
      ],
    },
    samsung: {
      asleep: [
        [['failed', '✗La TV no responde en 192.168.1.40. Enciéndela y revisa que esté en la misma red que tu PC y que la IP sea la correcta (en la TV: Ajustes → Red → Estado de la red).8001: sin respuesta (2 s)']],
        null,
      ],
      'devmode-off': [
        [
          ['passed', '✓La TV Samsung responde en 192.168.1.40.'],
          ['failed', '✗«Developer mode» está apagado. En la TV abre «Apps», escribe 12345, pon «Developer mode» en ON, escribe la IP de este computador en «Host PC IP», pulsa OK y reinicia la TV.developerMode: "0"'],
          ['failed', '✗La TV tiene cerrado su puerto de instalación (26101). Desenchufa la TV de la corriente, espera 30 segundos y vuelve a enchufarla.26101: conexión rechazada'],
        ],
        null,
      ],
      'other-pc': [
        [
          ['passed', '✓La TV Samsung responde en 192.168.1.40.'],
          ['passed', '✓«Developer mode» está activado.'],
          ['failed', '✗«Developer mode» de la TV apunta a otro computador (192.168.1.99), no a este. En la TV abre «Apps», escribe 12345, escribe 192.168.1.10 (la IP de este computador) en «Host PC IP», pulsa OK y reinicia la TV.developerIP: 192.168.1.99'],
          ['passed', '✓El puerto de instalación de la TV (26101) está abierto.'],
        ],
        null,
      ],
      'port-closed': [
        [
          ['passed', '✓La TV Samsung responde en 192.168.1.40.'],
          ['passed', '✓«Developer mode» está activado.'],
          ['passed', '✓«Developer mode» apunta a este computador.'],
          ['failed', '✗La TV tiene cerrado su puerto de instalación (26101). Desenchufa la TV de la corriente, espera 30 segundos y vuelve a enchufarla.26101: conexión rechazada'],
        ],
        null,
      ],
      'all-passing': [
        [
          ['passed', '✓La TV Samsung responde en 192.168.1.40.'],
          ['passed', '✓«Developer mode» está activado.'],
          ['passed', '✓«Developer mode» apunta a este computador.'],
          ['passed', '✓El puerto de instalación de la TV (26101) está abierto.'],
        ],
        'La TV está lista. Si algo sigue fallando, reiníciala y vuelve a intentarlo.',
      ],
    },
  },
  en: {
    lg: {
      asleep: [
        [['failed', '✗The TV does not answer at 192.168.1.25. Turn it on (wake it with the remote if it is asleep), and check it is on the same network as your PC and that the IP is the one Developer Mode shows.nada respondió en 3000, 3001, 9922 ni 9991 (2 s)']],
        null,
      ],
      'devmode-off': [
        [
          ['passed', '✓The TV answers at 192.168.1.25.'],
          ['failed', '✗Developer Mode is off. Open Developer Mode on the TV and set “Dev Mode Status” to ON; if it is already ON, turn the TV off and on again.9922: conexión rechazada'],
          ['failed', '✗“Key Server” is off. Open Developer Mode on the TV and set “Key Server” to ON.9991: conexión rechazada'],
        ],
        null,
      ],
      'keyserver-off': [
        [
          ['passed', '✓The TV answers at 192.168.1.25.'],
          ['passed', '✓Developer Mode is on.'],
          ['failed', '✗“Key Server” is off. Open Developer Mode on the TV and set “Key Server” to ON.9991: conexión rechazada'],
        ],
        null,
      ],
      'all-passing': [
        [
          ['passed', '✓The TV answers at 192.168.1.25.'],
          ['passed', '✓Developer Mode is on.'],
          ['passed', '✓“Key Server” is on.'],
        ],
        'The TV is ready. If something still fails, restart it and try again.',
      ],
    },
    samsung: {
      asleep: [
        [['failed', '✗The TV does not answer at 192.168.1.40. Turn it on, and check it is on the same network as your PC and that the IP is right (on the TV: Settings → Network → Network status).8001: sin respuesta (2 s)']],
        null,
      ],
      'devmode-off': [
        [
          ['passed', '✓The Samsung TV answers at 192.168.1.40.'],
          ['failed', "✗«Developer mode» is off. On the TV open «Apps», type 12345, set «Developer mode» to ON, enter this computer's IP in «Host PC IP», press OK and restart the TV.developerMode: \"0\""],
          ['failed', "✗The TV's install port (26101) is closed. Unplug the TV from the power, wait 30 seconds and plug it back in.26101: conexión rechazada"],
        ],
        null,
      ],
      'other-pc': [
        [
          ['passed', '✓The Samsung TV answers at 192.168.1.40.'],
          ['passed', '✓«Developer mode» is on.'],
          ['failed', "✗The TV's «Developer mode» points at another computer (192.168.1.99), not at this one. On the TV open «Apps», type 12345, enter 192.168.1.10 (this computer's IP) in «Host PC IP», press OK and restart the TV.developerIP: 192.168.1.99"],
          ['passed', "✓The TV's install port (26101) is open."],
        ],
        null,
      ],
      'port-closed': [
        [
          ['passed', '✓The Samsung TV answers at 192.168.1.40.'],
          ['passed', '✓«Developer mode» is on.'],
          ['passed', '✓«Developer mode» points at this computer.'],
          ['failed', "✗The TV's install port (26101) is closed. Unplug the TV from the power, wait 30 seconds and plug it back in.26101: conexión rechazada"],
        ],
        null,
      ],
      'all-passing': [
        [
          ['passed', '✓The Samsung TV answers at 192.168.1.40.'],
          ['passed', '✓«Developer mode» is on.'],
          ['passed', '✓«Developer mode» points at this computer.'],
          ['passed', "✓The TV's install port (26101) is open."],
        ],
        'The TV is ready. If something still fails, restart it and try again.',
      ],
    },
  },
};

const checkButton = { es: 'Revisar la TV', en: 'Check the TV' };
const checking = { es: 'Revisando la TV…', en: 'Checking the TV…' };

for (const [brand, ip, answers] of [
  ['lg', '192.168.1.25', lgAnswers],
  ['samsung', '192.168.1.40', samsungAnswers],
]) {
  for (const [lang, locale] of locales) {
    test(`${locale}: "Check the TV" on the ${brand} connection step, each finding`, async () => {
      const page = await open(
        { get_saved_tv: savedTv(brand, ip), devmode_renewal: fresh, samsung_scan: noScan, check_tv: 'defer' },
        locale,
      );
      const button = page.getByRole('button', { name: checkButton[lang] });
      await button.waitFor();
      for (const [name, rows] of Object.entries(answers)) {
        await button.click();
        assert.equal(await page.locator('.check').textContent(), checking[lang]);
        assert.equal(await button.isDisabled(), true, 'one check at a time');
        await page.evaluate((answer) => __fake.settle('check_tv', true, answer), answerOf(brand, ip, rows));
        await page.locator('.check-title').waitFor();
        const [lines, summary] = shownLines[lang][brand][name];
        const shown = await page
          .locator('.findings li')
          .evaluateAll((items) => items.map((li) => [li.className, li.textContent]));
        assert.deepEqual(shown, lines, `${brand} ${name}`);
        assert.equal(await page.locator('.check-summary').count() ? await page.locator('.check-summary').textContent() : null, summary);
        await look(page, `${lang}-${brand}-check-${name}`);
        if (name === 'other-pc' || name === 'devmode-off') await lookSmall(page, `${lang}-${brand}-check-${name}`);
      }
      // Another address: the findings were not about it.
      await page.getByLabel(lang === 'es' ? 'IP de la TV' : 'TV IP address').fill('192.168.1.77');
      assert.equal(await page.locator('.check').count(), 0);
      assert.deepEqual(
        (await calls(page)).filter((c) => c.cmd === 'check_tv'),
        Array(Object.keys(answers).length).fill({ cmd: 'check_tv', args: { brand, ip } }),
      );
      assert.deepEqual(page.errors, []);
    });
  }
}

// Up to a failed install of a remembered TV, whose failure makes the page check the TV.
async function failedInstall(brand, locale, failure, extra = {}, options = {}) {
  const ip = brand === 'lg' ? '192.168.1.25' : '192.168.1.40';
  const page = await open(
    {
      get_saved_tv: savedTv(brand, ip),
      devmode_renewal: fresh,
      samsung_scan: noScan,
      start_install: { reject: failure },
      samsung_install: { reject: failure },
      check_tv: 'defer',
      ...extra,
    },
    locale,
    options,
  );
  if (brand === 'lg') await page.locator('input[maxlength="6"]').fill('AbC123');
  await page.locator('.actions .primary').click();
  await page.locator('.actions .primary').click();
  await page.getByRole('alert').waitFor();
  return page;
}

test('es-ES: a failed LG install checks the TV by itself and shows the findings under the message', async () => {
  const page = await failedInstall('lg', 'es-ES', 'E_CONNECT|puerto 9922: sin respuesta (6 s)');
  assert.equal(await page.locator('.check').textContent(), 'Revisando la TV…');
  await page.evaluate((a) => __fake.settle('check_tv', true, a), answerOf('lg', '192.168.1.25', lgAnswers['keyserver-off']));
  await page.locator('.check-title').waitFor();
  assert.deepEqual(
    await page.locator('section > *').evaluateAll((els) => els.map((el) => el.className).slice(-4)),
    ['note err', 'note check warn', 'support', 'actions'],
  );
  await look(page, 'es-lg-failed-check');
  assert.deepEqual((await calls(page)).at(-1), { cmd: 'check_tv', args: { brand: 'lg', ip: '192.168.1.25' } });
});

test('en-US: a failed Samsung install checks the TV by itself', async () => {
  const page = await failedInstall('samsung', 'en-US', 'E_S_NOTV|la TV no responde');
  await page.evaluate((a) => __fake.settle('check_tv', true, a), answerOf('samsung', '192.168.1.40', samsungAnswers['other-pc']));
  await page.locator('.check-title').waitFor();
  await look(page, 'en-samsung-failed-check');
  await lookSmall(page, 'en-samsung-failed-check');
});

const supportText = [
  'ZELQ TV INSTALL 1.4.0 · Linux x86_64 (Debian 12)',
  'Marca: lg',
  'Fallo: E_CONNECT — puerto 9922: sin respuesta (6 s)',
  'Etapas: Downloading, Validating, Authorizing',
  'Salida de la herramienta:',
  '  ares-novacom: connecting to 192.168.1.25:9922 with passphrase [REDACTED]',
  '  ares-novacom: connect ETIMEDOUT',
  'Revisión de la TV: tv_reachable passed; developer_mode passed; key_server failed (9991: conexión rechazada)',
].join('\n');
const detailsTexts = {
  es: {
    copy: 'Copiar detalles',
    label: 'Detalles para soporte',
    copied: 'Copiado. Pégalo en tu mensaje para pedir ayuda. No incluye tu clave.',
    manual: 'No se pudo copiar solo: el texto está seleccionado, pulsa Ctrl+C para copiarlo.',
  },
  en: {
    copy: 'Copy details',
    label: 'Details for support',
    copied: 'Copied. Paste it into your message when you ask for help. It does not include your key.',
    manual: 'Could not copy by itself: the text is selected, press Ctrl+C to copy it.',
  },
};
const clipboardPermissions = ['clipboard-read', 'clipboard-write'];

for (const [lang, locale] of locales) {
  const x = detailsTexts[lang];
  test(`${locale}: "Copy details" after a failure puts the backend's text on the clipboard`, async () => {
    const page = await failedInstall(
      'lg',
      locale,
      'E_CONNECT|puerto 9922: sin respuesta (6 s)',
      { support_details: { resolve: { text: supportText } } },
      { permissions: clipboardPermissions },
    );
    await page.evaluate((a) => __fake.settle('check_tv', true, a), answerOf('lg', '192.168.1.25', lgAnswers['keyserver-off']));
    await page.getByRole('button', { name: x.copy }).click();
    await page.getByText(x.copied).waitFor();
    assert.equal(await page.getByRole('status').textContent(), x.copied);
    assert.equal(await page.getByLabel(x.label).inputValue(), supportText);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), supportText);
    assert.deepEqual((await calls(page)).at(-1), { cmd: 'support_details', args: {} });
    await look(page, `${lang}-details-copied`);
    await lookSmall(page, `${lang}-details-copied`);
  });
}

test('en-US: without the clipboard API, "Copy details" copies through a selected text area', async () => {
  const page = await failedInstall(
    'samsung',
    'en-US',
    'E_S_INSTALL|install failed',
    { support_details: { resolve: { text: supportText } } },
    {
      permissions: clipboardPermissions,
      // The clipboard API gone from the page (kept aside to read the result back); "copy" noted.
      init: () => {
        window.__clipboard = navigator.clipboard;
        Object.defineProperty(Navigator.prototype, 'clipboard', { get: () => undefined });
        const exec = document.execCommand.bind(document);
        window.__copies = [];
        document.execCommand = (command, ...rest) => {
          window.__copies.push([command, document.activeElement.tagName, String(document.getSelection())]);
          return exec(command, ...rest);
        };
      },
    },
  );
  await page.evaluate((a) => __fake.settle('check_tv', true, a), answerOf('samsung', '192.168.1.40', samsungAnswers['port-closed']));
  await page.getByRole('button', { name: 'Copy details' }).click();
  await page.getByText(detailsTexts.en.copied).waitFor();
  assert.deepEqual(await page.evaluate(() => window.__copies), [['copy', 'TEXTAREA', supportText]]);
  assert.equal(await page.evaluate(() => window.__clipboard.readText()), supportText);
  assert.equal(await page.locator('body > textarea').count(), 0, 'the text area is gone');
  await look(page, 'en-details-copied-by-selection');
});

test('es-ES: when nothing can copy, the details are shown selected for Ctrl+C', async () => {
  const page = await failedInstall('lg', 'es-ES', 'E_INSTALL|ares-install: FAILED', { support_details: { resolve: { text: supportText } } }, {
    init: () => {
      Object.defineProperty(Navigator.prototype, 'clipboard', { get: () => undefined });
      document.execCommand = () => false;
    },
  });
  await page.evaluate((a) => __fake.settle('check_tv', true, a), answerOf('lg', '192.168.1.25', lgAnswers['all-passing']));
  await page.getByRole('button', { name: 'Copiar detalles' }).click();
  await page.getByText(detailsTexts.es.manual).waitFor();
  const area = page.getByLabel('Detalles para soporte');
  assert.equal(await area.evaluate((el) => el === document.activeElement), true);
  assert.deepEqual(await area.evaluate((el) => [el.selectionStart, el.selectionEnd]), [0, supportText.length]);
  await look(page, 'es-details-select');
});
