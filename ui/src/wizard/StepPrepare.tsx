import { lgArt } from '../art/LgArt';
import { samsungArt } from '../art/SamsungArt';
import type { Catalogue, TutorialItem } from '../i18n';
import type { Wizard } from './useWizard';

// An item body; a named web site becomes a link the shell opens in the system browser.
function Body({ d }: { d: TutorialItem['d'] }) {
  if (typeof d === 'string') return <>{d}</>;
  const [before, site, after] = d;
  return (
    <>
      {before}
      <a href={`https://${site}`} target="_blank" rel="noopener noreferrer">
        {site}
      </a>
      {after}
    </>
  );
}

export function StepPrepare({ wizard, t }: { wizard: Wizard; t: Catalogue }) {
  const { s, actions } = wizard;
  const samsung = s.brand === 'samsung';
  const texts = samsung ? t.sam.prepare : t.prepare;
  const art = samsung ? samsungArt : lgArt;
  const localIp = s.scanResult?.local_ip ?? '';
  return (
    <section>
      <h2>{texts.title}</h2>
      <p class="muted">{texts.intro}</p>
      <ol class="tutorial">
        {texts.items.map((item, i) => {
          const Art = art[i];
          return (
            <li key={i}>
              <span class="num" aria-hidden="true">
                {i + 1}
              </span>
              <div class="txt">
                <strong>{item.t}</strong>
                <p class="d">
                  <Body d={item.d} />
                </p>
              </div>
              <div class="art">
                <Art label={item.t} />
              </div>
            </li>
          );
        })}
      </ol>
      {samsung && (
        <p class="note warn pcip">
          {t.sam.prepare.pcIp}{' '}
          {s.scanning && !s.scanResult ? (
            t.sam.prepare.pcIpWait
          ) : localIp !== '' ? (
            <strong class="big-ip">{localIp}</strong>
          ) : (
            t.sam.prepare.pcIpFail
          )}
        </p>
      )}
      <div class="actions">
        <button type="button" class="ghost" onClick={() => actions.goTo('brand')}>
          {t.back}
        </button>
        <button type="button" class="primary" onClick={() => actions.goTo('connect')}>
          {texts.start}
        </button>
      </div>
    </section>
  );
}
