// Test harness injected before a scenario: gives it window.zelqTest, which reports to the test
// host through the page's message channel.
(() => {
  'use strict';
  if (window.top !== window || location.origin !== 'app://localhost') return;
  const channel = window.webkit.messageHandlers.zelqIpc;
  const send = (m) => channel.postMessage(JSON.stringify({ zelqTest: m }));
  const text = (v) => (v === undefined ? '' : typeof v === 'string' ? v : JSON.stringify(v));

  window.zelqTest = {
    report(name, ok, detail) {
      send({ type: 'report', name, ok: !!ok, detail: text(detail) });
    },
    emit(event, payload) {
      send({ type: 'emit', event, payload });
    },
    // A screenshot of the display, when the host was given a folder for them.
    // The capture happens outside the page, so let the latest change reach the screen first.
    async shot(name) {
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      await new Promise((resolve) => setTimeout(resolve, 250));
      send({ type: 'shot', name });
      await new Promise((resolve) => setTimeout(resolve, 400));
    },
    nativeChecks(what) {
      send({ type: 'native', what });
    },
    done() {
      send({ type: 'done' });
    },
    // Runs `fn`; it passes when it returns true. Anything else it returns, or throws, fails it
    // and is the detail: a check that forgot to return proved nothing.
    async check(name, fn) {
      try {
        const result = await fn();
        const ok = result === true;
        this.report(name, ok, ok ? '' : result === undefined ? 'the check returned nothing' : result);
      } catch (e) {
        this.report(name, false, (e && e.stack) || String(e));
      }
    },
    sleep(ms) {
      return new Promise((resolve) => setTimeout(resolve, ms));
    },
    async waitFor(predicate, ms = 5000) {
      const end = Date.now() + ms;
      while (Date.now() < end) {
        if (await predicate()) return true;
        await this.sleep(20);
      }
      return false;
    },
    loaded: new Promise((resolve) => window.addEventListener('load', resolve, { once: true })),
  };
})();
