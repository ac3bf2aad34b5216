import { describe, expect, it } from 'vitest';

import { catalogue } from '../../src/i18n';
import {
  dateText,
  lastFailure,
  reminderDue,
  renewalMemory,
  renewalMessage,
  renewalSeen,
} from '../../src/wizard/devmode';

const DAY = 24 * 60 * 60 * 1000;
const now = Date.parse('2026-12-17T19:00:00Z');
const memory = (renewed_at: string | null, failed_at: string | null = null) => ({ renewed_at, failed_at, failure: failed_at && 'x' });
const ago = (ms: number) => new Date(now - ms).toISOString();

describe('the 20-day reminder', () => {
  it.each([
    ['never renewed', null, true],
    ['renewed a moment ago', ago(0), false],
    ['renewed 19 days ago', ago(19 * DAY), false],
    ['renewed exactly 20 days ago', ago(20 * DAY), false],
    ['renewed 20 days and a second ago', ago(20 * DAY + 1000), true],
    ['renewed 21 days ago', ago(21 * DAY), true],
    ['renewed 400 days ago', ago(400 * DAY), true],
    ['renewed "in the future" (a clock set back)', ago(-3 * DAY), false],
    ['renewed at a time that cannot be read', 'yesterday', true],
    ['renewed at an offset time 20 days and an hour ago', '2026-11-27T19:00:00+01:00', true],
  ])('%s: %s', (_, renewed, due) => expect(reminderDue(memory(renewed), now)).toBe(due));

  it('looks only at the last good renewal, not at failed ones', () =>
    expect(reminderDue(memory(ago(2 * DAY), ago(1 * DAY)), now)).toBe(false));
});

describe('the last failed renewal', () => {
  it.each([
    ['after the last good one', memory(ago(30 * DAY), ago(2 * DAY)), ago(2 * DAY)],
    ['with no good one', memory(null, ago(2 * DAY)), ago(2 * DAY)],
    ['before the last good one', memory(ago(2 * DAY), ago(30 * DAY)), null],
    ['none', memory(ago(30 * DAY)), null],
  ])('%s', (_, m, expected) => expect(lastFailure(m)).toBe(expected));
});

describe('a date in the page language', () => {
  it.each([
    ['es', '2026-12-17T19:00:00Z', '17 de diciembre de 2026'],
    ['en', '2026-12-17T19:00:00Z', 'December 17, 2026'],
    ['es', '2027-01-01T00:30:00Z', '1 de enero de 2027'],
    ['en', '2027-01-01T00:30:00Z', 'January 1, 2027'],
  ] as const)('%s %s: %s', (language, time, text) => expect(dateText(time, language, 'UTC')).toBe(text));

  it('is the day of the computer’s time zone', () =>
    expect(dateText('2027-01-01T00:30:00Z', 'en', 'America/Bogota')).toBe('December 31, 2026'));
});

describe('what an install reports of its renewal', () => {
  it.each([
    [{ renewed: true, at: '2026-12-17T19:00:00Z' }, { renewed: true }],
    [{ renewed: false, detail: ' la TV no respondió ' }, { renewed: false, detail: 'la TV no respondió' }],
    [{ renewed: false }, { renewed: false, detail: '' }],
    [{ renewed: false, detail: 7 }, { renewed: false, detail: '' }],
    [{ renewed: 'yes' }, null],
    [{}, null],
    [null, null],
    ['renewed', null],
  ])('%j: %j', (payload, seen) => expect(renewalSeen(payload)).toEqual(seen));
});

describe('what the program remembers of a TV', () => {
  it.each([
    [{ renewed_at: '2026-12-17T19:00:00Z', failed_at: null, failure: null }, { renewed_at: '2026-12-17T19:00:00Z', failed_at: null, failure: null }],
    [{ renewed_at: null, failed_at: '2026-12-17T19:00:00Z', failure: 'x' }, { renewed_at: null, failed_at: '2026-12-17T19:00:00Z', failure: 'x' }],
    [{}, { renewed_at: null, failed_at: null, failure: null }],
    [{ renewed_at: 5, failed_at: null, failure: null }, null],
    [null, null],
    ['never', null],
  ])('%j: %j', (answer, read) => expect(renewalMemory(answer)).toEqual(read));
});

describe("a renewal's failure", () => {
  const { es, en } = catalogue;
  it.each([
    // The TV refused the extension: the install's "installed but could not open" would mislead.
    ['E_LAUNCH', 'La TV no aceptó la renovación. Abre Developer Mode en la TV y pulsa «Extend».', 'The TV did not accept the renewal. Open Developer Mode on the TV and press “Extend”.'],
    ['E_CONNECT', es.errors.E_CONNECT, en.errors.E_CONNECT],
    ['E_PASSPHRASE', es.errors.E_PASSPHRASE, en.errors.E_PASSPHRASE],
    ['E_BAD_IP', es.errors.E_BAD_IP, en.errors.E_BAD_IP],
    ['E_BAD_PASSPHRASE', es.errors.E_BAD_PASSPHRASE, en.errors.E_BAD_PASSPHRASE],
    ['E_WORKSPACE', es.errors.E_WORKSPACE, en.errors.E_WORKSPACE],
    ['E_RUNTIME', es.errors.E_RUNTIME, en.errors.E_RUNTIME],
    // Codes a renewal never gives would speak of an install.
    ['E_INSTALL', es.errors.other, en.errors.other],
    ['E_PAYLOAD', es.errors.other, en.errors.other],
    ['E_S_NOTV', es.errors.other, en.errors.other],
    ['toString', es.errors.other, en.errors.other],
    ['no se encontró la carpeta de recursos', es.errors.other, en.errors.other],
  ])('%s', (code, esText, enText) => {
    expect(renewalMessage(es, code)).toBe(esText);
    expect(renewalMessage(en, code)).toBe(enText);
  });
});
