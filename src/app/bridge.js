// Injected by the shell at document start into the top frame of its own page. It defines
// window.__ZELQ__, the page's only way to reach the shell, over the script message channel.
(() => {
  'use strict';
  if (window.top !== window || location.origin !== 'app://localhost') return;
  // WebKit's script message handler (GTK adds a window alias), or WebView2's own channel.
  const channel =
    window.zelqIpc ||
    (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zelqIpc) ||
    (window.chrome && window.chrome.webview);
  if (!channel) return;
  try {
    delete window.zelqIpc;
  } catch (_) {
    // an alias the platform made read-only stays; the channel works either way
  }

  let nextId = 1;
  const pending = new Map(); // id -> {resolve, reject, onEvent}
  const listeners = new Map(); // event name -> Set of handlers

  const call = (message, onEvent) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject, onEvent });
      try {
        channel.postMessage(JSON.stringify({ id, ...message }));
      } catch (e) {
        pending.delete(id);
        reject(String(e));
      }
    });

  // Called by the shell with the platform's own script evaluation.
  const native = Object.freeze({
    settle(id, ok, value) {
      const p = pending.get(id);
      if (!p) return;
      pending.delete(id);
      if (ok) p.resolve(value);
      else p.reject(value);
    },
    progress(id, value) {
      const p = pending.get(id);
      if (p && typeof p.onEvent === 'function') {
        try {
          p.onEvent(value);
        } catch (e) {
          console.error(e);
        }
      }
    },
    emit(event, payload) {
      const handlers = listeners.get(event);
      if (!handlers) return;
      for (const handler of [...handlers]) {
        try {
          handler(payload);
        } catch (e) {
          console.error(e);
        }
      }
    },
  });
  Object.defineProperty(window, '__zelqNative', { value: native });

  const api = Object.freeze({
    invoke(cmd, args) {
      return call({ cmd: String(cmd), args: args === undefined ? {} : args });
    },
    listen(event, handler) {
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name).add(handler);
      return () => {
        const handlers = listeners.get(name);
        if (handlers) handlers.delete(handler);
      };
    },
    updater: Object.freeze({
      check() {
        return call({ op: 'updater.check' });
      },
      downloadAndInstall(onEvent) {
        return call({ op: 'updater.downloadAndInstall' }, onEvent);
      },
      cancel() {
        return call({ op: 'updater.cancel' });
      },
    }),
    relaunch() {
      return call({ op: 'relaunch' });
    },
  });
  Object.defineProperty(window, '__ZELQ__', { value: api, enumerable: true });
})();
