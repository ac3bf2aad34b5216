// The wizard's actions doing nothing, for drawing one step from a given state.
import type { Wizard } from '../../src/wizard/useWizard';

const none = () => {};
export const noActions: Wizard['actions'] = {
  chooseBrand: none,
  goTo: none,
  setIp: none,
  setPass: none,
  toggleLanguage: none,
  scan: none,
  checkUpdate: none,
  install: none,
  installAgain: none,
  checkTv: none,
  renew: none,
  dismissReminder: none,
  supportDetails: () => Promise.resolve(''),
};
