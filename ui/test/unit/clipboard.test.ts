import { afterEach, describe, expect, it } from 'vitest';

import { copyText } from '../../src/clipboard';

// jsdom's Blob has no text().
const blobText = (blob: Blob) =>
  new Promise<string>((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.readAsText(blob);
  });

// What the clipboard ends up holding, and through which door it got there.
interface Seen {
  via: string[];
  held: string | null;
}

// A window whose clipboard API answers as told: each of write/writeText is missing, refuses or
// works; execCommand("copy") copies the selection, refuses, throws or is missing.
function environment(api: {
  write?: 'missing' | 'refuse' | 'work';
  item?: 'missing' | 'present';
  writeText?: 'missing' | 'refuse' | 'work';
  exec?: 'missing' | 'refuse' | 'throw' | 'work';
}): Seen {
  const seen: Seen = { via: [], held: null };
  const clipboard: Record<string, unknown> = {};
  if ((api.write ?? 'missing') !== 'missing')
    clipboard.write = async (items: { data: Record<string, Promise<Blob>> }[]) => {
      seen.via.push('write');
      if (api.write === 'refuse') throw new DOMException('not allowed', 'NotAllowedError');
      seen.held = await blobText(await items[0].data['text/plain']);
    };
  if ((api.writeText ?? 'missing') !== 'missing')
    clipboard.writeText = async (text: string) => {
      seen.via.push('writeText');
      if (api.writeText === 'refuse') throw new DOMException('not allowed', 'NotAllowedError');
      seen.held = text;
    };
  const hasApi = api.write || api.writeText;
  Object.defineProperty(window.navigator, 'clipboard', { value: hasApi ? clipboard : undefined, configurable: true });
  Object.defineProperty(window, 'ClipboardItem', {
    value:
      api.item === 'present'
        ? class {
            constructor(readonly data: Record<string, Promise<Blob>>) {}
          }
        : undefined,
    configurable: true,
  });
  Object.defineProperty(document, 'execCommand', {
    configurable: true,
    value:
      (api.exec ?? 'missing') === 'missing'
        ? undefined
        : (command: string) => {
            seen.via.push(`execCommand(${command})`);
            if (api.exec === 'throw') throw new Error('not supported');
            if (api.exec === 'refuse') return false;
            // What a browser copies: the selection, here the text area that has it.
            const area = document.activeElement as HTMLTextAreaElement;
            seen.held = area.value.slice(area.selectionStart, area.selectionEnd);
            return true;
          },
  });
  return seen;
}

afterEach(() => {
  delete (window.navigator as { clipboard?: unknown }).clipboard;
  delete (window as { ClipboardItem?: unknown }).ClipboardItem;
  delete (document as { execCommand?: unknown }).execCommand;
  document.body.innerHTML = '';
});

const details = 'ZELQ TV INSTALL 1.4.0 (Linux)\nE_CONNECT: puerto 9922: sin respuesta (6 s)';

describe('copying the details', () => {
  it.each([
    ['the clipboard takes the text while it is still coming', { write: 'work', item: 'present', writeText: 'work', exec: 'work' }, 'copied', ['write']],
    ['without ClipboardItem, the text once it came', { write: 'work', writeText: 'work', exec: 'work' }, 'copied', ['writeText']],
    ['the clipboard refuses the item but takes the text', { write: 'refuse', item: 'present', writeText: 'work', exec: 'work' }, 'copied', ['write', 'writeText']],
    ['no clipboard API: a selected text area and "copy"', { exec: 'work' }, 'copied', ['execCommand(copy)']],
    ['the clipboard API refuses everything: the selection', { write: 'refuse', item: 'present', writeText: 'refuse', exec: 'work' }, 'copied', ['write', 'writeText', 'execCommand(copy)']],
    ['"copy" refuses too', { write: 'refuse', item: 'present', writeText: 'refuse', exec: 'refuse' }, 'refused', ['write', 'writeText', 'execCommand(copy)']],
    ['"copy" throws', { exec: 'throw' }, 'refused', ['execCommand(copy)']],
    ['nothing can copy', {}, 'refused', []],
  ] as const)('%s', async (_, api, result, via) => {
    const seen = environment(api);
    expect(await copyText(Promise.resolve(details))).toBe(result);
    expect(seen.via).toEqual(via);
    expect(seen.held).toBe(result === 'copied' ? details : null);
  });

  it('leaves no text area behind and gives the focus back', async () => {
    environment({ exec: 'work' });
    const button = document.createElement('button');
    document.body.append(button);
    button.focus();
    await copyText(Promise.resolve(details));
    expect(document.querySelectorAll('textarea')).toHaveLength(0);
    expect(document.activeElement).toBe(button);
  });

  it('fails only when the text does, whichever way it would have copied', async () => {
    for (const api of [{ write: 'work', item: 'present' }, { writeText: 'work' }, { exec: 'work' }] as const) {
      const seen = environment(api);
      await expect(copyText(Promise.reject({ code: 'other', detail: '' }))).rejects.toEqual({ code: 'other', detail: '' });
      expect(seen.held).toBeNull();
    }
  });

  it('starts the copy before the text has come', () => {
    const seen = environment({ write: 'work', item: 'present' });
    void copyText(new Promise<string>(() => {}));
    expect(seen.via).toEqual(['write']);
  });
});

