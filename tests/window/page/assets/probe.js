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

// "quiet": the page only loads, for tests that drive it from outside.
const scenarios = { hygiene, quiet: () => {} };
invoke('test_scenario').then((scenario) => (scenarios[scenario] || main)());
