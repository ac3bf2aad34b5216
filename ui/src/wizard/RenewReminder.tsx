// The reminder on the first screen for a remembered LG television whose Developer Mode session
// was last renewed long ago (or never), with a way to renew it without installing.
import { useEffect, useRef, useState } from 'preact/hooks';

import { type Catalogue, fill, type Lang } from '../i18n';
import { dateText, instant, lastFailure, renewalMessage } from './devmode';
import { passValid } from './logic';
import { PassphraseField } from './PassphraseField';
import type { ReminderState, Wizard } from './useWizard';

function Memory({ reminder, t, language }: { reminder: ReminderState; t: Catalogue; language: Lang }) {
  const texts = t.devmode.reminder;
  const { ip, memory } = reminder;
  const renewed =
    memory.renewed_at !== null && instant(memory.renewed_at) !== null
      ? fill(texts.lastRenewed, { ip, date: dateText(memory.renewed_at, language) })
      : fill(texts.never, { ip });
  const failed = lastFailure(memory);
  return <p>{failed === null ? renewed : `${renewed} ${fill(texts.lastFailed, { date: dateText(failed, language) })}`}</p>;
}

function RenewForm({ wizard, t, onCancel }: { wizard: Wizard; t: Catalogue; onCancel: () => void }) {
  const { s, actions } = wizard;
  const texts = t.devmode.reminder;
  const reminder = s.reminder!;
  const [pass, setPass] = useState('');
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  const renewing = reminder.phase === 'renewing';
  const failure = reminder.phase === 'failed' ? reminder.failure : null;
  return (
    <form
      onSubmit={(e) => {
        e.preventDefault();
        if (passValid(pass) && !renewing) actions.renew(pass);
      }}
    >
      <p>{texts.ask}</p>
      <PassphraseField
        t={t}
        label={texts.pass}
        id="renew-pass"
        value={pass}
        onChange={setPass}
        disabled={renewing}
        inputRef={input}
      />
      {renewing && (
        <p class="muted" aria-live="polite">
          {texts.renewing}
        </p>
      )}
      {failure && (
        <p class="reminder-err" role="alert">
          {renewalMessage(t, failure.code)}
          {failure.detail !== '' && (
            <small class="detail">
              {failure.code}: {failure.detail}
            </small>
          )}
        </p>
      )}
      <div class="actions left">
        <button type="submit" class="primary" disabled={renewing || !passValid(pass)}>
          {texts.renew}
        </button>
        <button type="button" class="ghost" disabled={renewing} onClick={onCancel}>
          {texts.cancel}
        </button>
      </div>
    </form>
  );
}

export function RenewReminder({ wizard, t }: { wizard: Wizard; t: Catalogue }) {
  const { s, actions } = wizard;
  const texts = t.devmode.reminder;
  const [asking, setAsking] = useState(false);
  const reminder = s.reminder;
  if (reminder === null) return null;
  return (
    <section class={reminder.phase === 'renewed' ? 'note ok reminder' : 'note warn reminder'} aria-labelledby="reminder-title">
      <h2 id="reminder-title">{texts.title}</h2>
      {reminder.phase === 'renewed' ? (
        <>
          <p role="status">{texts.renewed}</p>
          <div class="actions left">
            <button type="button" class="ghost" onClick={actions.dismissReminder}>
              {texts.close}
            </button>
          </div>
        </>
      ) : (
        <>
          <Memory reminder={reminder} t={t} language={s.language} />
          {asking ? (
            <RenewForm wizard={wizard} t={t} onCancel={() => setAsking(false)} />
          ) : (
            <div class="actions left">
              <button type="button" class="primary" onClick={() => setAsking(true)}>
                {texts.renewNow}
              </button>
              <button type="button" class="ghost" onClick={actions.dismissReminder}>
                {texts.notNow}
              </button>
            </div>
          )}
        </>
      )}
    </section>
  );
}
