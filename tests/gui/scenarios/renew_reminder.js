// A later start on the remembered LG television whose Developer Mode session was last renewed on
// 1 October 2026 (more than 20 days ago): the first screen reminds of it with that date, and
// renewing from the reminder, with the passphrase the television shows, works. In both languages.
(async () => {
  if (!window.zelqTest) return;
  const t = window.zelqTest;
  await t.loaded;
  const $ = (selector) => document.querySelector(selector);
  const type = (input, value) => {
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const language = () => $('.shell').getAttribute('lang');
  // The header's language button switches between the two.
  const setLanguage = async (lang) => {
    if (language() !== lang) $('header.top .ghost').click();
    return t.waitFor(() => language() === lang);
  };
  const dates = { es: '1 de octubre de 2026', en: 'October 1, 2026' };
  const renewedTexts = {
    es: 'Listo: la sesión de Developer Mode se renovó hoy.',
    en: 'Done: the Developer Mode session was renewed today.',
  };

  await t.check('the first screen reminds that the session was last renewed on 1 October', async () => {
    if (!(await t.waitFor(() => $('.reminder'), 20000))) return 'no reminder';
    const step = $('.steps li.on').textContent;
    if (!step.startsWith('3')) return `the first screen is step ${step}`;
    for (const lang of ['es', 'en']) {
      if (!(await setLanguage(lang))) return `no ${lang}`;
      const text = $('.reminder').textContent;
      if (!text.includes('10.77.0.2') || !text.includes(dates[lang])) return `${lang}: ${text}`;
      await t.shot(`10-reminder-${lang}`);
    }
    return true;
  });

  await t.check('renewing from the reminder asks for the passphrase and renews', async () => {
    $('.reminder .primary').click();
    if (!(await t.waitFor(() => $('.reminder input[maxlength="6"]')))) return 'no passphrase field';
    type($('.reminder input[maxlength="6"]'), 'A1B2C3');
    if (!(await t.waitFor(() => !$('.reminder button[type="submit"]').disabled))) return 'cannot renew';
    await t.shot(`11-reminder-passphrase-${language()}`);
    $('.reminder button[type="submit"]').click();
    if (!(await t.waitFor(() => $('.reminder.ok') || $('.reminder-err'), 90000))) return 'no answer';
    if ($('.reminder-err')) return 'failed: ' + $('.reminder-err').textContent;
    for (const lang of ['en', 'es']) {
      if (!(await setLanguage(lang))) return `no ${lang}`;
      const said = $('.reminder [role="status"]').textContent;
      if (said !== renewedTexts[lang]) return `${lang}: ${said}`;
      await t.shot(`12-reminder-renewed-${lang}`);
    }
    return true;
  });
  t.done();
})();
