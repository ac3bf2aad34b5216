// "Check the TV" on the connect step, and "Copy details" after a failed install, through the real
// window, bridge and backend, against the simulated Samsung television whose developer mode names
// another computer; each shown in both languages.
(async () => {
  if (!window.zelqTest) return;
  const t = window.zelqTest;
  await t.loaded;
  const $ = (selector) => document.querySelector(selector);
  const button = (...texts) =>
    [...document.querySelectorAll('button')].find((b) => texts.includes(b.textContent.trim()));
  const primary = () => $('.actions .primary');
  const type = (input, value) => {
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const language = () => $('.shell').getAttribute('lang');
  const toggleLanguage = async () => {
    const before = language();
    $('header.top .ghost').click();
    await t.waitFor(() => language() !== before);
  };
  // The screen in each language, named by it, ending in the language it started in.
  const shotsInBoth = async (name) => {
    await t.shot(`${name}-${language()}`);
    await toggleLanguage();
    await t.shot(`${name}-${language()}`);
    await toggleLanguage();
  };

  await t.check('the Samsung connect step opens', async () => {
    if (!(await t.waitFor(() => $('.brand-card'), 15000))) return 'no brand cards';
    document.querySelectorAll('.brand-card')[1].click();
    await t.waitFor(() => $('.big-ip'), 20000);
    primary().click();
    return (await t.waitFor(() => $('input[inputmode="decimal"]'), 20000)) || 'no address field';
  });

  await t.check('"Check the TV" shows the findings: developer mode names another computer', async () => {
    type($('input[inputmode="decimal"]'), '10.77.0.3');
    const check = button('Revisar la TV', 'Check the TV');
    if (!check) return 'no "Check the TV" button';
    await t.waitFor(() => !check.disabled);
    check.click();
    if (!(await t.waitFor(() => $('.findings li'), 10000))) return 'no findings';
    const text = $('.findings').textContent;
    // Both addresses: the one the TV names and this computer's, which the sentence says to set.
    if (!text.includes('10.77.0.50')) return 'the other computer is not named: ' + text;
    if (!text.includes('10.77.0.1')) return "this computer's address is not given: " + text;
    if (!text.includes('12345')) return 'no way to set it: ' + text;
    $('.findings').scrollIntoView({ block: 'center' });
    await shotsInBoth('tv-check-connect');
    return true;
  });

  await t.check('after the failed install, the check runs by itself and "Copy details" gives the text', async () => {
    primary().click();
    await t.waitFor(() => $('.steps li.on') && $('.steps li.on').textContent.includes('4'));
    primary().click();
    if (!(await t.waitFor(() => $('.note.err'), 60000))) return 'no failure';
    if (!(await t.waitFor(() => $('.findings li'), 10000))) return 'no findings under the failure';
    const copy = button('Copiar detalles', 'Copy details');
    if (!copy) return 'no "Copy details" button';
    copy.click();
    if (!(await t.waitFor(() => $('.support textarea') && $('.support textarea').value, 5000)))
      return 'no details shown';
    const details = $('.support textarea').value;
    for (const want of ['ZELQ TV INSTALL', 'Marca: samsung', 'Fallo: E_S_INSTALL', 'developer_ip: failed', '[REDACTED]'])
      if (!details.includes(want)) return `the details lack "${want}": ${details}`;
    if (details.includes('MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcw') || details.includes('PRIVATE KEY'))
      return 'the details hold the key: ' + details;
    await t.waitFor(() => $('.support-told') && $('.support-told').textContent !== '', 5000);
    $('.findings').scrollIntoView({ block: 'start' });
    await shotsInBoth('tv-check-failure');
    $('.support textarea').scrollIntoView({ block: 'end' });
    await shotsInBoth('tv-check-details');
    return true;
  });
  t.done();
})();
