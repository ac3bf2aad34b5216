// How far the package download is: a bar and "NN %" (or the megabytes received when the host
// announced no length). The changing number is for the eye; a screen reader is told, politely,
// only each step of it.
import { type Catalogue, downloadText, type Lang } from '../i18n';
import { downloadAnnounced, type DownloadShown } from './logic';

export function DownloadBar({ shown, t, language }: { shown: DownloadShown; t: Catalogue; language: Lang }) {
  const text = downloadText(t, language, shown);
  const known = shown.percent !== null;
  return (
    <div class="download">
      <div
        class={known ? 'download-bar' : 'download-bar unknown'}
        role="progressbar"
        aria-label={t.install.download.label}
        aria-valuemin={known ? 0 : undefined}
        aria-valuemax={known ? 100 : undefined}
        aria-valuenow={known ? (shown.percent ?? undefined) : undefined}
        aria-valuetext={text}
      >
        <div style={known ? { width: `${shown.percent}%` } : undefined} />
      </div>
      <span class="download-text" aria-hidden="true">
        {text}
      </span>
      <span class="sr-only" aria-live="polite">
        {`${t.install.download.label}: ${downloadText(t, language, downloadAnnounced(shown))}`}
      </span>
    </div>
  );
}
