// A stand-in page that exercises the shell's bridge until the real page is built.
const root = document.getElementById('root');
const bridge = window.__ZELQ__;

const heading = document.createElement('h2');
heading.textContent = 'ZELQ TV INSTALL';
const log = document.createElement('pre');
const button = document.createElement('button');
button.textContent = 'get_saved_tv';
root.append(heading, button, log);

const say = (line) => {
  log.textContent += line + '\n';
};

if (!bridge) {
  say('window.__ZELQ__ is missing');
} else {
  bridge.listen('install-progress', (stage) => say('install-progress: ' + stage));
  const ask = () =>
    bridge.invoke('get_saved_tv', {}).then(
      (tv) => say('get_saved_tv: ' + JSON.stringify(tv)),
      (err) => say('get_saved_tv failed: ' + err),
    );
  button.addEventListener('click', ask);
  ask();
}
window.__devPageReady = true;
