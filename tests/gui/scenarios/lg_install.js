// One LG install through the real window, the real bridge and the real backend, with the fake
// webOS tools of the test's resource folder and a television port in a network namespace.
(async () => {
  if (!window.zelqTest) return;
  const t = window.zelqTest;
  await t.loaded;
  const $ = (selector) => document.querySelector(selector);
  const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
  const type = (input, value) => {
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const events = [];
  window.__ZELQ__.listen('install-progress', (stage) => events.push(stage));

  await t.check('the wizard opens on the brand step', async () =>
    (await t.waitFor(() => $('.brand-card'), 15000)) || 'no brand cards');
  await t.check('an LG install through all four steps succeeds with the shipped package', async () => {
    $('.brand-card').click();
    await t.waitFor(() => $('.tutorial'));
    $('.actions .primary').click();
    await t.waitFor(() => $('input[inputmode="decimal"]'));
    type($('input[inputmode="decimal"]'), '10.77.0.1');
    type($('input[maxlength="6"]'), 'AbC123');
    await t.waitFor(() => !$('.actions .primary').disabled);
    $('.actions .primary').click();
    await t.waitFor(() => $('.actions .primary') && /Inst/.test($('.actions .primary').textContent));
    $('.actions .primary').click();
    if (!(await t.waitFor(() => $('.note.ok.big') || $('.note.err'), 60000))) return 'no outcome';
    if ($('.note.err')) return 'failed: ' + $('.note.err').textContent;
    const done = $('.note.ok.big').textContent;
    // The shipped package's version, in the page's language.
    const shipped = /^Done!/.test(done) ? /Version bundled$/ : /Versión incluida$/;
    if (!shipped.test(done)) return 'outcome: ' + done;
    return true;
  });
  await t.check('every stage reached the page in order', () => {
    const want = 'Downloading,Validating,Authorizing,Installing,Launching,Completed';
    return events.join(',') === want || events.join(',');
  });
  await t.sleep(100);
  t.done();
})();
