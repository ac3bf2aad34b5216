// Puts a text on the clipboard.
//
// The copy begins inside the click that asked for it, before the text is known: WebKit lets a page
// write to the clipboard only while it handles the user's gesture, and the text comes from the
// backend later, so it is handed over as a promise. Where the clipboard API is missing or refuses,
// a selected text area and the editing command "copy" stand in.
export type CopyResult = 'copied' | 'refused';

// Rejects only when `text` does.
export async function copyText(text: Promise<string>, doc: Document = document): Promise<CopyResult> {
  const view = doc.defaultView;
  const clipboard = view?.navigator.clipboard;
  if (clipboard && typeof clipboard.write === 'function' && typeof view.ClipboardItem === 'function') {
    try {
      const blob = text.then((value) => new Blob([value], { type: 'text/plain' }));
      blob.catch(() => {}); // a failed text is reported below, not as an unhandled rejection
      await clipboard.write([new view.ClipboardItem({ 'text/plain': blob })]);
      return 'copied';
    } catch {
      // the text alone, below
    }
  }
  const value = await text;
  if (clipboard && typeof clipboard.writeText === 'function') {
    try {
      await clipboard.writeText(value);
      return 'copied';
    } catch {
      // a selection, below
    }
  }
  return copyBySelection(value, doc) ? 'copied' : 'refused';
}

function copyBySelection(value: string, doc: Document): boolean {
  const area = doc.createElement('textarea');
  area.value = value;
  area.readOnly = true;
  area.setAttribute('aria-hidden', 'true');
  area.style.position = 'fixed';
  area.style.top = '0';
  area.style.left = '0';
  area.style.opacity = '0';
  const focused = doc.activeElement instanceof HTMLElement ? doc.activeElement : null;
  doc.body.append(area);
  area.focus();
  area.select();
  let copied = false;
  try {
    copied = doc.execCommand('copy');
  } catch {
    copied = false;
  }
  area.remove();
  focused?.focus();
  return copied;
}
