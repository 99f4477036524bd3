// Exercises the bridge from inside WebKit and reports what it saw through test_report.
const results = {};
const invoke = window.kova && window.kova.invoke;

const settle = (promise) =>
  promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error }));

async function bridge_checks() {
  results.invoke_type = typeof invoke;
  results.kova_enumerable = Object.keys(window).includes('kova');
  results.kova_keys = Object.getOwnPropertyNames(window.kova);
  results.secret_visible = /[0-9a-f]{64}/.test(String(invoke) + JSON.stringify(window.kova));
  results.unknown = await settle(invoke('no_such'));
  results.case_variant = await settle(invoke('Get_Status', {}));
  results.failure = await settle(invoke('test_fail'));
  const status = await settle(invoke('get_status', { extra: [1, 2], more: 'ignored' }));
  results.status_message_type = status.resolved ? typeof status.resolved.message : status;

  const order = [];
  const track = (name, promise) => promise.then(() => order.push(name), () => order.push(name));
  await Promise.all([
    track('sleep', invoke('test_sleep', { ms: 400 })),
    track('status1', invoke('get_status')),
    track('status2', invoke('get_status')),
    track('status3', invoke('get_status')),
  ]);
  results.order = order;

  // Bad input through the real transport: each call settles, none is left hanging.
  results.no_command = await settle(invoke());
  results.function_args = await settle(invoke('get_status', () => 0));
  results.number_which = await settle(invoke('open_desk', { which: 7 }));
  let deep = [];
  for (let i = 0; i < 10000; i += 1) deep = [deep];
  const nested = await settle(invoke('get_status', { deep }));
  results.nested_args = nested.resolved ? typeof nested.resolved.message : nested;
  results.megabytes = await settle(invoke('open_desk', { which: 'x'.repeat(3 << 20) }));
  const burst = await Promise.all(Array.from({ length: 1000 }, () => settle(invoke('get_status'))));
  results.burst = {
    statuses: burst.filter((r) => r.resolved && typeof r.resolved.message === 'string').length,
    other: burst.filter((r) => !(r.resolved && typeof r.resolved.message === 'string')).slice(0, 3),
  };
}

function frame_checks() {
  const frames = [
    ['same-origin', (frame) => { frame.src = '/frame.html'; }],
    // An opaque origin that carries its own copy of the probe.
    ['sandboxed', (frame) => {
      frame.setAttribute('sandbox', 'allow-scripts');
      frame.srcdoc = `<script>
        const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kova;
        const report = (result) => parent.postMessage({ frame: 'sandboxed', result }, '*');
        if (!h) report({ kova: typeof window.kova, posted: 'no handler' });
        else h.postMessage('{"secret":"guess","command":"get_status","args":{}}').then(
          (r) => report({ kova: typeof window.kova, posted: r }),
          (e) => report({ kova: typeof window.kova, posted: 'error ' + e }));
      <\/script>`;
    }],
  ];
  return Promise.all(frames.map(([name, setup]) => new Promise((resolve) => {
    const listener = (event) => {
      if (!event.data || event.data.frame !== name) return;
      window.removeEventListener('message', listener);
      resolve(event.data.result);
    };
    window.addEventListener('message', listener);
    const frame = document.createElement('iframe');
    setup(frame);
    document.body.append(frame);
    setTimeout(() => resolve('no report'), 5000);
  }))).then(([same, sandboxed]) => { results.frames = { same_origin: same, sandboxed }; });
}

async function navigation_check() {
  // Refused: the page stays and goes on running.
  location.href = 'https://example.invalid/away';
  await new Promise((resolve) => setTimeout(resolve, 500));
  results.after_navigation = location.href;
}

async function main() {
  try {
    await bridge_checks();
    await frame_checks();
    await navigation_check();
  } catch (error) {
    results.error = String(error);
  }
  await invoke('test_report', results);
  // New windows need a user gesture; the test clicks this button.
  const button = document.getElementById('open');
  button.hidden = false;
  button.addEventListener('click', () => {
    window.open('https://example.invalid/opened');
    window.open('file:///etc/hostname');
    document.getElementById('mail').click();
    document.getElementById('file').click();
    // Then hold the worker, as a start waiting for the gateway would, for the closing test.
    invoke('test_report', { clicked: true }).then(() => invoke('test_sleep', { ms: 60000 }));
  }, { once: true });
}

// The gateway's and installers' children, seen from outside while they run: the launcher
// installs uv and kova through the test's fake tools, then starts a gateway that never answers,
// and the test closes the window during the start-up wait.
async function hygiene() {
  const installed = await settle(invoke('ensure_runtime'));
  await invoke('test_report', { ensure_runtime: installed });
  // Commands run one at a time: this report comes only if the wait ends before the window closes.
  await invoke('test_report', { start_gateway: await settle(invoke('start_gateway')) });
}

// Everything a page may ask the desktop for and ours never needs: each must be refused. Pointer
// lock and full screen need a user gesture, so the test clicks for those.
const within = (promise, ms) =>
  Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve('no answer'), ms))]);

async function permission_states() {
  const states = {};
  for (const name of ['geolocation', 'notifications', 'camera', 'microphone']) {
    states[name] = await navigator.permissions.query({ name })
      .then((status) => status.state, (error) => error.name);
  }
  return states;
}

async function permissions() {
  const asked = { states_before: await permission_states() };
  asked.geolocation = await new Promise((resolve) => {
    if (!navigator.geolocation) { resolve('no api'); return; }
    navigator.geolocation.getCurrentPosition(() => resolve('granted'),
      (error) => resolve(error.code === error.PERMISSION_DENIED ? 'denied' : `error ${error.code}`));
  });
  asked.notifications = typeof Notification === 'undefined' ? 'no api'
    : await Notification.requestPermission();
  asked.camera_and_microphone = !navigator.mediaDevices ? 'no api'
    : await navigator.mediaDevices.getUserMedia({ audio: true, video: true })
      .then(() => 'granted', (error) => error.name);
  asked.states_after = await permission_states();
  asked.fullscreen_enabled = document.fullscreenEnabled ?? document.webkitFullscreenEnabled ?? 'no api';
  await invoke('test_report', { permissions: asked });

  const button = document.getElementById('open');
  button.hidden = false;
  button.addEventListener('click', async () => {
    const gesture = {};
    // Both asked within the click's activation, before any wait.
    // With full screen off the call is not even there; an older prefixed one may be.
    const request = button.requestFullscreen || button.webkitRequestFullscreen;
    const fullscreen = !request ? 'no api' : within(Promise.resolve(request.call(button))
      .then(() => 'granted', (error) => `refused (${error.name})`), 5000);
    gesture.pointer_lock = await within(new Promise((resolve) => {
      document.addEventListener('pointerlockchange',
        () => resolve(document.pointerLockElement ? 'locked' : 'unlocked'), { once: true });
      document.addEventListener('pointerlockerror', () => resolve('refused'), { once: true });
      const request = button.requestPointerLock();
      if (request && request.catch) request.catch(() => resolve('refused'));
    }), 5000);
    gesture.fullscreen = await fullscreen;
    gesture.held = { pointer_lock: !!document.pointerLockElement,
                     fullscreen: !!(document.fullscreenElement || document.webkitFullscreenElement) };
    await invoke('test_report', { gesture });
  }, { once: true });
}

// Keys a browser binds to reload or history: the page reports each load and each move in its
// history. Its button reports each press, and the first goes back itself, to show that such a
// move is seen.
async function keys() {
  window.addEventListener('popstate', () => invoke('test_report', { moved: location.hash }));
  history.pushState({}, '', '#second');
  const button = document.getElementById('open');
  // Small, so that the test's clicks elsewhere land on the page, not on the button.
  button.style.position = 'static';
  button.hidden = false;
  let presses = 0;
  button.addEventListener('click', async (event) => {
    presses += 1;
    await invoke('test_report', { pressed: event.detail === 0 ? 'key' : 'pointer' });
    if (presses === 1) history.back();
  });
  await invoke('test_report', { loaded: location.href });
}

// What the host tells the page on its own, reported as it arrives. It may come as soon as the
// page has loaded, before the scenario is known.
const notices = [];
let on_notice = (text) => notices.push(text);
window.addEventListener('kova-notice', (event) => on_notice(event.detail));
async function notice() {
  await invoke('test_report', { listening: notices.length });
  on_notice = (text) => invoke('test_report', { notice: text });
  notices.splice(0).forEach(on_notice);
}

// The launcher's own actions, reported as they arrive, once the page has started the gateway.
const actions = [];
let on_action = (detail) => actions.push(detail);
window.addEventListener('kova-action', (event) => on_action(event.detail));
async function update() {
  const started = await settle(invoke('start_gateway'));
  await invoke('test_report', { started: started.resolved ? started.resolved.message : started });
  on_action = (detail) => invoke('test_report', { action: detail });
  actions.splice(0).forEach(on_action);
}

// "quiet": the page only loads, for tests that drive it from outside.
const scenarios = { hygiene, permissions, keys, notice, update, quiet: () => {} };
invoke('test_scenario').then((scenario) => (scenarios[scenario] || main)());
