// "Copy details" after a failure: the backend's text for support, shown and put on the clipboard.
// When the clipboard refuses, the shown text is selected for the user to copy.
import { useEffect, useRef, useState } from 'preact/hooks';

import { copyText } from '../clipboard';
import type { Catalogue } from '../i18n';

type Told = 'copied' | 'refused' | 'failed' | null;

// Tall enough for a short text and a line that wraps; a longer one scrolls.
const rowsFor = (text: string) => Math.min(12, Math.max(4, text.split('\n').length + 2));

export function CopyDetails({ t, details }: { t: Catalogue; details: () => Promise<string> }) {
  const [text, setText] = useState<string | null>(null);
  const [told, setTold] = useState<Told>(null);
  const [working, setWorking] = useState(false);
  const area = useRef<HTMLTextAreaElement>(null);
  const shown = useRef(true);
  useEffect(
    () => () => {
      shown.current = false;
    },
    [],
  );

  useEffect(() => {
    if (told !== 'refused' || !area.current) return;
    area.current.focus();
    area.current.select();
  }, [told, text]);

  // Everything starts inside the click: the copy has to (see copyText).
  const copy = () => {
    setWorking(true);
    setTold(null);
    const asked = details();
    asked.then((value) => shown.current && setText(value), () => {});
    copyText(asked).then(
      (result) => shown.current && (setTold(result), setWorking(false)),
      () => shown.current && (setTold('failed'), setWorking(false)),
    );
  };

  return (
    <div class="support">
      <div class="actions left">
        <button type="button" class="ghost" disabled={working} onClick={copy}>
          {t.details.copy}
        </button>
      </div>
      {text !== null && (
        <label>
          {t.details.label}
          <textarea ref={area} readOnly rows={rowsFor(text)} value={text} spellcheck={false} />
        </label>
      )}
      <p class={told === 'copied' ? 'support-told ok' : 'support-told'} role="status">
        {told === 'copied' ? t.details.copied : told === 'refused' ? t.details.manual : told === 'failed' ? t.errors.other : ''}
      </p>
    </div>
  );
}
