import { render } from 'preact';

import { SelfUpdateGate } from './SelfUpdateGate';
import './styles.css';
import { InstallWizard } from './wizard/InstallWizard';

const root = document.getElementById('root');
if (!root) throw new Error('No se encontró el elemento raíz de la aplicación.');
render(
  <SelfUpdateGate>
    <InstallWizard />
  </SelfUpdateGate>,
  root,
);
