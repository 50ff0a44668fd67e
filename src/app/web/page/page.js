// The page around the game: it downloads the program with a progress bar,
// goes full screen on the first touch in landscape, registers the service
// worker that lets the game play offline, and plays a driver script for
// automation (src/app/web/README.md has what the program does in the page):
//   ?script=NAME&trace=1   play the script NAME (a file beside the page) in
//                          the real frame loop on the player's store, each
//                          trace record written to the console as
//                          "trace <json>", the last one {"kind":"end",...}
//   &realtime=1            one frame per animation frame, as a player's run
//                          (benchmarks); else a command's frames run in 40 ms
//                          slices of an animation frame
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const scriptName = params.get('script');
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = document.getElementById('fill');
  const bar = document.getElementById('bar');
  const statusText = document.getElementById('status');

  function fail(message) {
    const box = document.getElementById('error');
    box.textContent = message;
    box.classList.remove('hidden');
    loading.classList.add('hidden');
    console.error('updraft: ' + message);
  }

  // --- download progress: the wasm counted here, the data package by the loader
  const progress = { wasm: [0, 0], data: [0, 0] };
  function showProgress() {
    const loaded = progress.wasm[0] + progress.data[0];
    const total = progress.wasm[1] + progress.data[1];
    const pct = total > 0 ? Math.min(100, Math.round((100 * loaded) / total)) : 0;
    fill.style.width = pct + '%';
    bar.setAttribute('aria-valuenow', String(pct));
    statusText.textContent = total > 0 ? 'Loading ' + pct + '%' : 'Loading';
  }

  async function fetchWithProgress(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
    const size = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !size) return new Uint8Array(await response.arrayBuffer());
    progress.wasm[1] = size;
    const reader = response.body.getReader();
    const chunks = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      got += value.length;
      progress.wasm[0] = Math.min(got, size);
      showProgress();
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const c of chunks) { bytes.set(c, at); at += c.length; }
    return bytes;
  }

  // --- script runs
  function loadScript() {
    // Only a plain relative name beside the page: no other site, no climbing up.
    if (!/^[A-Za-z0-9_][A-Za-z0-9_.\/-]*$/.test(scriptName) || scriptName.includes('..'))
      return Promise.reject(new Error('?script= takes a file name beside the page (letters, ' +
        'digits, _ . / -), not "' + scriptName + '"'));
    return fetch(scriptName, { cache: 'no-store' }).then((r) => {
      if (!r.ok) throw new Error('script ' + scriptName + ': HTTP ' + r.status);
      return r.text();
    });
  }
  const scriptText = scriptName ? loadScript() : null;

  // The options a script's "# args:" line (within its first five lines) may
  // give, each with a value, as the scenario runner reads them.
  const scriptOptions = new Set(['--scene', '--seed', '--frame-rate', '--platform', '--ads',
    '--analytics']);
  function scriptArgs(text) {
    const args = [];
    for (const line of text.split('\n').slice(0, 5)) {
      const m = /^# args:(.*)$/.exec(line);
      if (!m) continue;
      const words = m[1].trim().split(/\s+/).filter(Boolean);
      for (let i = 0; i < words.length; i += 2) {
        if (!scriptOptions.has(words[i]) || i + 1 >= words.length)
          throw new Error('script ' + scriptName + ': its "# args:" line may give only ' +
            [...scriptOptions].join(', ') + ', each with a value (not "' + words[i] + '")');
        args.push(words[i], words[i + 1]);
      }
    }
    return args;
  }

  function start() {
    if (!scriptText) {
      Module.callMain([]);
      return;
    }
    scriptText.then((text) => {
      const args = scriptArgs(text);
      Module.FS.mkdirTree('/scripts');
      Module.FS.writeFile('/scripts/run.script', text);
      // The program traces every record to the console ("trace <json>").
      const pace = params.get('realtime') === '1' ? ['--real-time'] : [];
      Module.callMain(['--script', '/scripts/run.script', '--trace', '-', ...pace, ...args]);
    }).catch((e) => fail(String(e.message || e)));
  }

  // --- the first touch: full screen and landscape where the browser allows
  // it (only inside a gesture; the program resumes the sound itself).
  let askedForMotion = false;
  function onGesture() {
    // iOS gives motion events (the tilt steering) only after the player allows them in a tap.
    if (!askedForMotion && window.DeviceMotionEvent &&
        typeof DeviceMotionEvent.requestPermission === 'function') {
      askedForMotion = true;
      DeviceMotionEvent.requestPermission().catch(() => {});
    }
    const landscape = window.matchMedia('(orientation: landscape)').matches;
    const touch = window.matchMedia('(pointer: coarse)').matches;
    if (touch && landscape && !document.fullscreenElement && document.fullscreenEnabled &&
        !scriptName) {
      document.documentElement.requestFullscreen({ navigationUI: 'hide' })
        .then(() => screen.orientation && screen.orientation.lock &&
          screen.orientation.lock('landscape'))
        .catch(() => {}); // refused or unsupported (Safari): the rotate screen covers portrait
    }
  }
  window.addEventListener('touchend', onGesture, { passive: true });
  window.addEventListener('pointerup', onGesture, { passive: true });
  window.addEventListener('keydown', onGesture, { passive: true });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- the program
  var Module = window.Module = {
    canvas: canvas,
    noInitialRun: true, // start() runs the player's game or the script
    // The trace (`--trace -`) is the program's standard output: one JSON
    // record a line, shown on the console as "trace <json>".
    print: (line) => console.log(line.startsWith('{') ? 'trace ' + line : line),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) { progress.data = [Number(m[1]), Number(m[2])]; showProgress(); }
    },
    instantiateWasm: (imports, receive) => {
      fetchWithProgress('updraft.wasm')
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((r) => receive(r.instance, r.module))
        .catch((e) => fail('the game could not be loaded (' + (e.message || e) + ')'));
      return {};
    },
    onRuntimeInitialized: () => {
      loading.classList.add('hidden');
      canvas.focus();
      start();
    },
    // The program calls this after the end record of a script run.
    updraftEnded: (code) => {
      document.title = 'Updraft (ended ' + code + ')';
    },
    onAbort: (what) => fail('the game stopped (' + what + ')'),
  };
  window.addEventListener('error', (e) => fail(String(e.message || e)));

  const program = document.createElement('script');
  program.src = 'updraft.js';
  program.onerror = () => fail('updraft.js could not be loaded');
  document.body.appendChild(program);

  if ('serviceWorker' in navigator && !scriptName && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((e) =>
      console.warn('updraft: no offline copy (' + e + ')'));
  }
})();
