// The wizard's state and the actions that change it.
import { useEffect, useRef, useState } from 'preact/hooks';

import { type Failure, invoke, listen, type InstallOutcome, type SavedTv, type ScanResult, type UpdateInfo } from '../bridge';
import { preferredLanguage, type Lang } from '../i18n';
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
  };
}

export function useWizard() {
  const [s, setState] = useState<WizardState>(() => initialState(preferredLanguage()));
  const set = (patch: Partial<WizardState> | ((prev: WizardState) => Partial<WizardState>)) =>
    setState((prev) => ({ ...prev, ...(typeof patch === 'function' ? patch(prev) : patch) }));
  const alive = useRef(true);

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
    invoke('get_saved_tv').then(
      (tv) => {
        if (!alive.current) return;
        set({ savedTv: tv });
        if (tv && typeof tv.ip === 'string' && tv.ip !== '') {
          set({ ipInput: tv.ip, brand: tv.brand === 'samsung' ? 'samsung' : 'lg', step: 'connect' });
        }
      },
      () => {},
    );
    return () => {
      alive.current = false;
      unlistenStages();
      unlistenDownload();
    };
  }, []);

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
      set({ brand, failure: null, outcome: null, stage: null, download: null, updateInfo: null, step: 'prepare' }),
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
      set({ busy: true, failure: null, outcome: null, stage: stagesOf(brand)[0], download: null });
      const call =
        brand === 'samsung'
          ? invoke('samsung_install', { ip })
          : invoke('start_install', { ip, passphrase: s.passInput });
      call.then(
        (outcome) =>
          alive.current &&
          set((prev) => ({
            busy: false,
            outcome,
            passInput: '',
            savedTv: { ip, installed_version: outcome.version, brand },
            updateInfo: afterInstall(prev.updateInfo, outcome.version),
          })),
        (failure: Failure) => alive.current && set({ busy: false, failure }),
      );
    },
    installAgain: () => set({ outcome: null, step: 'connect' }),
  };
  return { s, actions };
}

export type Wizard = ReturnType<typeof useWizard>;
