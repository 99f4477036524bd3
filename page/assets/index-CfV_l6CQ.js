// Launcher page controller: keeps the page in step with the host's status record
// and turns the three buttons into host commands. Every decision about the runtime
// is the host's; this script only shows what the host answers.

const kPollIntervalMs = 2500;

// --- View: the only code that touches the document. ---

let view = null;

function findElements(doc) {
  return {
    statusText: doc.getElementById("status-text"),
    dot: doc.getElementById("dot"),
    progress: doc.getElementById("progress"),
    primary: doc.getElementById("btn-primary"),
    trade: doc.getElementById("btn-trade"),
    control: doc.getElementById("btn-control"),
  };
}

// Writes only a changed text: each write repaints the blurred glows behind it, and a poll
// every 2.5 s mostly brings the same words again.
function setText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

function showStatusText(text) {
  setText(view.statusText, text);
}

function showDot(state) {
  view.dot.dataset.state = state;
}

function setProgress(text) {
  setText(view.progress, text);
  view.progress.hidden = !text;
}

function showLook(look) {
  showStatusText(look.statusText);
  showDot(look.dot);
  view.trade.disabled = !look.desksEnabled;
  view.control.disabled = !look.desksEnabled;
  view.primary.disabled = look.primaryDisabled;
  view.primary.dataset.mode = look.primaryMode;
  setText(view.primary, look.primaryLabel);
}

function markBusy() {
  view.primary.disabled = true;
  showDot("busy");
}

// The host's own actions leave nothing to press until they end.
function markHostBusy() {
  markBusy();
  view.trade.disabled = true;
  view.control.disabled = true;
}

// Enter presses a button on every key-down, auto-repeats included, so a held Enter would press
// Start, then Stop once the button comes back, and so on. A key counts as held from its key-down
// to its key-up as the page saw them, rather than by KeyboardEvent.repeat: the engine derives that
// from its own record of the last key-down, which an input method that replays key-downs can
// leave marking a first press as a repeat, and a first press must always work. A held key-down
// loses its press wherever it is aimed: one aimed at the page while the button is disabled still
// presses the button when focus comes back to it in the middle of that key-down's dispatch.
const heldKeys = new Set();

function keyOf(event) {
  return event.code || event.key;
}

function ignoreHeldKeys() {
  window.addEventListener(
    "keydown",
    (event) => {
      const key = keyOf(event);
      const held = heldKeys.has(key);
      heldKeys.add(key);
      const presses = event.key === "Enter" || event.key === " ";
      if (held && presses) event.preventDefault();
    },
    true,
  );
  window.addEventListener("keyup", (event) => heldKeys.delete(keyOf(event)), true);
  // A key released while the window did not have focus sends its key-up elsewhere.
  window.addEventListener("blur", () => heldKeys.clear());
}

function primaryHasFocus() {
  return document.activeElement === view.primary;
}

// Gives the primary button its focus back, unless the user has put focus somewhere else in the
// meantime (a button that is disabled while busy drops its focus to the body).
function returnFocusToPrimary() {
  const current = document.activeElement;
  if (current && current !== document.body && current !== view.primary) return;
  view.primary.focus();
}

// --- Flow. ---

let busy = false;
// True while an action of the host's own runs (an update asked for from the desktop): the page
// looks busy as during a press, and nothing can be pressed.
let hostBusy = false;
// The press's own progress text, shown again should a host action end while the press runs.
let pressProgress = "";
let online = false;
// Until the host's first record is on the page, the page does not know whether a command is
// already running (a reloaded page may come back in the middle of a start), so the primary
// button stays disabled and presses are ignored.
let rendered = false;
// A host notice that came before the first record: shown right after that record's render,
// which would otherwise overwrite it.
let pendingNotice = null;
// Set when a keyboard press of the primary button has ended: focus goes back to the button with
// the first render that enables it again (the closing refresh's, or a later poll's if that fails).
let focusOwed = false;
// A sentence that says why something failed, held in the status line while the host reports the
// state it was said in: { text, dotOff, online, installed }. `online` is what the page showed when
// the sentence came; `installed` is taken from the first record after it (null until then), since
// an install that ran before the failure changes those flags without answering the sentence.
// Ended by any press, by a failing poll, or by a record in another state.
let standing = null;
// The status request in flight: a new one is sent only after it has answered.
let statusRequest = null;

function isBusy() {
  return busy || hostBusy;
}

function callHost(command, args = {}, options) {
  return window.kova.invoke(command, args, options);
}

function errorText(error) {
  return String(error);
}

// What a status record looks like on the page, given the busy flag at render time.
function lookOf(record, isBusy) {
  const { online: isOnline, kovaInstalled, message } = record ?? {};
  const on = Boolean(isOnline);
  let statusText = on ? "Online" : "Offline";
  if (typeof message === "string" && message !== "") statusText = message;
  return {
    online: on,
    statusText,
    dot: isBusy ? "busy" : on ? "on" : "off",
    desksEnabled: on && !isBusy,
    primaryDisabled: isBusy,
    primaryMode: on ? "stop" : "start",
    primaryLabel: on ? "Stop Kova" : kovaInstalled === true ? "Start Kova" : "Install & Start",
  };
}

function installedOf(record) {
  return `${record?.kovaInstalled === true} ${record?.uvInstalled === true}`;
}

// Keeps `text` in the status line until a press or a change of state.
function holdSentence(text, dotOff) {
  standing = { text, dotOff, online, installed: null };
}

// Whether the standing sentence still fits `record`; drops it when it does not.
function sentenceStands(record) {
  if (standing === null) return false;
  const installed = installedOf(record);
  if (Boolean(record?.online) === standing.online && (standing.installed ?? installed) === installed) {
    standing.installed = installed;
    return true;
  }
  standing = null;
  return false;
}

function renderStatus(record) {
  const look = lookOf(record, isBusy());
  online = look.online;
  rendered = true;
  if (pendingNotice !== null) {
    holdSentence(pendingNotice, false);
    pendingNotice = null;
  }
  if (sentenceStands(record)) {
    look.statusText = standing.text;
    if (standing.dotOff && !isBusy()) look.dot = "off";
  }
  showLook(look);
  if (focusOwed && !isBusy()) {
    focusOwed = false;
    returnFocusToPrimary();
  }
}

async function pollStatus() {
  let record;
  try {
    record = await callHost("get_status");
  } catch (error) {
    standing = null;
    showStatusText(errorText(error));
    return;
  }
  // The flag is read when the answer arrives: a poll sent before a press must not
  // undo the busy look in the middle of the action.
  if (!isBusy()) renderStatus(record);
}

// Commands run one at a time on the host, so polls sent while a long command runs would queue
// behind it and then hold up the next press. While one is out, a refresh waits for that one
// instead: it was sent after whatever the host was doing, so its answer is as fresh.
function refreshStatus() {
  statusRequest ??= pollStatus().finally(() => {
    statusRequest = null;
  });
  return statusRequest;
}

function setPressProgress(text) {
  pressProgress = text;
  setProgress(text);
}

async function stopSequence() {
  setPressProgress("Stopping…");
  const record = await callHost("stop_gateway");
  setPressProgress("");
  renderStatus(record);
  return record;
}

async function startSequence() {
  setPressProgress("Installing Kova if needed…");
  await callHost("ensure_runtime");
  setPressProgress("Starting desk…");
  const record = await callHost("start_gateway");
  setPressProgress("");
  renderStatus(record);
  return record;
}

async function onPrimaryPress(event) {
  if (isBusy() || !rendered) return;
  // A click with no pointer behind it (detail 0) came from Enter or Space, or from assistive
  // technology: that user keeps their place on the button. A pointer user's focus is left be.
  const keepPlace = event.detail === 0 && primaryHasFocus();
  busy = true;
  standing = null;
  markBusy();
  // The last rendered record decides, not the button's label.
  const wasOnline = online;
  try {
    const record = wasOnline ? await stopSequence() : await startSequence();
    // A stop that leaves the gateway answering is answered with a record, not an error, but its
    // message is the reason the press did not work.
    if (online === wasOnline) holdSentence(lookOf(record, false).statusText, false);
  } catch (error) {
    setPressProgress("");
    showStatusText(errorText(error));
    showDot("off");
    holdSentence(errorText(error), true);
  }
  busy = false;
  focusOwed = keepPlace;
  await refreshStatus();
}

async function openDesk(which) {
  standing = null;
  try {
    await callHost("open_desk", { which });
  } catch (error) {
    showStatusText(errorText(error));
    holdSentence(errorText(error), false);
  }
}

// A sentence from the host that arrived outside any call the page made (a desk asked for from
// the desktop while the gateway is offline, say): shown like a refused desk press.
function onNotice(event) {
  if (typeof event.detail !== "string") return;
  if (!rendered) {
    pendingNotice = event.detail;
    return;
  }
  showStatusText(event.detail);
  holdSentence(event.detail, false);
}

// An action of the host's own, told step by step: { progress } while it runs (again to a page
// loaded in the middle of it), then { sentence, status } when it has ended, with the status record
// after it (null when the host refused and nothing changed). It looks like a press's action: busy
// while it runs, its record rendered still busy, then the closing refresh; its sentence stands as
// a press's does.
async function onHostAction(event) {
  const detail = event.detail;
  if (typeof detail?.progress === "string") {
    // The action's first step names it ("Updating Kova…"), and the pill says that until it ends:
    // the record rendered before it (a desk ready, say) may no longer be true.
    if (!hostBusy) {
      standing = null;
      showStatusText(detail.progress);
    }
    hostBusy = true;
    markHostBusy();
    setProgress(detail.progress);
    return;
  }
  if (typeof detail?.sentence !== "string") return;
  const { sentence, status } = detail;
  setProgress(busy ? pressProgress : "");
  if (status !== null && typeof status === "object") {
    renderStatus({ ...status, message: sentence });
    holdSentence(sentence, false);
  } else if (rendered) {
    showStatusText(sentence);
    holdSentence(sentence, false);
  } else {
    pendingNotice = sentence;
  }
  hostBusy = false;
  // A press still running does its own closing refresh.
  if (!busy) await refreshStatus();
}

// --- Start-up. ---

view = findElements(document);
view.primary.addEventListener("click", onPrimaryPress);
view.trade.addEventListener("click", () => openDesk("terminal"));
view.control.addEventListener("click", () => openDesk("control"));
window.addEventListener("kova-notice", onNotice);
window.addEventListener("kova-action", onHostAction);
ignoreHeldKeys();
refreshStatus();
// A tick while the previous poll is still out sends nothing.
setInterval(refreshStatus, kPollIntervalMs);
