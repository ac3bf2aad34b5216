import { describe, expect, it } from 'vitest';

import { parseFailure } from '../../src/bridge';
import { catalogue, fillVersion, languageFor, messageFor } from '../../src/i18n';

describe('language rule', () => {
  it.each([
    ['es', 'es'],
    ['es-ES', 'es'],
    ['es-419', 'es'],
    ['ES-MX', 'es'],
    ['es-AR', 'es'],
    ['ES', 'es'],
    ['pt-BR', 'en'],
    ['en-US', 'en'],
    ['', 'en'],
    [undefined, 'en'],
  ])('%s gives %s', (tag, lang) => expect(languageFor(tag)).toBe(lang));
});

describe('parseFailure', () => {
  it.each([
    ['E_CONNECT|puerto 9922: Connection refused (os error 111)', 'E_CONNECT', 'puerto 9922: Connection refused (os error 111)'],
    ['E_BAD_IP', 'E_BAD_IP', ''],
    ['E_INSTALL|a|b', 'E_INSTALL', 'a|b'],
    ['E_LAUNCH|', 'E_LAUNCH', ''],
    ['no se encontró la carpeta de recursos', 'no se encontró la carpeta de recursos', ''],
  ])('%s', (text, code, detail) => expect(parseFailure(text)).toEqual({ code, detail }));

  it('turns a value that is no text into text', () => {
    expect(parseFailure(new Error('boom')).code).toBe('Error: boom');
    expect(parseFailure(42)).toEqual({ code: '42', detail: '' });
  });
});

describe('messageFor', () => {
  const es = catalogue.es;
  it('finds codes exactly and falls back otherwise', () => {
    expect(messageFor(es, 'E_S_NOTV')).toContain('Permitir acceso');
    expect(messageFor(catalogue.en, 'E_S_NOTV')).toContain('Allow access');
    for (const code of ['e_s_notv', 'E_UNKNOWN', '', 'constructor', 'toString', '__proto__', 'hasOwnProperty'])
      expect(messageFor(es, code)).toBe(es.errors.other);
  });
});

describe('fillVersion', () => {
  it('replaces the one {v}', () => {
    expect(fillVersion(catalogue.es.install.latestIs, '')).toBe('Última versión disponible: ');
    expect(fillVersion(catalogue.en.install.latestIs, '')).toBe('Latest version available: ');
    expect(fillVersion(catalogue.en.install.doneVersion, '2.0.1')).toBe('Version 2.0.1');
  });
  it('takes the version literally', () => {
    expect(fillVersion('Versión {v}', '$&-$1')).toBe('Versión $&-$1');
  });
});

describe('catalogue', () => {
  // Both languages must offer the same keys, lists of the same length, everywhere.
  const shape = (value: unknown): unknown =>
    Array.isArray(value)
      ? value.map(shape)
      : value && typeof value === 'object'
        ? Object.fromEntries(Object.keys(value).sort().map((k) => [k, shape((value as Record<string, unknown>)[k])]))
        : typeof value;
  it('has the same structure in both languages', () => {
    expect(shape(catalogue.en)).toEqual(shape(catalogue.es));
  });
  it('names the other language on its switch', () => {
    expect(catalogue.es.lang).toBe('English');
    expect(catalogue.en.lang).toBe('Español');
  });
  it('spells the developer-mode code digit by digit', () => {
    expect(catalogue.es.sam.prepare.items[0].t).toBe('Abre «Apps» y escribe 12345');
    expect(catalogue.es.sam.prepare.items[0].d).toContain('escribe 1 2 3 4 5. Si tu control');
  });
});
