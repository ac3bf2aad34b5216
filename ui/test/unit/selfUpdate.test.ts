import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { ShellBridge, UpdaterEvent } from '../../src/bridge';
import { giveUpUpdate, progressPercent, runSelfUpdate } from '../../src/selfUpdate';

function fakeShell(over: Partial<ShellBridge['updater']> & { relaunch?: () => Promise<void> }) {
  const relaunch = vi.fn(over.relaunch ?? (() => Promise.resolve()));
  const cancel = vi.fn(over.cancel ?? (() => Promise.resolve()));
  window.__ZELQ__ = {
    invoke: () => Promise.reject('unused'),
    listen: () => () => {},
    updater: {
      check: over.check ?? (() => Promise.resolve(null)),
      downloadAndInstall: over.downloadAndInstall ?? (() => Promise.resolve()),
      cancel,
    },
    relaunch,
  };
  return { relaunch, cancel };
}

describe('progressPercent', () => {
  it.each([
    [1, 3, 33],
    [2, 3, 67],
    [1, 200, 1],
    [299, 300, 99],
    [300, 300, 99],
    [0, 10, 0],
  ])('%i of %i is %i', (received, total, percent) => expect(progressPercent(received, total)).toBe(percent));
});

describe('runSelfUpdate', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('answers none without an update, and no timer is left', async () => {
    fakeShell({});
    const reports: number[] = [];
    await expect(runSelfUpdate((p) => reports.push(p.percent))).resolves.toBe('none');
    expect(reports).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('gives up on a check slower than 10 s, and a late answer changes nothing', async () => {
    let answer: (v: null | { version: string }) => void = () => {};
    fakeShell({ check: () => new Promise((r) => (answer = r)) });
    const reports: number[] = [];
    const result = runSelfUpdate((p) => reports.push(p.percent));
    await vi.advanceTimersByTimeAsync(9_999);
    let settled = false;
    result.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await expect(result).resolves.toBe('failed');
    answer({ version: '9.9.9' });
    await Promise.resolve();
    expect(reports).toEqual([]);
  });

  it('reports progress by the arithmetic, then 100, then restarts', async () => {
    const { relaunch } = fakeShell({
      check: () => Promise.resolve({ version: '0.4.0' }),
      downloadAndInstall: async (on: (e: UpdaterEvent) => void) => {
        on({ event: 'Started', data: { contentLength: 300 } });
        on({ event: 'Progress', data: { chunkLength: 100 } });
        on({ event: 'Progress', data: { chunkLength: 199 } });
        on({ event: 'Progress', data: {} });
        on({ event: 'Finished' });
      },
    });
    const reports: string[] = [];
    await expect(runSelfUpdate((p) => reports.push(`${p.percent}@${p.version}`))).resolves.toBe('updated');
    expect(reports).toEqual(['0@0.4.0', '33@0.4.0', '99@0.4.0', '99@0.4.0', '100@0.4.0', '100@0.4.0']);
    expect(relaunch).toHaveBeenCalledOnce();
  });

  it('stays at 0 without a length until the finish event', async () => {
    fakeShell({
      check: () => Promise.resolve({ version: '0.4.0' }),
      downloadAndInstall: async (on: (e: UpdaterEvent) => void) => {
        on({ event: 'Started', data: {} });
        on({ event: 'Progress', data: { chunkLength: 50 } });
        on({ event: 'Finished' });
      },
    });
    const reports: number[] = [];
    await runSelfUpdate((p) => reports.push(p.percent));
    expect(reports).toEqual([0, 100, 100]);
  });

  it('fails quietly when the download, the install or the restart fails', async () => {
    for (const over of [
      { downloadAndInstall: () => Promise.reject('network') },
      { relaunch: () => Promise.reject('cannot restart') },
      { check: () => Promise.reject('not available') },
    ]) {
      fakeShell({ check: () => Promise.resolve({ version: '1.0.0' }), ...over });
      await expect(runSelfUpdate(() => {})).resolves.toBe('failed');
      expect(vi.getTimerCount()).toBe(0);
    }
  });
});

describe('giveUpUpdate', () => {
  it('tells the shell to stop the download, and a refusal or a missing shell changes nothing', async () => {
    const { cancel } = fakeShell({});
    giveUpUpdate();
    expect(cancel).toHaveBeenCalledOnce();

    fakeShell({ cancel: () => Promise.reject('not available') });
    expect(() => giveUpUpdate()).not.toThrow();
    await Promise.resolve();

    delete window.__ZELQ__;
    expect(() => giveUpUpdate()).not.toThrow();
  });
});
