// The wizard's rules that need no screen: checks of what was typed, the stage lists and the
// scan's effect on the address field.
import type { ScanResult, UpdateInfo } from '../bridge';

export type Brand = 'lg' | 'samsung';

// The wizard's steps in order; the step bar numbers them from 1.
export const wizardSteps = ['brand', 'prepare', 'connect', 'install'] as const;
export type Step = (typeof wizardSteps)[number];

export const lgStages = ['Downloading', 'Validating', 'Authorizing', 'Installing', 'Launching', 'Completed'];
export const samsungStages = ['Validating', 'Login', 'Authorizing', 'Installing', 'Launching', 'Completed'];

// Four groups of one to three digits; values above 255 are the backend's to refuse.
export const ipValid = (ipInput: string): boolean => /^\d{1,3}(\.\d{1,3}){3}$/.test(ipInput.trim());

export const passValid = (passInput: string): boolean => /^[A-Za-z0-9]{6}$/.test(passInput);

export const canProceed = (brand: Brand, ipInput: string, passInput: string): boolean =>
  brand === 'samsung' ? ipValid(ipInput) : ipValid(ipInput) && passValid(passInput);

export const stagesOf = (brand: Brand): string[] => (brand === 'samsung' ? samsungStages : lgStages);

export function stagePosition(brand: Brand, stage: string | null): number {
  return stage === null ? -1 : stagesOf(brand).indexOf(stage);
}

export type Mark = 'done' | 'now' | 'todo';

export function stageMarks(brand: Brand, stage: string | null): Mark[] {
  const at = stagePosition(brand, stage);
  return stagesOf(brand).map((_, i) => (at < 0 ? 'todo' : i < at ? 'done' : i === at ? 'now' : 'todo'));
}

// The address a scan answer fills in: the one ready television's, when the field is empty.
export function scanFill(result: ScanResult, ipInput: string): string | null {
  const ready = result.tvs.filter((tv) => tv.ready === true);
  return ready.length === 1 && ipInput.trim() === '' ? ready[0].ip : null;
}

export function shouldAutoScan(s: {
  brand: Brand;
  step: Step;
  scanResult: ScanResult | null;
  scanning: boolean;
  scanFailed: boolean;
}): boolean {
  return s.brand === 'samsung' && s.step !== 'brand' && s.scanResult === null && !s.scanning && !s.scanFailed;
}

// The update notice after a successful install: a notice that offered the version just installed
// would go on telling the user to install it, so it now says they have it.
export function afterInstall(info: UpdateInfo | null, installed: string): UpdateInfo | null {
  if (info === null || !info.online || info.latest !== installed) return info;
  return { ...info, installed, update_available: false };
}

// How far the package download has come, as the install step shows it.
export interface DownloadShown {
  percent: number | null; // whole percent, 0 to 100; null until the host has announced a length
  received: number; // bytes, shown when there is no percent
}

// The display after one `download-progress` payload ({received, total}, total null when the host
// sent no length). It never goes back and never passes 100 %: a count that shrinks, or a download
// that starts over from another source, holds the display where it was until it passes it; and
// once a percent is shown, a count without a length leaves it standing. A payload that is no
// such count is ignored.
export function nextDownload(shown: DownloadShown | null, payload: unknown): DownloadShown | null {
  const count = downloadCount(payload);
  if (count === null) return shown;
  const percent =
    count.total === null ? null : count.total === 0 ? 100 : Math.min(100, Math.floor((count.received * 100) / count.total));
  return {
    percent: percent === null ? (shown?.percent ?? null) : Math.max(shown?.percent ?? 0, percent),
    received: Math.max(shown?.received ?? 0, count.received),
  };
}

function downloadCount(payload: unknown): { received: number; total: number | null } | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const { received, total } = payload as Record<string, unknown>;
  const isCount = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v >= 0;
  if (!isCount(received)) return null;
  if (total === null || total === undefined) return { received, total: null };
  return isCount(total) ? { received, total } : null;
}

// What a screen reader is told: the display in steps of 10 % (or of 5 MB without a length), so
// that it hears how far the download is without ten messages a second.
export function downloadAnnounced(shown: DownloadShown): DownloadShown {
  const step = 5_000_000;
  return shown.percent !== null
    ? { percent: Math.floor(shown.percent / 10) * 10, received: 0 }
    : { percent: null, received: Math.floor(shown.received / step) * step };
}
