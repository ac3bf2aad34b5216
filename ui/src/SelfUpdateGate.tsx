// Stands in front of the wizard until the installer knows whether it must update itself.
import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { catalogue, fillVersion, preferredLanguage } from './i18n';
import { runSelfUpdate } from './selfUpdate';

type Phase = 'checking' | 'updating' | 'ready';

export function SelfUpdateGate({ children }: { children: ComponentChildren }) {
  const [phase, setPhase] = useState<Phase>('checking');
  const [percent, setPercent] = useState(0);
  const [version, setVersion] = useState('');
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
        </>
      )}
    </div>
  );
}
