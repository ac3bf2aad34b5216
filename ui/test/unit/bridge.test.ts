import { afterEach, describe, expect, expectTypeOf, it } from 'vitest';

import {
  type Command,
  type DevmodeRenewal,
  invoke,
  type InstallOutcome,
  type RenewOutcome,
  type SavedTv,
  type ScanResult,
  type SupportDetails,
  type TvCheck,
  type UpdateInfo,
} from '../../src/bridge';

function shellAnswering(answer: () => Promise<unknown>) {
  window.__ZELQ__ = {
    invoke: answer,
    listen: () => () => {},
    updater: {
      check: () => Promise.resolve(null),
      downloadAndInstall: () => Promise.resolve(),
      cancel: () => Promise.resolve(),
    },
    relaunch: () => Promise.resolve(),
  };
}

afterEach(() => {
  delete window.__ZELQ__;
});

describe('invoke', () => {
  it('is typed by the command name, and only the nine names are commands', () => {
    expectTypeOf<ReturnType<typeof invoke<'get_saved_tv'>>>().toEqualTypeOf<Promise<SavedTv>>();
    expectTypeOf<ReturnType<typeof invoke<'check_update'>>>().toEqualTypeOf<Promise<UpdateInfo>>();
    expectTypeOf<ReturnType<typeof invoke<'samsung_scan'>>>().toEqualTypeOf<Promise<ScanResult>>();
    expectTypeOf<ReturnType<typeof invoke<'start_install'>>>().toEqualTypeOf<Promise<InstallOutcome>>();
    expectTypeOf<ReturnType<typeof invoke<'samsung_install'>>>().toEqualTypeOf<Promise<InstallOutcome>>();
    expectTypeOf<ReturnType<typeof invoke<'renew_devmode'>>>().toEqualTypeOf<Promise<RenewOutcome>>();
    expectTypeOf<ReturnType<typeof invoke<'devmode_renewal'>>>().toEqualTypeOf<Promise<DevmodeRenewal>>();
    expectTypeOf<ReturnType<typeof invoke<'check_tv'>>>().toEqualTypeOf<Promise<TvCheck>>();
    expectTypeOf<ReturnType<typeof invoke<'support_details'>>>().toEqualTypeOf<Promise<SupportDetails>>();
    expectTypeOf<Command>().toEqualTypeOf<
      | 'get_saved_tv'
      | 'check_update'
      | 'samsung_scan'
      | 'start_install'
      | 'samsung_install'
      | 'renew_devmode'
      | 'devmode_renewal'
      | 'check_tv'
      | 'support_details'
    >();
    // @ts-expect-error a name that is no command
    expectTypeOf(invoke).toBeCallableWith('get_saved_tvs');
  });

  it('resolves with the shell answer', async () => {
    shellAnswering(() => Promise.resolve({ version: '2.0.1' }));
    await expect(invoke('start_install', { ip: '10.0.0.5', passphrase: 'AbC123' })).resolves.toEqual({ version: '2.0.1' });
  });

  it.each([
    ['a failure text', 'E_CONNECT|puerto 9922: sin respuesta', { code: 'E_CONNECT', detail: 'puerto 9922: sin respuesta' }],
    ['an error object', new Error('boom'), { code: 'Error: boom', detail: '' }],
  ])('rejects with the parsed failure for %s', async (_, reason, failure) => {
    shellAnswering(() => Promise.reject(reason));
    await expect(invoke('samsung_install', { ip: '10.0.0.5' })).rejects.toEqual(failure);
  });

  it('rejects with a failure when there is no shell', async () => {
    await expect(invoke('get_saved_tv')).rejects.toEqual({ code: 'Error: shell bridge unavailable', detail: '' });
  });
});
