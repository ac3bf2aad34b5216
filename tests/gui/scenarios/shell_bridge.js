// The shell and its bridge, driven through the real window with the embedded page.
(async () => {
  if (!window.zelqTest) return;
  const t = window.zelqTest;
  await t.loaded;
  const api = window.__ZELQ__;

  await t.check('page served from the embedded files', () => {
    if (location.href !== 'app://localhost/index.html') return 'at ' + location.href;
    if (document.title !== 'ZELQ TV INSTALL') return 'title ' + document.title;
    if (!document.getElementById('root')) return 'no #root';
    return true;
  });
  await t.check('module script and style sheet loaded with their types', async () => {
    // The wizard replaces the start-up screen once the (unavailable) self-update is done.
    if (!(await t.waitFor(() => document.querySelector('.shell'), 15000))) return 'the page did not render';
    const bg = getComputedStyle(document.documentElement).backgroundColor;
    if (bg !== 'rgb(11, 16, 32)') return 'background ' + bg;
    const logo = document.querySelector('.logo-pill img');
    return (await t.waitFor(() => logo && logo.complete && logo.naturalWidth === 2050)) || 'logo not loaded';
  });
  await t.check('the wizard opens on the remembered television', async () => {
    const field = () => document.querySelector('input[inputmode="decimal"]');
    await t.waitFor(() => field() && field().value);
    const ip = field();
    return (ip && ip.value === '192.168.1.20') || 'ip field: ' + (ip && ip.value);
  });
  await t.check('content security policy is enforced', () => {
    const meta = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
    if (!meta || !meta.content.includes("frame-src 'none'")) return 'no policy';
    try {
      eval('1');
      return 'eval ran';
    } catch (e) {
      return e instanceof EvalError || String(e);
    }
  });
  await t.check('bridge has exactly its shape', () => {
    const keys = Object.keys(api).sort().join(',');
    const updater = Object.keys(api.updater).sort().join(',');
    if (keys !== 'invoke,listen,relaunch,updater') return keys;
    if (updater !== 'cancel,check,downloadAndInstall') return updater;
    return !('zelqIpc' in window) || 'the raw channel is still on window';
  });
  await t.check('get_saved_tv round-trips', async () => {
    const tv = await api.invoke('get_saved_tv', {});
    const want = '{"ip":"192.168.1.20","installed_version":"1.2","brand":"lg"}';
    return JSON.stringify(tv) === want || JSON.stringify(tv);
  });
  await t.check('unknown command rejects with the shell text', async () => {
    try {
      await api.invoke('Get_saved_tv', {});
      return 'resolved';
    } catch (e) {
      return e === 'unknown command: Get_saved_tv' || String(e);
    }
  });
  await t.check('missing argument rejects before the body', async () => {
    try {
      await api.invoke('start_install', { ip: '192.168.1.20' });
      return 'resolved';
    } catch (e) {
      return (typeof e === 'string' && e.includes('`passphrase`')) || String(e);
    }
  });
  await t.check('an unreachable update host is a failure value, not a hang', async () => {
    // This run cannot reach the release host, so the check must come back with a reason.
    try {
      const update = await api.updater.check();
      return 'resolved with ' + JSON.stringify(update);
    } catch (e) {
      return (typeof e === 'string' && e.length > 0) || 'rejected with ' + JSON.stringify(e);
    }
  });

  await t.check('an event reaches its listener, and unlisten stops it', async () => {
    const got = [];
    const unlisten = api.listen('install-progress', (p) => got.push(p));
    t.emit('install-progress', 'Validating');
    if (!(await t.waitFor(() => got.length === 1))) return 'no event';
    unlisten();
    // A listener still subscribed shows when the next event has been delivered.
    const witness = [];
    const unlistenWitness = api.listen('install-progress', (p) => witness.push(p));
    t.emit('install-progress', 'Authorizing');
    const delivered = await t.waitFor(() => witness.length === 1);
    unlistenWitness();
    if (!delivered) return 'the second event never arrived';
    return JSON.stringify(got) === '["Validating"]' || JSON.stringify(got);
  });

  await t.check('window.open is refused', () => {
    const w = window.open('http://127.0.0.1:47999/popup', '_blank');
    return w === null || 'a window was opened';
  });
  await t.check('a foreign frame is refused', async () => {
    let blocked = false;
    document.addEventListener('securitypolicyviolation', (e) => {
      if (e.violatedDirective.startsWith('frame-src')) blocked = true;
    });
    const frame = document.createElement('iframe');
    frame.src = 'http://127.0.0.1:47999/frame';
    document.body.append(frame);
    return (await t.waitFor(() => blocked)) || 'no violation reported';
  });
  await t.check('navigation to another origin is refused', async () => {
    const link = document.createElement('a');
    link.href = 'http://127.0.0.1:47999/away';
    document.body.append(link);
    link.click();
    location.href = 'http://127.0.0.1:47999/away2';
    await t.sleep(1000);
    // Had either navigation gone through, this document (and the scenario) would be gone.
    return location.href === 'app://localhost/index.html' || location.href;
  });

  t.nativeChecks('window');
  await t.sleep(200);
  t.done();
})();
