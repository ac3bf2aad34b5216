import { useEffect, useRef } from 'preact/hooks';

import type { Catalogue } from '../i18n';
import { CheckFindings } from './CheckFindings';
import { PassphraseField } from './PassphraseField';
import { canProceed, ipValid } from './logic';
import type { Wizard } from './useWizard';

// A link that leads to another step instead of another page.
function StepLink({ text, onClick }: { text: string; onClick: () => void }) {
  return (
    <a
      href="#"
      onClick={(e) => {
        e.preventDefault();
        onClick();
      }}
    >
      {text}
    </a>
  );
}

function IpField({ wizard, label, hint }: { wizard: Wizard; label: string; hint: string }) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  return (
    <label>
      {label}
      <input
        ref={input}
        type="text"
        inputMode="decimal"
        placeholder={hint}
        value={wizard.s.ipInput}
        onInput={(e) => wizard.actions.setIp(e.currentTarget.value)}
      />
    </label>
  );
}

export function StepConnect({ wizard, t }: { wizard: Wizard; t: Catalogue }) {
  const { s, actions } = wizard;
  const samsung = s.brand === 'samsung';
  const remembered = !!s.savedTv && s.savedTv.ip !== '' && (!samsung || s.savedTv.brand === 'samsung');
  const tvs = s.scanResult?.tvs ?? [];
  // A check is shown only for the brand and the address it was made for.
  const check =
    s.check?.place === 'connect' && s.check.brand === s.brand && s.check.ip === s.ipInput.trim() ? s.check : null;
  const checking = s.check !== null && s.check.result === null && s.check.failure === null;
  return (
    <section>
      <h2>{samsung ? t.sam.connect.title : t.connect.title}</h2>
      {remembered && <p class="muted">{t.connect.remembered}</p>}
      {samsung && (
        <>
          <div class="actions left">
            <button type="button" class="ghost" disabled={s.scanning} onClick={actions.scan}>
              {t.sam.connect.search}
            </button>
          </div>
          {s.scanning && (
            <p class="muted" aria-live="polite">
              {t.sam.connect.searching}
            </p>
          )}
          {!s.scanning && s.scanResult && tvs.length > 0 && (
            <>
              <p class="muted">{t.sam.connect.found}</p>
              <ul class="tvlist">
                {tvs.map((tv, i) => (
                  <li key={`${tv.ip}-${i}`}>
                    <button
                      type="button"
                      class={tv.ip === s.ipInput.trim() ? 'tvbtn on' : 'tvbtn'}
                      aria-pressed={tv.ip === s.ipInput.trim()}
                      onClick={() => actions.setIp(tv.ip)}
                    >
                      <strong>{tv.ip}</strong>
                      {!tv.ready && <em>{t.sam.connect.notReady}</em>}
                    </button>
                  </li>
                ))}
              </ul>
            </>
          )}
          {!s.scanning && s.scanResult && tvs.length === 0 && <p class="note warn">{t.sam.connect.foundNone}</p>}
          {!s.scanning && s.scanResult?.blocked && <p class="note warn">{t.sam.connect.blocked}</p>}
          <IpField wizard={wizard} label={t.sam.connect.ip} hint={t.sam.connect.ipHint} />
        </>
      )}
      {!samsung && (
        <>
          <IpField wizard={wizard} label={t.connect.ip} hint={t.connect.ipHint} />
          <PassphraseField t={t} label={t.connect.pass} id="pass" value={s.passInput} onChange={actions.setPass} />
        </>
      )}
      <div class="actions left">
        <button type="button" class="ghost" disabled={checking || !ipValid(s.ipInput)} onClick={actions.checkTv}>
          {t.check.button}
        </button>
      </div>
      {check && <CheckFindings check={check} t={t} />}
      <p class="muted">
        <StepLink text={samsung ? t.sam.connect.help : t.connect.help} onClick={() => actions.goTo('prepare')} />
      </p>
      <div class="actions">
        <button type="button" class="ghost" onClick={() => actions.goTo('prepare')}>
          {t.back}
        </button>
        <button
          type="button"
          class="primary"
          disabled={!canProceed(s.brand, s.ipInput, s.passInput)}
          onClick={() => actions.goTo('install')}
        >
          {t.next}
        </button>
      </div>
    </section>
  );
}
