import { cleanup, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';

import { catalogue, type Lang } from '../../src/i18n';
import { StepInstall } from '../../src/wizard/StepInstall';
import { initialState, type WizardState } from '../../src/wizard/useWizard';
import { noActions as actions } from './noActions';

const idle: WizardState = { ...initialState('es'), step: 'install', ipInput: '10.0.0.5' };

// Where the install step shows a version: the state that shows it, and the element it is in.
const places = {
  'installed now': {
    state: (version: string): Partial<WizardState> => ({ savedTv: { ip: '10.0.0.5', installed_version: version, brand: 'lg' } }),
    selector: 'section > p.muted',
  },
  'success note': {
    state: (version: string): Partial<WizardState> => ({ outcome: { version, source: 'server' } }),
    selector: '.note.ok.big > div',
  },
};

afterEach(cleanup);

describe('a version on the install step', () => {
  // The shipped package's version is the backend's word "incluida": shown in the page's language.
  it.each([
    ['es', 'installed now', 'incluida', 'Versión instalada: incluida'],
    ['en', 'installed now', 'incluida', 'Installed version: bundled'],
    ['es', 'installed now', '2.0.1', 'Versión instalada: 2.0.1'],
    ['en', 'installed now', '2.0.1', 'Installed version: 2.0.1'],
    ['es', 'success note', 'incluida', 'Versión incluida'],
    ['en', 'success note', 'incluida', 'Version bundled'],
    ['es', 'success note', '2.0.1', 'Versión 2.0.1'],
    ['en', 'success note', '2.0.1', 'Version 2.0.1'],
  ] as const)('%s, %s, %s: %s', (language: Lang, place, version, shown) => {
    const { state, selector } = places[place];
    const s = { ...idle, language, ...state(version) };
    const { container } = render(<StepInstall wizard={{ s, actions }} t={catalogue[language]} />);
    expect(container.querySelector(selector)?.textContent).toBe(shown);
  });
});
