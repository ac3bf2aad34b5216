// The field for the six-character passphrase Developer Mode shows, stored and shown without the
// white space around it; its hint is the same wherever it is asked.
import type { Ref } from 'preact';

import type { Catalogue } from '../i18n';

export function PassphraseField(props: {
  t: Catalogue;
  label: string;
  id: string; // names the hint
  value: string;
  onChange: (trimmed: string) => void;
  disabled?: boolean;
  inputRef?: Ref<HTMLInputElement>;
}) {
  const { t, label, id, value, onChange, disabled, inputRef } = props;
  return (
    <label>
      {label}
      <input
        ref={inputRef}
        type="text"
        maxLength={6}
        placeholder="••••••"
        autoComplete="off"
        spellcheck={false}
        aria-describedby={`${id}-hint`}
        value={value}
        disabled={disabled}
        onInput={(e) => {
          onChange(e.currentTarget.value.trim());
          e.currentTarget.value = e.currentTarget.value.trim();
        }}
      />
      <small id={`${id}-hint`}>{t.connect.passHint}</small>
    </label>
  );
}
