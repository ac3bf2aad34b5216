// Benchmark scenario: reports once the page has painted for the first time, then closes the
// window after the idle period in which the driver samples memory.
(async () => {
  if (!window.zelqTest) return;
  const t = window.zelqTest;
  await new Promise((resolve) =>
    document.readyState === 'loading'
      ? document.addEventListener('DOMContentLoaded', resolve, { once: true })
      : resolve(),
  );
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  t.report('painted', true);
  await t.sleep(5000);
  t.done();
})();
