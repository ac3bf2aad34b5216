// A fake window.__ZELQ__ for rendering the whole wizard: each command answers as told (a value, a
// failure, or later by the test), the calls are recorded, and events are played by the test.
import type { ShellBridge } from '../../src/bridge';

type Answer = { resolve: unknown } | { reject: unknown } | 'defer';

export interface FakeShell {
  calls: { cmd: string; args: Record<string, unknown> }[];
  emit(event: string, payload: unknown): void;
  settle(cmd: string, ok: boolean, value: unknown): void;
  remove(): void;
}

export function fakeShell(answers: Record<string, Answer>): FakeShell {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const deferred = new Map<string, { resolve: (v: unknown) => void; reject: (v: unknown) => void }[]>();
  const fake: FakeShell = {
    calls: [],
    emit: (event, payload) => [...(listeners.get(event) ?? [])].forEach((h) => h(payload)),
    settle(cmd, ok, value) {
      const d = deferred.get(cmd)?.shift();
      if (!d) throw new Error(`no ${cmd} waiting`);
      ok ? d.resolve(value) : d.reject(value);
    },
    remove: () => delete window.__ZELQ__,
  };
  const bridge: ShellBridge = {
    invoke(cmd, args) {
      fake.calls.push({ cmd, args: args ?? {} });
      const a = answers[cmd];
      if (a === 'defer')
        return new Promise((resolve, reject) => deferred.set(cmd, [...(deferred.get(cmd) ?? []), { resolve, reject }]));
      if (a && 'reject' in a) return Promise.reject(a.reject);
      return Promise.resolve(a ? a.resolve : null);
    },
    listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(handler);
      return () => listeners.get(event)!.delete(handler);
    },
    updater: {
      check: () => Promise.resolve(null),
      downloadAndInstall: () => Promise.resolve(),
      cancel: () => Promise.resolve(),
    },
    relaunch: () => Promise.resolve(),
  };
  window.__ZELQ__ = bridge;
  return fake;
}
