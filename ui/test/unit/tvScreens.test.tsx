import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';

import { catalogue, type Lang } from '../../src/i18n';
import { CopyDetails } from '../../src/wizard/CopyDetails';
import { InstallWizard } from '../../src/wizard/InstallWizard';
import { StepConnect } from '../../src/wizard/StepConnect';
import { StepInstall } from '../../src/wizard/StepInstall';
import { type CheckState, initialState, type WizardState } from '../../src/wizard/useWizard';
import { fakeShell, type FakeShell } from './fakeShell';
import { noActions as actions } from './noActions';

let shell: FakeShell | null = null;
afterEach(() => {
  cleanup();
  shell?.remove();
  shell = null;
  delete (window.navigator as { clipboard?: unknown }).clipboard;
  delete (window.navigator as { language?: unknown }).language;
});

const DAY = 24 * 60 * 60 * 1000;
const drawInstall = (s: WizardState) => render(<StepInstall wizard={{ s, actions }} t={catalogue[s.language]} />).container;
const drawConnect = (s: WizardState) => render(<StepConnect wizard={{ s, actions }} t={catalogue[s.language]} />).container;
const atInstall = (patch: Partial<WizardState>): WizardState => ({ ...initialState('es'), step: 'install', ipInput: '10.0.0.5', ...patch });
const done = { outcome: { version: '2.0.1', source: 'server' } };

describe("the done screen's Developer Mode note", () => {
  it.each([
    ['es', { renewed: true }, 'note devmode', ['LG borra las apps instaladas con Developer Mode cuando termina la sesión de Developer Mode. Esta instalación renovó hoy la sesión.', catalogue.es.devmode.keep]],
    ['en', { renewed: true }, 'note devmode', ['LG removes apps installed through Developer Mode when the Developer Mode session ends. This install renewed the session today.', catalogue.en.devmode.keep]],
    ['es', { renewed: false, detail: 'ares-launch: Unknown method' }, 'note warn devmode', [catalogue.es.devmode.why, 'Esta vez no se pudo renovar la sesión: abre Developer Mode en la TV y pulsa «Extend».ares-launch: Unknown method', catalogue.es.devmode.keep]],
    ['en', { renewed: false, detail: '' }, 'note warn devmode', [catalogue.en.devmode.why, 'This time the session could not be renewed: open Developer Mode on the TV and press “Extend”.', catalogue.en.devmode.keep]],
    // No word from the backend: the page claims nothing about this install.
    ['en', null, 'note devmode', [catalogue.en.devmode.why, catalogue.en.devmode.keep]],
  ] as const)('%s, %j', (language: Lang, renewal, classes, paragraphs) => {
    const page = drawInstall(atInstall({ language, ...done, renewal }));
    const note = page.querySelector('.devmode')!;
    expect(note.className).toBe(classes);
    expect([...note.querySelectorAll('p')].map((p) => p.textContent)).toEqual(paragraphs);
    expect(note.previousElementSibling?.className).toBe('note ok big');
  });

  it.each([
    ['after a Samsung install', { brand: 'samsung' as const, ...done, renewal: { renewed: true } as const }],
    ['while busy', { busy: true, renewal: { renewed: true } as const }],
    ['after a failure', { failure: { code: 'E_INSTALL', detail: '' } }],
  ])('is not shown %s', (_, patch) => expect(drawInstall(atInstall(patch)).querySelector('.devmode')).toBeNull());
});

const asked = (patch: Partial<CheckState> = {}): CheckState => ({ place: 'connect', brand: 'lg', ip: '10.0.0.5', result: null, failure: null, ...patch });
const lgFound: CheckState['result'] = {
  brand: 'lg',
  ip: '10.0.0.5',
  checks: [
    { id: 'tv_reachable', status: 'passed', detail: '3000: connection refused' },
    { id: 'developer_mode', status: 'passed', detail: '9922: SSH-2.0' },
    { id: 'key_server', status: 'failed', detail: '9991: connection refused' },
  ],
};

describe('"Check the TV" on the connection step', () => {
  it.each([
    ['an address', 'lg', '10.0.0.5', null, true],
    ['a Samsung address', 'samsung', '10.0.0.5', null, true],
    ['no address', 'lg', '', null, false],
    ['half an address', 'lg', '10.0.0', null, false],
    ['a check running', 'lg', '10.0.0.5', asked(), false],
  ] as const)('with %s the button is enabled: %s', (_, brand, ipInput, check, enabled) => {
    const page = drawConnect({ ...initialState('en'), step: 'connect', brand, ipInput, check });
    const button = [...page.querySelectorAll('button')].find((b) => b.textContent === 'Check the TV')!;
    expect(button.disabled).toBe(!enabled);
  });

  it.each([
    ['its address and brand', {}, { ipInput: ' 10.0.0.5 ' }, true],
    ['another address', {}, { ipInput: '10.0.0.6' }, false],
    ['another brand', { brand: 'samsung' as const }, {}, false],
    ['a check made by a failed install', { place: 'install' as const }, {}, false],
  ])('shows the findings for %s only', (_, checkPatch, statePatch, shown) => {
    const page = drawConnect({ ...initialState('en'), step: 'connect', ipInput: '10.0.0.5', check: asked({ ...checkPatch, result: lgFound }), ...statePatch });
    expect(page.querySelector('.check') !== null).toBe(shown);
  });

  it('says it is checking, then what it found, passed and failed marked', () => {
    const running = drawConnect({ ...initialState('en'), step: 'connect', ipInput: '10.0.0.5', check: asked() });
    expect(running.querySelector('.check')?.textContent).toBe('Checking the TV…');
    cleanup();
    const found = drawConnect({ ...initialState('en'), step: 'connect', ipInput: '10.0.0.5', check: asked({ result: lgFound }) });
    expect([...found.querySelectorAll('.findings li')].map((li) => [li.className, li.textContent])).toEqual([
      ['passed', '✓The TV answers at 10.0.0.5.'],
      ['passed', '✓Developer Mode is on.'],
      ['failed', '✗“Key Server” is off. Open Developer Mode on the TV and set “Key Server” to ON.9991: connection refused'],
    ]);
    expect(found.querySelector('.check-summary')).toBeNull();
  });

  it.each([
    ['running', asked(), 'note check'],
    ['something failed', asked({ result: lgFound }), 'note check warn'],
    ['the check failed', asked({ failure: { code: 'other', detail: '' } }), 'note check warn'],
    ['all passed', asked({ result: { ...lgFound!, checks: lgFound!.checks.map((c) => ({ ...c, status: 'passed' as const })) } }), 'note check ok'],
    ['something unknown, nothing failed', asked({ result: { ...lgFound!, checks: [{ id: 'tv_reachable', status: 'unknown', detail: '' }] } }), 'note check'],
  ])('is drawn as a warning only when something failed: %s', (_, check, classes) => {
    const page = drawConnect({ ...initialState('en'), step: 'connect', ipInput: '10.0.0.5', check });
    expect(page.querySelector('.check')?.className).toBe(classes);
  });

  it('gives the message of a check that failed', () => {
    const page = drawConnect({ ...initialState('es'), step: 'connect', ipInput: '10.0.0.5', check: asked({ failure: { code: 'E_BAD_IP', detail: '' } }) });
    expect(page.querySelector('.check')?.textContent).toBe(catalogue.es.errors.E_BAD_IP);
  });
});

describe('the install step after a failure', () => {
  it('shows the findings under the failure message, then the details button', () => {
    const page = drawInstall(atInstall({ failure: { code: 'E_CONNECT', detail: 'x' }, check: asked({ place: 'install', result: lgFound }) }));
    const order = [...page.querySelectorAll('section > *')].map((el) => el.className);
    expect(order.slice(order.indexOf('note err'))).toEqual(['note err', 'note check warn', 'support', 'actions']);
  });
  it('offers the details with no check too, and neither before a failure', () => {
    expect(drawInstall(atInstall({ failure: { code: 'E_FEED', detail: '' } })).querySelector('.support')).not.toBeNull();
    cleanup();
    expect(drawInstall(atInstall({ ...done })).querySelector('.support, .check')).toBeNull();
  });
});

describe('"Copy details"', () => {
  const text = 'ZELQ TV INSTALL 1.4.0\nE_CONNECT';
  const press = () => fireEvent.click(screen.getByRole('button', { name: 'Copy details' }));

  it('shows the text and says it was copied', async () => {
    let held = '';
    Object.defineProperty(window.navigator, 'clipboard', { configurable: true, value: { writeText: async (t: string) => void (held = t) } });
    render(<CopyDetails t={catalogue.en} details={() => Promise.resolve(text)} />);
    press();
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe(catalogue.en.details.copied));
    expect((screen.getByLabelText('Details for support') as HTMLTextAreaElement).value).toBe(text);
    expect(held).toBe(text);
  });

  it('selects the shown text when nothing can copy it', async () => {
    render(<CopyDetails t={catalogue.es} details={() => Promise.resolve(text)} />);
    fireEvent.click(screen.getByRole('button', { name: 'Copiar detalles' }));
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe(catalogue.es.details.manual));
    const area = screen.getByLabelText('Detalles para soporte') as HTMLTextAreaElement;
    await waitFor(() => expect([area.selectionStart, area.selectionEnd]).toEqual([0, text.length]));
    expect(document.activeElement).toBe(area);
  });

  it('says so when the details cannot be had', async () => {
    render(<CopyDetails t={catalogue.en} details={() => Promise.reject({ code: 'other', detail: '' })} />);
    press();
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe(catalogue.en.errors.other));
    expect(screen.queryByRole('textbox')).toBeNull();
  });
});

// The whole wizard over a fake shell.
const savedLg = { resolve: { ip: '192.168.1.25', installed_version: '2.0.1', brand: 'lg' } };
const renewedAgo = (days: number) => ({ resolve: { renewed_at: new Date(Date.now() - days * DAY).toISOString(), failed_at: null, failure: null } });
// In Spanish, the page's language by the browser's.
const openWizard = async (answers: Parameters<typeof fakeShell>[0]) => {
  Object.defineProperty(window.navigator, 'language', { configurable: true, value: 'es-ES' });
  shell = fakeShell(answers);
  render(<InstallWizard />);
  await waitFor(() => expect(shell!.calls[0]?.cmd).toBe('get_saved_tv'));
  await act(() => Promise.resolve());
};
const cmds = () => shell!.calls.map((c) => c.cmd);

describe('the reminder at start', () => {
  it('asks what is remembered of a remembered LG TV, and reminds when it is due', async () => {
    await openWizard({ get_saved_tv: savedLg, devmode_renewal: renewedAgo(21) });
    await screen.findByRole('heading', { name: 'Renueva Developer Mode en tu TV LG' });
    expect(shell!.calls[1]).toEqual({ cmd: 'devmode_renewal', args: { ip: '192.168.1.25' } });
  });

  it.each([
    ['renewed 19 days ago', renewedAgo(19)],
    ['an answer that is no record', { resolve: null }],
    ['a failed answer', { reject: 'E_RUNTIME' }],
  ])('stays away when %s', async (_, answer) => {
    await openWizard({ get_saved_tv: savedLg, devmode_renewal: answer });
    await act(() => new Promise((r) => setTimeout(r, 0)));
    expect(document.querySelector('.reminder')).toBeNull();
  });

  it('is never asked for a Samsung TV', async () => {
    await openWizard({ get_saved_tv: { resolve: { ip: '10.0.0.5', brand: 'samsung' } }, samsung_scan: 'defer' });
    await waitFor(() => expect(cmds()).toContain('samsung_scan'));
    expect(cmds()).toEqual(['get_saved_tv', 'samsung_scan']);
  });

  it('renews with the passphrase typed, and says how it went', async () => {
    await openWizard({ get_saved_tv: savedLg, devmode_renewal: { resolve: { renewed_at: null, failed_at: null, failure: null } }, renew_devmode: 'defer' });
    fireEvent.click(await screen.findByRole('button', { name: 'Renovar ahora' }));
    const pass = screen.getByLabelText(/^Clave \(Passphrase\) para renovar/);
    const renew = screen.getByRole('button', { name: 'Renovar' }) as HTMLButtonElement;
    fireEvent.input(pass, { target: { value: 'AbC12' } });
    expect(renew.disabled).toBe(true);
    fireEvent.input(pass, { target: { value: 'AbC123 ' } });
    fireEvent.click(renew);
    expect(shell!.calls.at(-1)).toEqual({ cmd: 'renew_devmode', args: { ip: '192.168.1.25', passphrase: 'AbC123' } });
    await screen.findByText('Renovando la sesión… deja la TV encendida.');
    await act(() => shell!.settle('renew_devmode', false, 'E_LAUNCH|Unknown method "launch"'));
    expect((await screen.findByRole('alert')).textContent).toBe(
      'La TV no aceptó la renovación. Abre Developer Mode en la TV y pulsa «Extend».E_LAUNCH: Unknown method "launch"',
    );
    fireEvent.click(renew);
    await act(() => shell!.settle('renew_devmode', true, { renewed_at: new Date().toISOString() }));
    expect((await screen.findByRole('status')).textContent).toBe('Listo: la sesión de Developer Mode se renovó hoy.');
    fireEvent.click(screen.getByRole('button', { name: 'Cerrar' }));
    expect(document.querySelector('.reminder')).toBeNull();
  });
});

// Up to the install button of a remembered TV, with the passphrase typed for LG.
async function installFrom(brand: 'lg' | 'samsung', extra: Parameters<typeof fakeShell>[0] = {}) {
  await openWizard({
    get_saved_tv: { resolve: { ip: '192.168.1.25', installed_version: null, brand } },
    devmode_renewal: renewedAgo(1),
    samsung_scan: { resolve: { local_ip: '', tvs: [], blocked: false } },
    start_install: 'defer',
    samsung_install: 'defer',
    check_tv: 'defer',
    ...extra,
  });
  if (brand === 'lg') fireEvent.input(screen.getByLabelText(/^Clave \(Passphrase\)6/), { target: { value: 'AbC123' } });
  fireEvent.click(screen.getByRole('button', { name: 'Siguiente' }));
  fireEvent.click(screen.getByRole('button', { name: brand === 'lg' ? 'Instalar / Actualizar' : 'Instalar' }));
}
const installCmd = (brand: string) => (brand === 'lg' ? 'start_install' : 'samsung_install');

describe('the check after a failed install', () => {
  it.each([
    ['lg', 'E_CONNECT|puerto 9922: sin respuesta (6 s)', true],
    ['lg', 'E_PASSPHRASE|x', true],
    ['lg', 'E_LAUNCH', true],
    ['samsung', 'E_S_NOTV|la TV no responde', true],
    ['samsung', 'E_S_CERT', true],
    ['lg', 'E_BAD_PASSPHRASE', false],
    ['lg', 'E_FEED|firma', false],
    ['samsung', 'E_S_LOGIN', false],
  ] as const)('%s %s: checks by itself: %s', async (brand, failure, checks) => {
    await installFrom(brand);
    await act(() => shell!.settle(installCmd(brand), false, failure));
    await screen.findByRole('alert');
    const calls = shell!.calls.filter((c) => c.cmd === 'check_tv');
    expect(calls).toEqual(checks ? [{ cmd: 'check_tv', args: { brand, ip: '192.168.1.25' } }] : []);
    expect(document.querySelector('.check') !== null).toBe(checks);
  });

  it('waits for the check before it asks for the details, which hold its findings', async () => {
    await installFrom('lg', { support_details: { resolve: { text: 'details' } } });
    await act(() => shell!.settle('start_install', false, 'E_CONNECT'));
    fireEvent.click(await screen.findByRole('button', { name: 'Copiar detalles' }));
    await act(() => new Promise((r) => setTimeout(r, 0)));
    expect(cmds()).not.toContain('support_details');
    await act(() => shell!.settle('check_tv', true, { brand: 'lg', ip: '192.168.1.25', checks: [] }));
    await waitFor(() => expect(cmds().at(-1)).toBe('support_details'));
  });

  it('drops the answer of a check that a new install made stale', async () => {
    await installFrom('lg');
    await act(() => shell!.settle('start_install', false, 'E_CONNECT'));
    await waitFor(() => expect(cmds()).toContain('check_tv'));
    fireEvent.click(screen.getByRole('button', { name: 'Instalar / Actualizar' }));
    await act(() => shell!.settle('check_tv', true, lgFound));
    await act(() => new Promise((r) => setTimeout(r, 0)));
    expect(document.querySelector('.progress')).not.toBeNull();
    expect(document.querySelector('.check')).toBeNull();
    await act(() => shell!.settle('start_install', false, 'E_S_LOGIN'));
    await screen.findByRole('alert');
    expect(document.querySelector('.check')).toBeNull();
  });
});

describe("an LG install's renewal event", () => {
  it('is shown on the done screen, the last one seen', async () => {
    await installFrom('lg');
    act(() => {
      shell!.emit('devmode-renewal', { renewed: true, at: '2026-12-17T19:00:00Z' });
      shell!.emit('devmode-renewal', { renewed: false, detail: 'la TV no respondió' });
    });
    await act(() => shell!.settle('start_install', true, { version: '2.0.1', source: 'server' }));
    await waitFor(() => expect(document.querySelector('.devmode')?.className).toBe('note warn devmode'));
    expect(document.querySelector('.devmode small')?.textContent).toBe('la TV no respondió');
  });

  it('is not taken outside an install, nor kept for the next one', async () => {
    await installFrom('lg');
    act(() => shell!.emit('devmode-renewal', { renewed: false, detail: 'first' }));
    await act(() => shell!.settle('start_install', false, 'E_LAUNCH'));
    await screen.findByRole('alert');
    act(() => shell!.emit('devmode-renewal', { renewed: false, detail: 'between' }));
    fireEvent.click(screen.getByRole('button', { name: 'Instalar / Actualizar' }));
    await act(() => shell!.settle('start_install', true, { version: '2.0.1', source: 'server' }));
    await waitFor(() => expect(document.querySelector('.devmode')?.className).toBe('note devmode'));
    // Late: the install has answered.
    act(() => shell!.emit('devmode-renewal', { renewed: false, detail: 'late' }));
    await act(() => new Promise((r) => setTimeout(r, 0)));
    expect(document.querySelector('.devmode')?.className).toBe('note devmode');
    expect(document.querySelector('.devmode')?.textContent).not.toContain('renovó');
  });
});
