import { describe, expect, it } from 'vitest';

import { afterInstall, canProceed, ipValid, passValid, scanFill, shouldAutoScan, stageMarks } from '../../src/wizard/logic';

describe('address and passphrase checks', () => {
  it.each([
    ['192.168.1.25', true],
    ['  10.0.0.1 ', true],
    ['999.999.999.999', true],
    ['192.168.1', false],
    ['192.168.1.2.3', false],
    ['192.168.1.2a', false],
    ['1922.168.1.2', false],
    ['', false],
  ])('ip %j -> %s', (ip, ok) => expect(ipValid(ip)).toBe(ok));

  it.each([
    ['AbC123', true],
    ['abc12', false],
    ['abc1234', false],
    ['abc 12', false],
    ['abcé12', false],
  ])('passphrase %j -> %s', (p, ok) => expect(passValid(p)).toBe(ok));

  it('Samsung needs only the address', () => {
    expect(canProceed('samsung', '10.0.0.2', '')).toBe(true);
    expect(canProceed('lg', '10.0.0.2', '')).toBe(false);
    expect(canProceed('lg', '10.0.0.2', 'AbC12')).toBe(false);
    expect(canProceed('lg', '10.0.0.2', 'AbC123')).toBe(true);
  });
});

describe('stage marks', () => {
  it('marks what is done, current and to come', () => {
    expect(stageMarks('lg', 'Completed')).toEqual(['done', 'done', 'done', 'done', 'done', 'now']);
    expect(stageMarks('lg', 'Downloading')).toEqual(['now', 'todo', 'todo', 'todo', 'todo', 'todo']);
    expect(stageMarks('samsung', 'Login')).toEqual(['done', 'now', 'todo', 'todo', 'todo', 'todo']);
  });
  it('marks nothing for a stage not in the list', () => {
    for (const stage of ['Downloading', 'Idle', 'Failed', null])
      expect(stageMarks('samsung', stage)).toEqual(Array(6).fill('todo'));
    expect(stageMarks('lg', 'Login')).toEqual(Array(6).fill('todo'));
  });
});

describe('scan', () => {
  const tv = (ip: string, ready: boolean) => ({ ip, ready, developerMode: ready });
  it('fills in the one ready television when the field is empty', () => {
    const result = { local_ip: '10.0.0.2', blocked: false, tvs: [tv('10.0.0.7', true), tv('10.0.0.8', false)] };
    expect(scanFill(result, '')).toBe('10.0.0.7');
    expect(scanFill(result, '  ')).toBe('10.0.0.7');
    expect(scanFill(result, '10.0.0.9')).toBeNull();
    expect(scanFill({ ...result, tvs: [tv('a', true), tv('b', true)] }, '')).toBeNull();
    expect(scanFill({ ...result, tvs: [tv('a', false)] }, '')).toBeNull();
  });
  it('starts by itself only for Samsung past the first step, once', () => {
    const base = { brand: 'samsung' as const, step: 'prepare' as const, scanResult: null, scanning: false, scanFailed: false };
    expect(shouldAutoScan(base)).toBe(true);
    expect(shouldAutoScan({ ...base, brand: 'lg' })).toBe(false);
    expect(shouldAutoScan({ ...base, step: 'brand' })).toBe(false);
    expect(shouldAutoScan({ ...base, scanning: true })).toBe(false);
    expect(shouldAutoScan({ ...base, scanFailed: true })).toBe(false);
    expect(shouldAutoScan({ ...base, scanResult: { local_ip: '', tvs: [], blocked: false } })).toBe(false);
  });
});

describe('the update notice after an install', () => {
  const offer = { online: true, latest: '1.4.0', installed: '1.3.0', update_available: true, notes: 'n' };
  it('stops offering the version just installed', () =>
    expect(afterInstall(offer, '1.4.0')).toEqual({ ...offer, installed: '1.4.0', update_available: false }));
  it.each([
    ['another version was installed (the shipped copy)', offer, 'incluida'],
    ['the check was offline', { online: false, latest: null, update_available: false }, '1.4.0'],
  ])('is kept when %s', (_, info, version) => expect(afterInstall(info, version)).toBe(info));
  it('stays absent when no check was made', () => expect(afterInstall(null, '1.4.0')).toBeNull());
});
