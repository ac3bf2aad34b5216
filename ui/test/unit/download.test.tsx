import { cleanup, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';

import { catalogue, downloadText, type Lang } from '../../src/i18n';
import { InstallWizard } from '../../src/wizard/InstallWizard';
import { StepInstall } from '../../src/wizard/StepInstall';
import { downloadAnnounced, type DownloadShown, nextDownload } from '../../src/wizard/logic';
import { initialState, type WizardState } from '../../src/wizard/useWizard';
import { noActions as actions } from './noActions';

// The display after each payload of a sequence, from nothing shown.
const shownAfter = (...payloads: unknown[]): (DownloadShown | null)[] => {
  let shown: DownloadShown | null = null;
  return payloads.map((p) => (shown = nextDownload(shown, p)));
};
const pct = (percent: number, received: number): DownloadShown => ({ percent, received });
const bytes = (received: number): DownloadShown => ({ percent: null, received });

describe('the download display rule', () => {
  it.each([
    ['grows with the count, in whole percent rounded down', [{ received: 0, total: 1000 }, { received: 999, total: 1000 }, { received: 1000, total: 1000 }], [pct(0, 0), pct(99, 999), pct(100, 1000)]],
    ['never goes back when a count shrinks', [{ received: 600, total: 1000 }, { received: 100, total: 1000 }], [pct(60, 600), pct(60, 600)]],
    ['never passes 100 %', [{ received: 5000, total: 1000 }], [pct(100, 5000)]],
    ['holds a download that starts over from another source until it passes it', [{ received: 400, total: 1000 }, { received: 0, total: 300 }, { received: 100, total: 300 }, { received: 200, total: 300 }], [pct(40, 400), pct(40, 400), pct(40, 400), pct(66, 400)]],
    ['counts bytes when no length was announced', [{ received: 0, total: null }, { received: 2_500_000, total: null }, { received: 1_000, total: null }], [bytes(0), bytes(2_500_000), bytes(2_500_000)]],
    ['takes a missing total as none', [{ received: 7 }], [bytes(7)]],
    ['keeps a percent once shown, when a count comes without a length', [{ received: 500, total: 1000 }, { received: 900, total: null }], [pct(50, 500), pct(50, 900)]],
    ['calls an empty package complete', [{ received: 0, total: 0 }], [pct(100, 0)]],
  ])('%s', (_, payloads, expected) => expect(shownAfter(...payloads)).toEqual(expected));

  it.each([
    ['text', '40'],
    ['null', null],
    ['a list', [1, 2]],
    ['no count', { total: 100 }],
    ['a negative count', { received: -1, total: 100 }],
    ['a count that is no number', { received: 'x', total: 100 }],
    ['an endless count', { received: Infinity, total: 100 }],
    ['a length that is no number', { received: 1, total: 'x' }],
    ['a negative length', { received: 1, total: -5 }],
    ['NaN', { received: NaN, total: 100 }],
  ])('ignores %s', (_, payload) => {
    expect(nextDownload(null, payload)).toBeNull();
    const shown = pct(30, 300);
    expect(nextDownload(shown, payload)).toBe(shown);
  });
});

describe('what a screen reader is told', () => {
  it.each([
    [pct(0, 0), pct(0, 0)],
    [pct(9, 1), pct(0, 0)],
    [pct(47, 1), pct(40, 0)],
    [pct(100, 1), pct(100, 0)],
    [bytes(4_999_999), bytes(0)],
    [bytes(12_300_000), bytes(10_000_000)],
  ])('%j is told as %j', (shown, told) => expect(downloadAnnounced(shown)).toEqual(told));
});

describe('the download text', () => {
  it.each([
    ['es', pct(47, 0), '47 %'],
    ['en', pct(47, 0), '47%'],
    ['es', bytes(12_345_678), '12,3 MB descargados'],
    ['en', bytes(12_345_678), '12.3 MB downloaded'],
    ['en', bytes(99_999), '0.0 MB downloaded'],
  ] as const)('%s %j: %s', (language: Lang, shown, text) => expect(downloadText(catalogue[language], language, shown)).toBe(text));
});

const busy = (patch: Partial<WizardState>): WizardState => ({ ...initialState('es'), step: 'install', ipInput: '10.0.0.5', busy: true, ...patch });
const draw = (s: WizardState) => render(<StepInstall wizard={{ s, actions }} t={catalogue[s.language]} />).container;

afterEach(cleanup);

describe('the bar on the install step', () => {
  it('stands under the downloading stage while it is current', () => {
    const page = draw(busy({ stage: 'Downloading', download: pct(47, 470) }));
    const bar = page.querySelector('.progress li.now .download [role="progressbar"]');
    expect(bar?.getAttribute('aria-valuenow')).toBe('47');
    expect(bar?.getAttribute('aria-valuetext')).toBe('47 %');
    expect(page.querySelector('.download-text')?.textContent).toBe('47 %');
    expect((page.querySelector('.download-bar > div') as HTMLElement).style.width).toBe('47%');
    expect(page.querySelector('.download [aria-live="polite"]')?.textContent).toBe('Descarga: 40 %');
  });

  it('has no value but the megabytes when no length was announced', () => {
    const page = draw(busy({ language: 'en', stage: 'Downloading', download: bytes(3_200_000) }));
    const bar = page.querySelector('[role="progressbar"]');
    expect(bar?.hasAttribute('aria-valuenow')).toBe(false);
    expect(bar?.getAttribute('aria-valuetext')).toBe('3.2 MB downloaded');
    expect(bar?.classList.contains('unknown')).toBe(true);
  });

  it.each([
    ['the next stage has begun', { stage: 'Validating', download: pct(100, 1) }],
    ['nothing has arrived yet', { stage: 'Downloading', download: null }],
    ['the install is over', { stage: 'Downloading', download: pct(50, 1), busy: false }],
  ])('is gone when %s', (_, patch) => expect(draw(busy(patch)).querySelector('.download')).toBeNull());

  it('stands named above the list for Samsung, whose list has no downloading stage', () => {
    const page = draw(busy({ brand: 'samsung', stage: 'Downloading', download: pct(12, 1) }));
    expect(page.querySelector('.progress li .download')).toBeNull();
    const alone = page.querySelector('.progress .download-alone');
    expect(alone?.firstChild?.textContent).toBe('Descargando la última versión');
    expect(alone?.querySelector('.download-text')?.textContent).toBe('12 %');
    expect(alone?.nextElementSibling?.tagName).toBe('UL');
  });
});

describe('the subscription', () => {
  it('is made once when the wizard shows and ended when it goes', () => {
    const listeners = new Map<string, number>();
    window.__ZELQ__ = {
      invoke: () => new Promise(() => {}),
      listen(event) {
        listeners.set(event, (listeners.get(event) ?? 0) + 1);
        return () => listeners.set(event, (listeners.get(event) ?? 0) - 1);
      },
      updater: {
        check: () => Promise.resolve(null),
        downloadAndInstall: () => Promise.resolve(),
        cancel: () => Promise.resolve(),
      },
      relaunch: () => Promise.resolve(),
    };
    const { unmount } = render(<InstallWizard />);
    expect(Object.fromEntries(listeners)).toEqual({ 'install-progress': 1, 'download-progress': 1, 'devmode-renewal': 1 });
    unmount();
    expect(Object.fromEntries(listeners)).toEqual({ 'install-progress': 0, 'download-progress': 0, 'devmode-renewal': 0 });
    delete window.__ZELQ__;
  });
});
