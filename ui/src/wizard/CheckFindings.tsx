// What a check of the television found: one sentence per finding, failed ones marked and with the
// backend's short technical text beneath, and a closing line when nothing failed.
import { type Catalogue, messageFor } from '../i18n';
import { findings } from './tvCheck';
import type { CheckState } from './useWizard';

const markText = { passed: '✓', failed: '✗' } as const;

export function CheckFindings({ check, t }: { check: CheckState; t: Catalogue }) {
  const shown = check.result && findings(t, check.result, check.ip);
  const failed = check.failure !== null || (shown !== null && shown.lines.some((f) => f.status === 'failed'));
  const tone = failed ? ' warn' : shown?.summary === t.check.allPassed ? ' ok' : '';
  return (
    <div class={`note check${tone}`} aria-live="polite">
      {!check.result && !check.failure && <p class="muted">{t.check.running}</p>}
      {check.failure && <p>{messageFor(t, check.failure.code)}</p>}
      {shown && (
        <>
          <p class="check-title">{t.check.title}</p>
          <ul class="findings">
            {shown.lines.map((f, i) => (
              <li key={i} class={f.status}>
                <span class="mark" aria-hidden="true">
                  {markText[f.status]}
                </span>
                <span>
                  {f.text}
                  {f.detail !== '' && <small class="detail">{f.detail}</small>}
                </span>
              </li>
            ))}
          </ul>
          {shown.summary && <p class="check-summary">{shown.summary}</p>}
        </>
      )}
    </div>
  );
}
