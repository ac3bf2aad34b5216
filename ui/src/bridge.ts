// The page's only contact with the shell: window.__ZELQ__, injected by the shell (and by tests).

export interface SavedTv {
  ip: string;
  installed_version?: string | null;
  brand?: string | null;
}
export interface UpdateInfo {
  online: boolean;
  latest: string | null;
  installed?: string | null;
  update_available: boolean;
  notes?: string;
}
export interface SamsungTv {
  ip: string;
  developerMode?: boolean;
  ready: boolean;
}
export interface ScanResult {
  local_ip: string | null;
  tvs: SamsungTv[];
  blocked: boolean;
}
export interface InstallOutcome {
  version: string;
  source?: string;
}

// What the program remembers of an LG television's Developer Mode session (`devmode_renewal`):
// times in RFC 3339 UTC; the failure is the last extension that failed, kept until a later one
// succeeds.
export interface DevmodeRenewal {
  renewed_at: string | null;
  failed_at: string | null;
  failure: string | null;
}
export interface RenewOutcome {
  renewed_at: string;
}

// One finding of `check_tv`; `data` only where the check has some (Samsung's developer_ip).
export type CheckStatus = 'passed' | 'failed' | 'unknown';
export interface TvCheckItem {
  id: string;
  status: CheckStatus;
  detail: string;
  data?: Record<string, unknown>;
}
export interface TvCheck {
  brand: string;
  ip: string;
  checks: TvCheckItem[];
}
export interface SupportDetails {
  text: string;
}

// The version the backend records and returns for the package shipped inside the program (it has
// no number of its own); the page shows it in the page's language.
export const SHIPPED_VERSION = 'incluida';

// What each command resolves to.
export interface CommandResults {
  get_saved_tv: SavedTv;
  check_update: UpdateInfo;
  samsung_scan: ScanResult;
  start_install: InstallOutcome;
  samsung_install: InstallOutcome;
  renew_devmode: RenewOutcome;
  devmode_renewal: DevmodeRenewal;
  check_tv: TvCheck;
  support_details: SupportDetails;
}
export type Command = keyof CommandResults;

// A command's failure: the shell rejects with "CODE" or "CODE|detail".
export interface Failure {
  code: string;
  detail: string;
}

export type UpdaterEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength?: number } }
  | { event: 'Finished'; data?: unknown };

export interface ShellBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
  updater: {
    check(): Promise<null | { version: string }>;
    downloadAndInstall(onEvent: (event: UpdaterEvent) => void): Promise<void>;
    // Stops the download under way; what was downloaded is removed and nothing is installed.
    cancel(): Promise<void>;
  };
  relaunch(): Promise<void>;
}

declare global {
  interface Window {
    __ZELQ__?: ShellBridge;
  }
}

function shell(): ShellBridge {
  const bridge = window.__ZELQ__;
  if (!bridge) throw new Error('shell bridge unavailable');
  return bridge;
}

// Runs a command; it rejects with a Failure (a missing shell included).
export function invoke<C extends Command>(cmd: C, args: Record<string, unknown> = {}): Promise<CommandResults[C]> {
  try {
    return (shell().invoke(cmd, args) as Promise<CommandResults[C]>).catch((e: unknown) =>
      Promise.reject(parseFailure(e)),
    );
  } catch (e) {
    return Promise.reject(parseFailure(e));
  }
}

// Subscribes; a failed subscription is ignored (the page works without live stages).
export function listen(event: string, handler: (payload: unknown) => void): () => void {
  try {
    return shell().listen(event, handler);
  } catch {
    return () => {};
  }
}

export function updater(): ShellBridge['updater'] {
  return shell().updater;
}

export function relaunch(): Promise<void> {
  try {
    return shell().relaunch();
  } catch (e) {
    return Promise.reject(e);
  }
}

// A failure text: the code before the first "|", the detail after it.
export function parseFailure(text: unknown): Failure {
  const s = typeof text === 'string' ? text : String(text);
  const bar = s.indexOf('|');
  return bar < 0 ? { code: s, detail: '' } : { code: s.slice(0, bar), detail: s.slice(bar + 1) };
}
