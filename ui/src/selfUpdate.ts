// The installer's own update at start-up: a check limited to 10 s, then download, install and
// restart. Any failure leaves the running version in place.
import { relaunch, updater, type UpdaterEvent } from './bridge';

export const CHECK_LIMIT_MS = 10_000;

// How long the update's download may keep the user waiting before they are offered to go on with
// the running version. A typical update takes a few seconds; on a slow line the user chooses. A
// download that stalls ends by itself sooner or later (the backend gives up after 30 s without
// data), which also leads on to the wizard.
export const DOWNLOAD_PATIENCE_MS = 30_000;

export type SelfUpdateResult = 'none' | 'updated' | 'failed';

export interface ProgressReport {
  percent: number;
  version: string;
}

// received × 100 / total to the nearest whole number (halves upward), capped at 99 until the
// finish event says 100.
export function progressPercent(received: number, total: number): number {
  return Math.min(99, Math.floor((received * 100) / total + 0.5));
}

export async function runSelfUpdate(report: (p: ProgressReport) => void): Promise<SelfUpdateResult> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    const timeout = new Promise<never>((_, reject) => {
      timer = setTimeout(() => reject(new Error('timeout')), CHECK_LIMIT_MS);
    });
    const update = await Promise.race([updater().check(), timeout]);
    clearTimeout(timer);
    if (!update) return 'none';
    const version = update.version;
    report({ percent: 0, version });

    let total = 0;
    let received = 0;
    await updater().downloadAndInstall((e: UpdaterEvent) => {
      if (e.event === 'Started') {
        total = e.data?.contentLength ?? 0;
      } else if (e.event === 'Progress') {
        received += e.data?.chunkLength ?? 0;
        if (total !== 0) report({ percent: progressPercent(received, total), version });
      } else if (e.event === 'Finished') {
        report({ percent: 100, version });
      }
    });
    report({ percent: 100, version });
    await relaunch();
    return 'updated';
  } catch {
    clearTimeout(timer);
    return 'failed';
  }
}

// The user goes on without the update: the backend stops the download and removes what it got.
// Whether that message arrives or not, the page goes on.
export function giveUpUpdate(): void {
  try {
    updater()
      .cancel()
      .catch(() => {});
  } catch {
    // no shell: nothing is downloading
  }
}
