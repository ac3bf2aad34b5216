// Stands in front of the wizard until the installer knows whether it must update itself.
import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { catalogue, fillVersion, preferredLanguage } from './i18n';
import { DOWNLOAD_PATIENCE_MS, giveUpUpdate, runSelfUpdate } from './selfUpdate';

type Phase = 'checking' | 'updating' | 'ready';

export function SelfUpdateGate({ children }: { children: ComponentChildren }) {
  const [phase, setPhase] = useState<Phase>('checking');
  const [percent, setPercent] = useState(0);
  const [version, setVersion] = useState('');
  const [slow, setSlow] = useState(false);
  const shown = useRef(true);
  const texts = useRef(catalogue[preferredLanguage()]).current;

  useEffect(() => {
    shown.current = true;
    runSelfUpdate((p) => {
      if (!shown.current) return;
      setPhase('updating');
      setPercent(p.percent);
      setVersion(p.version);
    }).then((result) => {
      if (shown.current && result !== 'updated') setPhase('ready');
    });
    return () => {
      shown.current = false;
    };
  }, []);

  // The download has kept the user waiting long enough: they may go on without it.
  useEffect(() => {
    if (phase !== 'updating') return;
    const timer = setTimeout(() => setSlow(true), DOWNLOAD_PATIENCE_MS);
    return () => clearTimeout(timer);
  }, [phase]);

  const goOn = () => {
    shown.current = false;
    giveUpUpdate();
    setPhase('ready');
  };

  if (phase === 'ready') return <>{children}</>;
  return (
    <div class="self-update" role="status" aria-live="polite">
      <img src="/logo-header.png" alt="" class="self-update-logo" />
      <h1>{phase === 'checking' ? texts.selfUpdate.checking : fillVersion(texts.selfUpdate.updating, version)}</h1>
      {phase === 'updating' && (
        <>
          <div class="self-update-bar">
            <div style={{ width: `${percent}%` }} />
          </div>
          <p class="muted">
            {percent}% · {texts.selfUpdate.wait}
          </p>
          {/* Once the download is done the install takes a moment and cannot be left half-way. */}
          {slow && percent < 100 && (
            <>
              <p class="muted self-update-slow">{texts.selfUpdate.slow}</p>
              <button type="button" class="ghost" onClick={goOn}>
                {texts.selfUpdate.goOn}
              </button>
            </>
          )}
        </>
      )}
    </div>
  );
}
