// The next start opens on the connection step with the remembered television.
(async () => {
  if (!window.zelqTest) return;
  const t = window.zelqTest;
  await t.loaded;
  const $ = (selector) => document.querySelector(selector);
  await t.check('the next start opens on the connection step with the remembered television', async () => {
    if (!(await t.waitFor(() => $('input[inputmode="decimal"]'), 20000))) return 'not on the connection step';
    await t.sleep(300);
    await t.shot('09-remembered-start');
    const ip = $('input[inputmode="decimal"]').value;
    const step = $('.steps li.on').textContent;
    return (ip === '192.168.77.40' && step.startsWith('3')) || `ip ${ip}, step ${step}`;
  });
  t.done();
})();
