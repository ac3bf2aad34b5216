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
