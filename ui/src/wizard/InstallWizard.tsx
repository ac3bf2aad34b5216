// The four-step wizard: brand, preparation, connection, install.
import { catalogue } from '../i18n';
import { RenewReminder } from './RenewReminder';
import { StepBrand } from './StepBrand';
import { StepConnect } from './StepConnect';
import { StepInstall } from './StepInstall';
import { StepPrepare } from './StepPrepare';
import { wizardSteps } from './logic';
import { useWizard } from './useWizard';

export function InstallWizard() {
  const wizard = useWizard();
  const { s, actions } = wizard;
  const t = catalogue[s.language];
  const samsung = s.brand === 'samsung';
  const at = wizardSteps.indexOf(s.step);

  return (
    <div class="shell" lang={s.language}>
      <header class="top">
        <div class="logo-pill">
          <img src="/logo-header.png" alt={t.appName} />
        </div>
        <p class="tagline">{samsung && s.step !== 'brand' ? t.sam.tagline : t.tagline}</p>
        <button type="button" class="ghost" onClick={actions.toggleLanguage}>
          {t.lang}
        </button>
      </header>
      <ol class="steps">
        {t.steps.map((name, i) => (
          <li key={i} class={i === at ? 'on' : i < at ? 'done' : undefined} aria-current={i === at ? 'step' : undefined}>
            <span class="badge" aria-hidden="true">
              {i < at ? '✓' : i + 1}
            </span>
            {name}
          </li>
        ))}
      </ol>
      {s.reminder && s.step === 'connect' && s.brand === 'lg' && <RenewReminder wizard={wizard} t={t} />}
      <main class="card">
        {s.step === 'brand' && <StepBrand wizard={wizard} t={t} />}
        {s.step === 'prepare' && <StepPrepare wizard={wizard} t={t} />}
        {s.step === 'connect' && <StepConnect wizard={wizard} t={t} />}
        {s.step === 'install' && <StepInstall wizard={wizard} t={t} />}
      </main>
    </div>
  );
}
