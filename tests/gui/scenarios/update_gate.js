// The start-up gate against the real self-updater. With an update offered, the bar shows and
// the page relaunches the program (the window then closes by itself); without, the wizard comes.
(async () => {
  if (!window.zelqTest) return;
  const t = window.zelqTest;
  await t.loaded;
  const bar = () => document.querySelector('.self-update-bar');
  const wizard = () => document.querySelector('.shell');
  if (await t.waitFor(() => bar() || wizard(), 20000)) {
    if (bar()) {
      t.report('an update shows the bar', true, document.querySelector('.self-update h1').textContent);
      return;  // the page installs, relaunches and closes the window
    }
    t.report('no update goes to the wizard', true);
    t.done();
  } else {
    t.report('the gate decided', false, 'neither bar nor wizard');
  }
})();
