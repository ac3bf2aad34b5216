// "Check the TV": which failures call for it, what an answer of `check_tv` holds, and the sentence
// the page says for each finding.
import type { CheckStatus, TvCheck, TvCheckItem } from '../bridge';
import { type Catalogue, fill } from '../i18n';

// Install failures that point at the television or the network: the page then checks by itself.
export const TV_FAILURES: readonly string[] = [
  'E_CONNECT',
  'E_RUNTIME',
  'E_PASSPHRASE',
  'E_INSTALL',
  'E_LAUNCH',
  'E_S_NOTV',
  'E_S_INSTALL',
  'E_S_CERT',
];
export const pointsAtTv = (code: string): boolean => TV_FAILURES.includes(code);

const statuses: readonly CheckStatus[] = ['passed', 'failed', 'unknown'];

// An answer of `check_tv`, or null when it is none; findings that are not well formed are left out.
export function tvCheck(answer: unknown): TvCheck | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const { brand, ip, checks } = answer as Record<string, unknown>;
  if (!Array.isArray(checks)) return null;
  const items = checks.flatMap((c): TvCheckItem[] => {
    if (typeof c !== 'object' || c === null) return [];
    const { id, status, detail, data } = c as Record<string, unknown>;
    if (typeof id !== 'string' || !statuses.includes(status as CheckStatus)) return [];
    return [
      {
        id,
        status: status as CheckStatus,
        detail: typeof detail === 'string' ? detail : '',
        ...(typeof data === 'object' && data !== null ? { data: data as Record<string, unknown> } : {}),
      },
    ];
  });
  return { brand: typeof brand === 'string' ? brand : '', ip: typeof ip === 'string' ? ip : '', checks: items };
}

export interface Finding {
  status: 'passed' | 'failed';
  text: string;
  detail: string; // the backend's short technical text, shown small under a failed finding
}

// What the page shows of a check: one sentence per passed or failed check, in the backend's
// order, and at most one closing line. Unknown checks are left out when something failed (they
// follow from that failure, which says more); otherwise they are the closing line.
export function findings(t: Catalogue, result: TvCheck, askedIp: string): { lines: Finding[]; summary: string | null } {
  const samsung = result.brand === 'samsung';
  const ip = result.ip || askedIp;
  const lines = result.checks.flatMap((item): Finding[] => {
    if (item.status === 'unknown') return [];
    const text = samsung && item.id === 'developer_ip' ? developerIpText(t, item, ip) : plainText(t, samsung, item, ip);
    return text === null ? [] : [{ status: item.status, text, detail: item.status === 'failed' ? item.detail : '' }];
  });
  const failed = lines.some((f) => f.status === 'failed');
  const unknown = result.checks.length === 0 || result.checks.some((c) => c.status === 'unknown');
  return { lines, summary: failed ? null : unknown ? t.check.someUnknown : t.check.allPassed };
}

function plainText(t: Catalogue, samsung: boolean, item: TvCheckItem, ip: string): string | null {
  const texts = samsung ? t.check.samsung : t.check.lg;
  if (!Object.prototype.hasOwnProperty.call(texts, item.id)) return item.status === 'failed' ? t.check.otherFailed : null;
  return fill(texts[item.id][item.status as 'passed' | 'failed'], { ip });
}

// Samsung's developer mode names another computer: both addresses, and how to set this one.
function developerIpText(t: Catalogue, item: TvCheckItem, tvIp: string): string {
  if (item.status === 'passed') return t.check.samsung.developer_ip.passed;
  const data = item.data ?? {};
  const named = typeof data.developer_ip === 'string' ? data.developer_ip.trim() : '';
  const locals = Array.isArray(data.local_addresses) ? data.local_addresses.filter((a) => typeof a === 'string') : [];
  const pc = likelyLocalAddress(tvIp, locals);
  const what = named !== '' ? fill(t.check.samsung.developer_ip.failed, { tv: named }) : t.check.developerIpNone;
  const how = pc !== null ? fill(t.check.developerIpHow, { pc }) : t.check.developerIpHowNoPc;
  return `${what} ${how}`;
}

function ipv4(text: string): number | null {
  const m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(text.trim());
  if (!m) return null;
  const parts = m.slice(1).map(Number);
  return parts.every((p) => p <= 255) ? parts.reduce((n, p) => n * 256 + p, 0) : null;
}

// Of this computer's addresses, the one the television can reach: IPv4, neither loopback nor
// link-local, sharing the longest prefix with the television's own address; null when none is.
export function likelyLocalAddress(tvIp: string, locals: readonly string[]): string | null {
  const tv = ipv4(tvIp);
  let best: string | null = null;
  let bestShared = -1;
  for (const address of locals) {
    const n = ipv4(address);
    if (n === null || Math.floor(n / 2 ** 24) === 127 || Math.floor(n / 2 ** 16) === 0xa9fe) continue;
    const shared = tv === null ? 0 : Math.clz32((n ^ tv) >>> 0);
    if (shared > bestShared) {
      best = address.trim();
      bestShared = shared;
    }
  }
  return best;
}
