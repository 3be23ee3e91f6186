// Starts Deepfall in the page: checks what the browser must have, keeps one tab of the game per
// browser, brings the persistent folder (IndexedDB), the device's tilt and the board's requests
// (fetch) to the game, and loads it. With ?replay=RUN it plays that board run in the replay viewer.
'use strict';
(function () {
  const message = document.getElementById('message');
  const canvas = document.getElementById('canvas');
  const say = (text) => {
    message.textContent = text;
    message.hidden = false;
  };
  // What the tests and the benchmark read: the game's events as they come.
  const page = (window.deepfall = { events: [], firstFrameMs: null, state: null });

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
    return say('Deepfall needs WebAssembly, which this browser does not have or has turned off.');
  const probe = document.createElement('canvas');
  if (!(probe.getContext('webgl') || probe.getContext('experimental-webgl')))
    return say('Deepfall needs WebGL, which this browser does not have or has turned off.');

  const params = new URLSearchParams(location.search);
  const replay = params.get('replay');
  const served = location.protocol === 'http:' || location.protocol === 'https:';

  const Module = (window.Module = {
    canvas,
    arguments: [],
    preRun: [],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onGameEvent(what, detail) {
      page.events.push({ what, detail, at: performance.now() });
      if (what === 'first-frame') page.firstFrameMs = performance.now();
      if (what === 'failed') say('Deepfall could not start: ' + detail);
      if (what === 'replay-speed') document.getElementById('speed').textContent = detail === 'paused' ? 'paused' : `${Number(detail)}x`;
    },
  });
  // The game's state as its simulator's snapshots show it.
  page.state = () => JSON.parse(Module.UTF8ToString(Module._deepfall_state()));

  // Tilt: the device rolled to the right reads as a positive sideways acceleration, as on a phone.
  window.addEventListener('deviceorientation', (e) => {
    if (e.gamma !== null && Module._deepfall_tilt) Module._deepfall_tilt(Math.sin((e.gamma * Math.PI) / 180));
  });
  // Browsers that ask first (iOS) ask on the first tap.
  const askForTilt = () => {
    window.removeEventListener('touchend', askForTilt);
    window.removeEventListener('click', askForTilt);
    if (typeof DeviceOrientationEvent !== 'undefined' && typeof DeviceOrientationEvent.requestPermission === 'function')
      DeviceOrientationEvent.requestPermission().catch(() => {});
  };
  window.addEventListener('touchend', askForTilt);
  window.addEventListener('click', askForTilt);

  // The board that served the page, reached with fetch; the game hands over and takes back bytes.
  Module.boardRequest = (id, method, path, body, token) => {
    const answer = (status, text) =>
      Module.ccall('deepfall_board_answer', null, ['number', 'number', 'string', 'number'], [id, status, text, Module.lengthBytesUTF8(text)]);
    if (!served) return answer(0, '');
    const headers = {};
    if (token) headers.Authorization = 'Bearer ' + token;
    if (method !== 'GET') headers['Content-Type'] = 'application/octet-stream';
    fetch(path, { method, headers, body: method === 'GET' ? undefined : body })
      .then((r) => r.text().then((t) => answer(r.status, t)))
      .catch(() => answer(0, ''));
  };

  const load = () => {
    const script = document.createElement('script');
    script.src = 'deepfall-web.js';
    script.onerror = () => say('Deepfall could not be loaded. Check the connection and reload the page.');
    document.body.appendChild(script);
  };

  if (replay) {
    // A board run: fetched whole, played from memory; nothing of the player's is touched.
    document.getElementById('controls').hidden = false;
    for (const button of document.querySelectorAll('#controls button'))
      button.addEventListener('click', () => Module.ccall('deepfall_replay_control', null, ['string'], [button.dataset.control]));
    fetch(`/v1/runs/${encodeURIComponent(replay)}/replay`)
      .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`the board answered ${r.status}`))))
      .then((bytes) => {
        Module.arguments = ['replay', '/run.dfreplay'];
        Module.preRun.push(() => Module.FS.writeFile('/run.dfreplay', new Uint8Array(bytes)));
        load();
      })
      .catch((e) => say(`This run cannot be played: ${e.message}.`));
    return;
  }

  // The game's data folder lives in IndexedDB: read in before the game starts, written back every
  // few seconds and when the page is hidden or left.
  let saving = false;
  const save = () => {
    if (saving || !Module.FS) return;
    saving = true;
    Module.FS.syncfs(false, () => (saving = false));
  };
  Module.preRun.push(() => {
    const FS = Module.FS;
    FS.mkdir('/data');
    FS.mount(Module.IDBFS || FS.filesystems.IDBFS, {}, '/data');
    Module.addRunDependency('data');
    FS.syncfs(true, (error) => {
      if (error) console.warn('Deepfall: the saved data could not be read:', error);
      Module.removeRunDependency('data');
    });
  });
  Module.postRun = [() => setInterval(save, 2000)];
  document.addEventListener('visibilitychange', () => document.visibilityState === 'hidden' && save());
  window.addEventListener('pagehide', () => {
    if (Module._deepfall_leave) Module._deepfall_leave();
    save();
  });

  // One tab plays; a second one says so instead of writing over the first one's data.
  const busy = () => say('Deepfall is already open in another tab or window. Close it there to play here.');
  if (navigator.locks && navigator.locks.request)
    navigator.locks.request('deepfall-game', { ifAvailable: true }, (lock) => {
      if (!lock) return busy();
      load();
      return new Promise(() => {});  // held as long as the page lives
    });
  else load();
})();
