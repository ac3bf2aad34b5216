import { type Catalogue, fillVersion, messageFor, versionText } from '../i18n';
import { CheckFindings } from './CheckFindings';
import { CopyDetails } from './CopyDetails';
import { DevModeNote } from './DevModeNote';
import { DownloadBar } from './DownloadBar';
import { canProceed, stageMarks, stagesOf } from './logic';
import type { Wizard } from './useWizard';

const markText = { done: '✓', now: '●', todo: '○' } as const;

export function StepInstall({ wizard, t }: { wizard: Wizard; t: Catalogue }) {
  const { s, actions } = wizard;
  const samsung = s.brand === 'samsung';
  const stageTexts = samsung ? t.sam.install.stages : t.install.stages;
  const marks = stageMarks(s.brand, s.stage);
  const installed = s.savedTv?.installed_version;
  const info = s.updateInfo;
  // Shown while the package downloads, under its stage; a brand whose list has no such stage
  // shows it above the list, named, as what happens first.
  const download =
    s.stage === 'Downloading' && s.download !== null ? (
      <DownloadBar shown={s.download} t={t} language={s.language} />
    ) : null;
  const downloadInList = stagesOf(s.brand).includes('Downloading');
  return (
    <section>
      <h2>{t.install.title}</h2>
      <p class="muted">{installed ? fillVersion(t.install.installedNow, versionText(t, installed)) : t.install.none}</p>
      {samsung && !s.busy && !s.outcome && (
        <p class="note warn">
          {t.sam.install.firstTime}
          <br />
          {t.sam.install.firewall}
        </p>
      )}
      {info && (
        <p class={info.update_available ? 'note warn' : 'note ok'}>
          {info.online
            ? `${fillVersion(t.install.latestIs, versionText(t, info.latest ?? ''))} — ${
                info.update_available ? t.install.updateAvailable : t.install.upToDate
              }`
            : t.install.offline}
        </p>
      )}
      {s.busy && (
        <div class="progress" aria-live="polite">
          {!downloadInList && download && (
            <div class="download-alone">
              {t.install.stages.Downloading}
              {download}
            </div>
          )}
          <ul>
            {stagesOf(s.brand).map((name, i) => (
              <li key={name} class={marks[i] === 'todo' ? undefined : marks[i]}>
                {markText[marks[i]]} {stageTexts[name]}
                {name === 'Downloading' && download}
              </li>
            ))}
          </ul>
          <p class="muted">{samsung && s.stage === 'Login' ? t.sam.install.loginNow : t.install.working}</p>
          {samsung && <p class="muted">{t.sam.install.firewall}</p>}
        </div>
      )}
      {!s.busy && s.outcome && (
        <div class="note ok big">
          <strong>{t.install.done}</strong>
          <div>{fillVersion(t.install.doneVersion, versionText(t, s.outcome.version))}</div>
        </div>
      )}
      {!s.busy && s.outcome && !samsung && <DevModeNote renewal={s.renewal} t={t} />}
      {!s.busy && s.failure && (
        <p class="note err" role="alert">
          {messageFor(t, s.failure.code)}
          {s.failure.detail !== '' && (
            <>
              <br />
              <small class="detail">
                {s.failure.code}: {s.failure.detail}
              </small>
            </>
          )}
        </p>
      )}
      {!s.busy && s.failure && s.check?.place === 'install' && <CheckFindings check={s.check} t={t} />}
      {!s.busy && s.failure && <CopyDetails t={t} details={actions.supportDetails} />}
      <div class="actions">
        <button type="button" class="ghost" disabled={s.busy} onClick={() => actions.goTo('connect')}>
          {t.back}
        </button>
        <button type="button" class="ghost" disabled={s.busy} onClick={actions.checkUpdate}>
          {t.install.checkUpdate}
        </button>
        <button
          type="button"
          class="primary"
          disabled={s.busy || !canProceed(s.brand, s.ipInput, s.passInput)}
          onClick={actions.install}
        >
          {samsung ? t.sam.install.button : t.install.button}
        </button>
      </div>
      {!s.busy && s.outcome && (
        <p class="muted">
          <a
            href="#"
            onClick={(e) => {
              e.preventDefault();
              actions.installAgain();
            }}
          >
            {t.install.again}
          </a>
        </p>
      )}
    </section>
  );
}
