// The whole wizard in the real window: an LG install against the simulated LG television (real
// webOS tools), whose success screen says that the install renewed Developer Mode (in both
// languages), then a Samsung install against the simulated Samsung tool, each from the brand card
// to the success screen.
(async () => {
  if (!window.zelqTest) return;
  const t = window.zelqTest;
  await t.loaded;
  const $ = (selector) => document.querySelector(selector);
  const click = (selector) => $(selector).click();
  const type = (input, value) => {
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const primary = () => $('.actions .primary');
  const language = () => $('.shell').getAttribute('lang');
  // The header's language button switches between the two.
  const setLanguage = async (lang) => {
    if (language() !== lang) $('header.top .ghost').click();
    return t.waitFor(() => language() === lang);
  };

  await t.check('the wizard opens on the brand step', async () => (await t.waitFor(() => $('.brand-card'), 20000)) || 'no brands');
  await t.shot('01-brand');

  await t.check('LG: from the brand card to the success screen', async () => {
    document.querySelectorAll('.brand-card')[0].click();
    await t.waitFor(() => $('.tutorial'));
    await t.shot('02-lg-prepare');
    primary().click();
    await t.waitFor(() => $('input[inputmode="decimal"]'));
    type($('input[inputmode="decimal"]'), '10.77.0.2');
    type($('input[maxlength="6"]'), 'A1B2C3');
    await t.shot('03-lg-connect');
    await t.waitFor(() => !primary().disabled);
    primary().click();
    await t.waitFor(() => $('.steps li.on') && $('.steps li.on').textContent.includes('4'));
    primary().click();
    await t.waitFor(() => $('.progress'));
    await t.shot('04-lg-installing');
    if (!(await t.waitFor(() => $('.note.ok.big') || $('.note.err'), 90000))) return 'no outcome';
    await t.shot('05-lg-done');
    return $('.note.ok.big') ? true : 'failed: ' + $('.note.err').textContent;
  });

  await t.check('LG: the success screen says that Developer Mode was renewed today, in both languages', async () => {
    const renewed = {
      es: ['LG borra las apps instaladas con Developer Mode', 'Esta instalación renovó hoy la sesión.', '«Extend»'],
      en: ['LG removes apps installed through Developer Mode', 'This install renewed the session today.', '“Extend”'],
    };
    const first = language();
    for (const lang of ['es', 'en']) {
      if (!(await setLanguage(lang))) return `no ${lang}`;
      const note = $('.note.devmode');
      if (!note) return `${lang}: no Developer Mode note`;
      const missing = renewed[lang].filter((words) => !note.textContent.includes(words));
      if (missing.length > 0) return `${lang}: "${note.textContent}" lacks ${missing.join(', ')}`;
      if (note.classList.contains('warn')) return `${lang}: the note warns`;
      await t.shot(`05-lg-done-devmode-${lang}`);
    }
    return (await setLanguage(first)) || 'the language did not come back';
  });

  await t.check('Samsung: from the brand card to the success screen', async () => {
    // Back to the brand step, then Samsung. "Back" is the step's own button in its bottom row;
    // a step's other rows hold buttons of the same look ("Check the TV").
    for (const step of ['3', '2', '1']) {
      const back = [...document.querySelectorAll('.card .actions:not(.left) > button.ghost')].find(
        (b) => !b.disabled && ['Atrás', 'Back'].includes(b.textContent.trim()),
      );
      if (!back) return `no Back button before step ${step}`;
      back.click();
      if (!(await t.waitFor(() => $('.steps li.on') && $('.steps li.on').textContent.startsWith(step))))
        return `Back did not lead to step ${step}`;
    }
    if (!(await t.waitFor(() => $('.brand-card')))) return 'no brand cards on step 1';
    document.querySelectorAll('.brand-card')[1].click();
    await t.waitFor(() => $('.big-ip'), 20000);
    await t.shot('06-samsung-prepare');
    primary().click();
    await t.waitFor(() => $('.tvbtn'));
    await t.shot('07-samsung-connect');
    // The address typed for LG stays; the found television is chosen from the list.
    $('.tvbtn').click();
    await t.waitFor(() => $('input[inputmode="decimal"]').value === '192.168.77.40');
    primary().click();
    await t.waitFor(() => $('.steps li.on') && $('.steps li.on').textContent.includes('4'));
    primary().click();
    if (!(await t.waitFor(() => $('.note.ok.big') || $('.note.err'), 60000))) return 'no outcome';
    await t.shot('08-samsung-done');
    return $('.note.ok.big') ? true : 'failed: ' + $('.note.err').textContent;
  });
  t.done();
})();
