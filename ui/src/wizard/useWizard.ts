// The wizard's state and the actions that change it.
import { useEffect, useRef, useState } from 'preact/hooks';

import {
  type DevmodeRenewal,
  type Failure,
  invoke,
  listen,
  type InstallOutcome,
  type SavedTv,
  type ScanResult,
  type TvCheck,
  type UpdateInfo,
} from '../bridge';
import { preferredLanguage, type Lang } from '../i18n';
import { type RenewalSeen, reminderDue, renewalMemory, renewalSeen } from './devmode';
import {
  afterInstall,
  type Brand,
  type DownloadShown,
  nextDownload,
  scanFill,
  shouldAutoScan,
  type Step,
  stagesOf,
} from './logic';
import { pointsAtTv, tvCheck } from './tvCheck';

// A check of the television: asked from the connection step, or made by itself after an install
// failed; running while it has neither result nor failure.
export interface CheckState {
  place: 'connect' | 'install';
  brand: Brand;
  ip: string;
  result: TvCheck | null;
  failure: Failure | null;
}

// The reminder that the remembered LG television's Developer Mode session wants renewing.
export interface ReminderState {
  ip: string;
  memory: DevmodeRenewal;
  phase: 'offer' | 'renewing' | 'renewed' | 'failed';
  failure: Failure | null;
}

export interface WizardState {
  language: Lang;
  brand: Brand;
  step: Step;
  ipInput: string;
  passInput: string;
  savedTv: SavedTv | null;
  updateInfo: UpdateInfo | null;
  stage: string | null;
  download: DownloadShown | null; // how far the current install's package download is
  busy: boolean;
  failure: Failure | null;
  outcome: InstallOutcome | null;
  scanResult: ScanResult | null;
  scanning: boolean;
  scanFailed: boolean;
  renewal: RenewalSeen | null; // what the current LG install said of its Developer Mode renewal
  reminder: ReminderState | null;
  check: CheckState | null;
}

// The wizard as it first shows, in `language`.
export function initialState(language: Lang): WizardState {
  return {
    language,
    brand: 'lg',
    step: 'brand',
    ipInput: '',
    passInput: '',
    savedTv: null,
    updateInfo: null,
    stage: null,
    download: null,
    busy: false,
    failure: null,
    outcome: null,
    scanResult: null,
    scanning: false,
    scanFailed: false,
    renewal: null,
    reminder: null,
    check: null,
  };
}

export function useWizard() {
  const [s, setState] = useState<WizardState>(() => initialState(preferredLanguage()));
  const set = (patch: Partial<WizardState> | ((prev: WizardState) => Partial<WizardState>)) =>
    setState((prev) => ({ ...prev, ...(typeof patch === 'function' ? patch(prev) : patch) }));
  const alive = useRef(true);
  const lgInstalling = useRef(false);
  // Only the latest check may answer; details for support wait for it to end.
  const checkSeq = useRef(0);
  const checkDone = useRef<Promise<void>>(Promise.resolve());

  // First display: the remembered television, and live stages and download counts for the
  // wizard's whole life.
  useEffect(() => {
    alive.current = true;
    const unlistenStages = listen('install-progress', (payload) => {
      if (alive.current) set({ stage: String(payload) });
    });
    const unlistenDownload = listen('download-progress', (payload) => {
      if (alive.current) set((prev) => ({ download: nextDownload(prev.download, payload) }));
    });
    const unlistenRenewal = listen('devmode-renewal', (payload) => {
      const seen = renewalSeen(payload);
      if (alive.current && lgInstalling.current && seen !== null) set({ renewal: seen });
    });
    invoke('get_saved_tv').then(
      (tv) => {
        if (!alive.current) return;
        set({ savedTv: tv });
        if (tv && typeof tv.ip === 'string' && tv.ip !== '') {
          set({ ipInput: tv.ip, brand: tv.brand === 'samsung' ? 'samsung' : 'lg', step: 'connect' });
          if (tv.brand !== 'samsung') remindIfDue(tv.ip);
        }
      },
      () => {},
    );
    return () => {
      alive.current = false;
      unlistenStages();
      unlistenDownload();
      unlistenRenewal();
    };
  }, []);

  // A remembered LG television whose Developer Mode session was last renewed long ago (or never).
  const remindIfDue = (ip: string) => {
    invoke('devmode_renewal', { ip }).then(
      (answer) => {
        const memory = renewalMemory(answer);
        if (alive.current && memory !== null && reminderDue(memory, Date.now()))
          set({ reminder: { ip, memory, phase: 'offer', failure: null } });
      },
      () => {},
    );
  };

  const setReminder = (patch: Partial<ReminderState>) =>
    set((prev) => ({ reminder: prev.reminder && { ...prev.reminder, ...patch } }));

  const runCheck = (place: CheckState['place'], brand: Brand, ip: string) => {
    const seq = ++checkSeq.current;
    const settle = (patch: Pick<CheckState, 'result' | 'failure'>) => {
      if (alive.current && seq === checkSeq.current) set({ check: { place, brand, ip, ...patch } });
    };
    set({ check: { place, brand, ip, result: null, failure: null } });
    checkDone.current = invoke('check_tv', { brand, ip }).then(
      (answer) => {
        const result = tvCheck(answer);
        settle(result ? { result, failure: null } : { result: null, failure: { code: 'other', detail: '' } });
      },
      (failure: Failure) => settle({ result: null, failure }),
    );
  };

  const scan = () => {
    set({ scanning: true, scanFailed: false });
    invoke('samsung_scan').then(
      (result) => {
        if (!alive.current) return;
        set((prev) => {
          const fill = scanFill(result, prev.ipInput);
          return { scanResult: result, scanning: false, ...(fill !== null ? { ipInput: fill } : {}) };
        });
      },
      () => {
        if (alive.current) set({ scanResult: null, scanFailed: true, scanning: false });
      },
    );
  };

  // Choosing Samsung, or opening the wizard on a saved Samsung television, looks for
  // televisions once; a failed search is repeated only by the search button.
  useEffect(() => {
    if (shouldAutoScan(s)) scan();
  }, [s.brand, s.step]);

  const actions = {
    chooseBrand: (brand: Brand) =>
      set({
        brand,
        failure: null,
        outcome: null,
        stage: null,
        download: null,
        updateInfo: null,
        renewal: null,
        check: null,
        step: 'prepare',
      }),
    goTo: (step: Step) => set({ step }),
    setIp: (ipInput: string) => set({ ipInput }),
    setPass: (value: string) => set({ passInput: value.trim() }),
    toggleLanguage: () => set((prev) => ({ language: prev.language === 'es' ? 'en' : 'es' })),
    scan,
    checkUpdate: () => {
      set({ failure: null });
      invoke('check_update', { brand: s.brand }).then(
        (updateInfo) => alive.current && set({ updateInfo }),
        () => alive.current && set({ failure: { code: 'other', detail: '' } }),
      );
    },
    install: () => {
      const brand = s.brand;
      const ip = s.ipInput.trim();
      ++checkSeq.current;
      lgInstalling.current = brand === 'lg';
      set({ busy: true, failure: null, outcome: null, stage: stagesOf(brand)[0], download: null, renewal: null, check: null });
      const call =
        brand === 'samsung'
          ? invoke('samsung_install', { ip })
          : invoke('start_install', { ip, passphrase: s.passInput });
      call.then(
        (outcome) => {
          lgInstalling.current = false;
          if (!alive.current) return;
          set((prev) => ({
            busy: false,
            outcome,
            passInput: '',
            savedTv: { ip, installed_version: outcome.version, brand },
            updateInfo: afterInstall(prev.updateInfo, outcome.version),
            // An LG install renews the session itself.
            ...(brand === 'lg' ? { reminder: null } : {}),
          }));
        },
        (failure: Failure) => {
          lgInstalling.current = false;
          if (!alive.current) return;
          set({ busy: false, failure });
          if (pointsAtTv(failure.code)) runCheck('install', brand, ip);
        },
      );
    },
    installAgain: () => set({ outcome: null, step: 'connect' }),
    checkTv: () => runCheck('connect', s.brand, s.ipInput.trim()),
    renew: (passphrase: string) => {
      const ip = s.reminder?.ip;
      if (ip === undefined) return;
      setReminder({ phase: 'renewing', failure: null });
      invoke('renew_devmode', { ip, passphrase }).then(
        () => alive.current && setReminder({ phase: 'renewed' }),
        (failure: Failure) => alive.current && setReminder({ phase: 'failed', failure }),
      );
    },
    dismissReminder: () => set({ reminder: null }),
    // The text for support, once any check under way has ended (the text holds its findings).
    supportDetails: (): Promise<string> =>
      checkDone.current
        .then(() => invoke('support_details'))
        .then((answer) =>
          typeof answer?.text === 'string' ? answer.text : Promise.reject({ code: 'other', detail: '' }),
        ),
  };
  return { s, actions };
}

export type Wizard = ReturnType<typeof useWizard>;
