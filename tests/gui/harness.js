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
    nativeChecks(what) {
      send({ type: 'native', what });
    },
    done() {
      send({ type: 'done' });
    },
    // Runs `fn`; it passes unless it throws or returns false. A returned string is the detail.
    async check(name, fn) {
      try {
        const result = await fn();
        this.report(name, result !== false, result === true ? '' : result);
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
