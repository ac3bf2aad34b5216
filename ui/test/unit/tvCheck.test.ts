import { describe, expect, it } from 'vitest';

import type { TvCheck, TvCheckItem } from '../../src/bridge';
import { catalogue, type Lang } from '../../src/i18n';
import { findings, likelyLocalAddress, pointsAtTv, TV_FAILURES, tvCheck } from '../../src/wizard/tvCheck';

const item = (id: string, status: TvCheckItem['status'], data?: Record<string, unknown>): TvCheckItem => ({
  id,
  status,
  detail: `${id}: ${status}`,
  ...(data ? { data } : {}),
});
const check = (brand: string, ...checks: TvCheckItem[]): TvCheck => ({ brand, ip: '192.168.1.25', checks });
const otherPc = { developer_ip: '192.168.1.99', local_addresses: ['127.0.0.1', '10.8.0.6', '192.168.1.10'] };

// One finding, alone in its answer, and the one sentence it gives in each language.
describe('the sentence of each finding', () => {
  it.each([
    ['lg', item('tv_reachable', 'passed'), 'La TV responde en 192.168.1.25.', 'The TV answers at 192.168.1.25.'],
    [
      'lg',
      item('tv_reachable', 'failed'),
      'La TV no responde en 192.168.1.25. Enciéndela (si está en reposo, despiértala con el control) y revisa que esté en la misma red que tu PC y que la IP sea la que muestra Developer Mode.',
      'The TV does not answer at 192.168.1.25. Turn it on (wake it with the remote if it is asleep), and check it is on the same network as your PC and that the IP is the one Developer Mode shows.',
    ],
    ['lg', item('developer_mode', 'passed'), 'Developer Mode está activado.', 'Developer Mode is on.'],
    [
      'lg',
      item('developer_mode', 'failed'),
      'Developer Mode está apagado. Abre Developer Mode en la TV y pon «Dev Mode Status» en ON; si ya está en ON, apaga y enciende la TV.',
      'Developer Mode is off. Open Developer Mode on the TV and set “Dev Mode Status” to ON; if it is already ON, turn the TV off and on again.',
    ],
    ['lg', item('key_server', 'passed'), '«Key Server» está activado.', '“Key Server” is on.'],
    [
      'lg',
      item('key_server', 'failed'),
      '«Key Server» está apagado. Abre Developer Mode en la TV y pon «Key Server» en ON.',
      '“Key Server” is off. Open Developer Mode on the TV and set “Key Server” to ON.',
    ],
    ['samsung', item('tv_reachable', 'passed'), 'La TV Samsung responde en 192.168.1.25.', 'The Samsung TV answers at 192.168.1.25.'],
    [
      'samsung',
      item('tv_reachable', 'failed'),
      'La TV no responde en 192.168.1.25. Enciéndela y revisa que esté en la misma red que tu PC y que la IP sea la correcta (en la TV: Ajustes → Red → Estado de la red).',
      'The TV does not answer at 192.168.1.25. Turn it on, and check it is on the same network as your PC and that the IP is right (on the TV: Settings → Network → Network status).',
    ],
    ['samsung', item('developer_mode', 'passed'), '«Developer mode» está activado.', '«Developer mode» is on.'],
    [
      'samsung',
      item('developer_mode', 'failed'),
      '«Developer mode» está apagado. En la TV abre «Apps», escribe 12345, pon «Developer mode» en ON, escribe la IP de este computador en «Host PC IP», pulsa OK y reinicia la TV.',
      "«Developer mode» is off. On the TV open «Apps», type 12345, set «Developer mode» to ON, enter this computer's IP in «Host PC IP», press OK and restart the TV.",
    ],
    [
      'samsung',
      item('developer_ip', 'passed', { developer_ip: '192.168.1.10', local_addresses: ['192.168.1.10'] }),
      '«Developer mode» apunta a este computador.',
      '«Developer mode» points at this computer.',
    ],
    [
      'samsung',
      item('developer_ip', 'failed', otherPc),
      '«Developer mode» de la TV apunta a otro computador (192.168.1.99), no a este. En la TV abre «Apps», escribe 12345, escribe 192.168.1.10 (la IP de este computador) en «Host PC IP», pulsa OK y reinicia la TV.',
      "The TV's «Developer mode» points at another computer (192.168.1.99), not at this one. On the TV open «Apps», type 12345, enter 192.168.1.10 (this computer's IP) in «Host PC IP», press OK and restart the TV.",
    ],
    [
      'samsung',
      item('developer_ip', 'failed', { developer_ip: '', local_addresses: ['192.168.1.10'] }),
      '«Developer mode» de la TV no apunta a este computador. En la TV abre «Apps», escribe 12345, escribe 192.168.1.10 (la IP de este computador) en «Host PC IP», pulsa OK y reinicia la TV.',
      "The TV's «Developer mode» does not point at this computer. On the TV open «Apps», type 12345, enter 192.168.1.10 (this computer's IP) in «Host PC IP», press OK and restart the TV.",
    ],
    [
      'samsung',
      item('developer_ip', 'failed', { developer_ip: '192.168.1.99', local_addresses: ['127.0.0.1'] }),
      '«Developer mode» de la TV apunta a otro computador (192.168.1.99), no a este. En la TV abre «Apps», escribe 12345, escribe la IP de este computador en «Host PC IP», pulsa OK y reinicia la TV.',
      "The TV's «Developer mode» points at another computer (192.168.1.99), not at this one. On the TV open «Apps», type 12345, enter this computer's IP in «Host PC IP», press OK and restart the TV.",
    ],
    [
      'samsung',
      item('developer_ip', 'failed'),
      '«Developer mode» de la TV no apunta a este computador. En la TV abre «Apps», escribe 12345, escribe la IP de este computador en «Host PC IP», pulsa OK y reinicia la TV.',
      "The TV's «Developer mode» does not point at this computer. On the TV open «Apps», type 12345, enter this computer's IP in «Host PC IP», press OK and restart the TV.",
    ],
    [
      'samsung',
      item('debug_port', 'passed'),
      'El puerto de instalación de la TV (26101) está abierto.',
      "The TV's install port (26101) is open.",
    ],
    [
      'samsung',
      item('debug_port', 'failed'),
      'La TV tiene cerrado su puerto de instalación (26101). Desenchufa la TV de la corriente, espera 30 segundos y vuelve a enchufarla.',
      "The TV's install port (26101) is closed. Unplug the TV from the power, wait 30 seconds and plug it back in.",
    ],
    // A check this page does not know: a failure still says something, a pass says nothing.
    ['lg', item('picture_mode', 'failed'), 'Algo no está bien en la TV. Reiníciala y vuelve a intentarlo.', 'Something is wrong on the TV. Restart it and try again.'],
    ['samsung', item('key_server', 'failed'), 'Algo no está bien en la TV. Reiníciala y vuelve a intentarlo.', 'Something is wrong on the TV. Restart it and try again.'],
  ] as const)('%s %j', (brand, finding, es, en) => {
    for (const [language, sentence] of [['es', es], ['en', en]] as [Lang, string][]) {
      const { lines } = findings(catalogue[language], check(brand, finding), '192.168.1.25');
      expect(lines.map((l) => l.text)).toEqual([sentence]);
      expect(lines[0].status).toBe(finding.status);
      expect(lines[0].detail).toBe(finding.status === 'failed' ? finding.detail : '');
    }
  });

  it('passes over a known check that passed where the page has nothing to say', () =>
    expect(findings(catalogue.en, check('lg', item('picture_mode', 'passed')), '').lines).toEqual([]));
});

describe('the findings of one answer', () => {
  const { en } = catalogue;
  it('keeps the order, and leaves out what a failure made unknown', () => {
    const asleep = check('samsung', item('tv_reachable', 'failed'), item('developer_mode', 'unknown'), item('developer_ip', 'unknown'), item('debug_port', 'unknown'));
    const shown = findings(en, asleep, '192.168.1.25');
    expect(shown.lines.map((l) => l.status)).toEqual(['failed']);
    expect(shown.summary).toBeNull();
  });

  it.each([
    ['everything passed', check('lg', item('tv_reachable', 'passed'), item('developer_mode', 'passed'), item('key_server', 'passed')), 3, en.check.allPassed],
    ['something is unknown and nothing failed', check('lg', item('tv_reachable', 'passed'), item('developer_mode', 'unknown')), 1, en.check.someUnknown],
    ['nothing was checked', check('lg'), 0, en.check.someUnknown],
    ['something failed', check('lg', item('tv_reachable', 'passed'), item('developer_mode', 'failed'), item('key_server', 'passed')), 3, null],
  ])('closes with the right line when %s', (_, answer, count, summary) => {
    const shown = findings(en, answer, '');
    expect(shown.lines).toHaveLength(count);
    expect(shown.summary).toBe(summary);
  });

  it('names the address the page asked for when the answer has none', () =>
    expect(findings(en, { ...check('lg', item('tv_reachable', 'passed')), ip: '' }, '10.0.0.7').lines[0].text).toBe(
      'The TV answers at 10.0.0.7.',
    ));
});

describe('which failures check the TV by themselves', () => {
  it.each([
    ...TV_FAILURES.map((code) => [code, true] as const),
    ['E_BAD_IP', false],
    ['E_BAD_PASSPHRASE', false],
    ['E_WORKSPACE', false],
    ['E_FEED', false],
    ['E_PAYLOAD', false],
    ['E_S_LOGIN', false],
    ['other', false],
    ['e_connect', false],
  ] as const)('%s: %s', (code, yes) => expect(pointsAtTv(code)).toBe(yes));

  it('are the codes that point at the TV or the network', () =>
    expect([...TV_FAILURES].sort()).toEqual(
      ['E_CONNECT', 'E_INSTALL', 'E_LAUNCH', 'E_PASSPHRASE', 'E_RUNTIME', 'E_S_CERT', 'E_S_INSTALL', 'E_S_NOTV'],
    ));
});

describe('an answer of check_tv', () => {
  it('is read as it stands', () => {
    const answer = { brand: 'samsung', ip: '10.0.0.5', checks: [item('developer_ip', 'failed', otherPc)] };
    expect(tvCheck(answer)).toEqual(answer);
  });
  it.each([null, 'E_BAD_IP', [], {}, { brand: 'lg', checks: 'none' }])('is no answer when it is %j', (answer) =>
    expect(tvCheck(answer)).toBeNull());
  it('leaves out findings that are not well formed', () =>
    expect(
      tvCheck({
        brand: 'lg',
        ip: '10.0.0.5',
        checks: [null, { id: 3, status: 'passed' }, { id: 'key_server', status: 'broken' }, { id: 'key_server', status: 'failed', data: 'x' }],
      }),
    ).toEqual({ brand: 'lg', ip: '10.0.0.5', checks: [{ id: 'key_server', status: 'failed', detail: '' }] }));
});

describe("this computer's address to type on the TV", () => {
  it.each([
    ['the one on the TV network', '192.168.1.25', ['10.8.0.6', '192.168.1.10', '172.17.0.1'], '192.168.1.10'],
    ['not loopback nor link-local', '192.168.1.25', ['127.0.0.1', '169.254.3.4', '10.0.0.2'], '10.0.0.2'],
    ['the first when the TV address is unreadable', 'tv', ['10.0.0.2', '192.168.1.10'], '10.0.0.2'],
    ['none of IPv6 only', '192.168.1.25', ['fe80::1', '::1'], null],
    ['none of nothing', '192.168.1.25', [], null],
    ['none of an address out of range', '192.168.1.25', ['192.168.1.300'], null],
  ])('%s', (_, tv, locals, expected) => expect(likelyLocalAddress(tv, locals)).toBe(expected));
});
