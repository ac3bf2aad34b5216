// LG's Developer Mode session as the page sees it: what an install's renewal reported, when a
// remembered television is due for a reminder, and a renewal's failure in words that fit it.
import type { DevmodeRenewal } from '../bridge';
import { type Catalogue, type Lang, messageFor } from '../i18n';

// The last `devmode-renewal` event of an LG install.
export type RenewalSeen = { renewed: true } | { renewed: false; detail: string };

// A `devmode-renewal` payload, or null for anything that is not one.
export function renewalSeen(payload: unknown): RenewalSeen | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const { renewed, detail } = payload as Record<string, unknown>;
  if (renewed === true) return { renewed: true };
  if (renewed === false) return { renewed: false, detail: typeof detail === 'string' ? detail.trim() : '' };
  return null;
}

// An answer of `devmode_renewal`, or null when it is no such record.
export function renewalMemory(answer: unknown): DevmodeRenewal | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const record = answer as Record<string, unknown>;
  const field = (key: string): string | null | undefined => {
    const value = record[key];
    return value === undefined || value === null ? null : typeof value === 'string' ? value : undefined;
  };
  const renewed_at = field('renewed_at');
  const failed_at = field('failed_at');
  const failure = field('failure');
  if (renewed_at === undefined || failed_at === undefined || failure === undefined) return null;
  return { renewed_at, failed_at, failure };
}

export const REMIND_AFTER_DAYS = 20;
const DAY_MS = 24 * 60 * 60 * 1000;

// Milliseconds since the epoch of an RFC 3339 time, or null when there is none to read.
export function instant(time: string | null): number | null {
  if (time === null) return null;
  const ms = Date.parse(time);
  return Number.isNaN(ms) ? null : ms;
}

// Due when the last renewal is more than REMIND_AFTER_DAYS before `now`, or when none is known (a
// time that cannot be read counts as none).
export function reminderDue(memory: DevmodeRenewal, now: number): boolean {
  const at = instant(memory.renewed_at);
  return at === null || now - at > REMIND_AFTER_DAYS * DAY_MS;
}

// The last failed renewal, when it came after the last good one.
export function lastFailure(memory: DevmodeRenewal): string | null {
  const failed = instant(memory.failed_at);
  const renewed = instant(memory.renewed_at);
  return failed !== null && (renewed === null || failed > renewed) ? memory.failed_at : null;
}

// A day as the page's language writes it ("17 de diciembre de 2026", "December 17, 2026"), in the
// computer's time zone unless one is given.
export function dateText(time: string, language: Lang, timeZone?: string): string {
  return new Intl.DateTimeFormat(language, { day: 'numeric', month: 'long', year: 'numeric', timeZone }).format(
    new Date(time),
  );
}

// The install's messages that read right for a renewal, which checks, registers and fetches the key
// as an install does; any other code would speak of an install that never happened.
const AS_FOR_INSTALL = new Set(['E_BAD_IP', 'E_BAD_PASSPHRASE', 'E_WORKSPACE', 'E_CONNECT', 'E_RUNTIME', 'E_PASSPHRASE']);

export function renewalMessage(t: Catalogue, code: string): string {
  if (Object.prototype.hasOwnProperty.call(t.devmode.errors, code)) return t.devmode.errors[code];
  return AS_FOR_INSTALL.has(code) ? messageFor(t, code) : t.errors.other;
}
