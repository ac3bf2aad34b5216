// The done screen's note after an LG install: LG removes the app when the Developer Mode session
// ends; whether this install renewed it; how to keep the app.
import type { Catalogue } from '../i18n';
import type { RenewalSeen } from './devmode';

export function DevModeNote({ renewal, t }: { renewal: RenewalSeen | null; t: Catalogue }) {
  const failed = renewal !== null && !renewal.renewed;
  return (
    <div class={failed ? 'note warn devmode' : 'note devmode'}>
      <p>
        {t.devmode.why}
        {renewal?.renewed && ` ${t.devmode.renewed}`}
      </p>
      {failed && (
        <p>
          <strong>{t.devmode.failed}</strong>
          {renewal.detail !== '' && <small class="detail">{renewal.detail}</small>}
        </p>
      )}
      <p>{t.devmode.keep}</p>
    </div>
  );
}
