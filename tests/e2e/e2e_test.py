#!/usr/bin/env python3
"""The road a user takes, in the real launcher window, driven through WebKitWebDriver.

    e2e_test.py SCENARIO LAUNCHER FAKE_GATEWAY [SCREENSHOT_DIR]

    first-start      nothing installed: install, start, open both desks, stop (the gateway drains)
    failing-start    the gateway exits with code 1 while the launcher waits; the sentence stays
    outside-gateway  a gateway started elsewhere is shown online and ended by Stop

Each scenario runs under its own Xvfb with a temporary HOME and a PATH of fake tools (curl, uv,
kova, xdg-open, the fake gateway) before /usr/bin:/bin, so sh and the like are the
system's own and nothing reaches the network or the developer's account. The fake installer and
gateway are slow on purpose, so each step of a start stays on screen long enough to be read.
With SCREENSHOT_DIR, each state seen is also saved there as a PNG taken from the real window.
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import (GATEWAY, GATEWAY_PORT, HEIGHT, WIDTH, Driven, Failure, Session,  # noqa: E402
                     check, children, close_window, find_window, gateway_port_free, kill,
                     port_open, process_stat, process_state, read, running, wait_for)

UV_TOOL_INSTALL = "tool install --python 3.12 --force kova[recommended]"

# What the page shows. A state lists only what the test holds the page to; `progress` is None
# while the progress line is hidden.
READY_TO_INSTALL = {"status": "Ready to install Kova", "dot": "off", "progress": None,
                    "primary": "Install & Start", "primary_disabled": False, "mode": "start",
                    "trade": False, "control": False}
OFFLINE = dict(READY_TO_INSTALL, status="Offline", primary="Start Kova")
INSTALLING = {"progress": "Installing Kova if needed…", "dot": "busy", "primary_disabled": True,
              "trade": False, "control": False}
STARTING = dict(INSTALLING, progress="Starting desk…")
ONLINE = {"status": "Online — desk is ready", "dot": "on", "progress": None,
          "primary": "Stop Kova", "primary_disabled": False, "mode": "stop",
          "trade": True, "control": True}
STOPPING = {"progress": "Stopping…", "dot": "busy", "primary_disabled": True}
EXITED_EARLY = "Gateway exited early (exit status: 1). Try Start again."

# One reading of the page's elements, as an object the test compares with the states above.
SNAPSHOT = """function () {
  const $ = (id) => document.getElementById(id);
  const progress = $("progress"), primary = $("btn-primary");
  return {
    status: $("status-text").textContent,
    dot: $("dot").dataset.state ?? null,
    progress: progress.hidden ? null : progress.textContent,
    primary: primary.textContent,
    primary_disabled: primary.disabled,
    mode: primary.dataset.mode ?? null,
    trade: !$("btn-trade").disabled,
    control: !$("btn-control").disabled,
  };
}"""

# Some states last only a few milliseconds (an error text stands until the closing refresh
# answers), too short to catch by polling through the driver. An observer in the page notes every
# distinct reading as the page changes, so the test can also check what came and in which order.
RECORDER = f"""
const snapshot = {SNAPSHOT};
const seen = window.__e2eSeen = [];
const note = () => {{
  const now = snapshot();
  if (JSON.stringify(now) !== JSON.stringify(seen[seen.length - 1])) seen.push(now);
}};
new MutationObserver(note).observe(document.body,
    {{subtree: true, childList: true, characterData: true, attributes: true}});
note();
"""

# Driven through the Web Animations API: the page's content policy refuses a <style> element.
TICK_ON = """
const pixel = document.createElement("div");
pixel.id = "e2e-tick-pixel";
Object.assign(pixel.style, {position: "fixed", left: "0", top: "0", width: "1px", height: "1px",
                            pointerEvents: "none"});
document.body.append(pixel);
pixel.animate([{background: "rgba(0, 0, 0, 0)"}, {background: "rgba(0, 0, 0, 0.01)"}],
              {duration: 100, iterations: Infinity, easing: "steps(2)"});
"""
TICK_OFF = 'document.getElementById("e2e-tick-pixel").remove();'


def matches(reading, state):
    return all(reading.get(key) == value for key, value in state.items())


def become_subreaper():
    """Orphans of the launcher (its gateway, once it exits) become our children, so we can reap
    them instead of leaving that to whatever runs as process 1 in a container."""
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


class Road:
    """One launcher in its window with fake tools, driven through WebKitWebDriver."""

    def __init__(self, launcher, fake_gateway, shots, installed, gateway_options=""):
        gateway_port_free()
        self.shots = shots
        self.session = Session()
        self.page = None
        try:
            self._write_tools(launcher, fake_gateway, gateway_options)
            if installed:
                self._install_now()
            # WebKitWebDriver starts the launcher through launcher.sh, which notes its process id
            # and exit status, which the driver would otherwise keep to itself.
            self.page = Driven(self.session, self.path("launcher.sh"))
            self.page.run(RECORDER)
        except BaseException:
            self.close()
            raise

    def path(self, name):
        return self.session.path(name)

    def _write_tools(self, launcher, fake_gateway, gateway_options):
        s, served = self.session, self.path("served")
        os.makedirs(served)
        os.symlink(fake_gateway, os.path.join(s.tools, "fake_gateway"))
        with open(self.path("gateway.options"), "w") as f:
            f.write(gateway_options.format(dir=s.dir))
        # The "download": whatever address the launcher asks for, the installer below arrives.
        s.tool("curl", 'while [ $# -gt 0 ]; do\n'
                       '  case "$1" in --output) out=$2; shift ;; --url) url=$2; shift ;; esac\n'
                       '  shift\n'
                       'done\n'
                       f'printf "%s\\n" "$url" >> "{self.path("curl.log")}"\n'
                       f'cat "{served}/install.sh" > "$out"\n')
        s.tool("install.sh", 'mkdir -p "$HOME/.local/bin"\n'
                             f'cp "{served}/uv" "$HOME/.local/bin/uv" && '
                             'chmod 755 "$HOME/.local/bin/uv"\n', served)
        s.tool("uv", f'printf "%s\\n" "$*" >> "{self.path("uv.log")}"\n'
                     'sleep 1.5\n'
                     f'[ "$*" = "{UV_TOOL_INSTALL}" ] || exit 2\n'
                     f'cp "{served}/kova" "$HOME/.local/bin/kova" && '
                     'chmod 755 "$HOME/.local/bin/kova"\n', served)
        s.tool("kova", '[ "$1 $2" = "gateway run" ] || exit 2\n'
                       f'echo $$ > "{self.path("gateway.pid")}"\n'
                       f'exec fake_gateway $(cat "{self.path("gateway.options")}") '
                       'kova gateway run\n', served)
        s.tool("launcher.sh", f'"{launcher}" "$@" &\n'
                              f'echo $! > "{self.path("launcher.pid")}"\n'
                              'wait $!\n'
                              f'echo $? > "{self.path("launcher.status")}"\n', s.dir)

    def _install_now(self):
        bin_dir = os.path.join(self.session.home, ".local", "bin")
        os.makedirs(bin_dir)
        for name in ("uv", "kova"):
            shutil.copy(self.path(f"served/{name}"), bin_dir)

    # --- reading and driving the page ---

    def reading(self):
        return self.page.run(f"return ({SNAPSHOT})();")

    def seen(self):
        return self.page.run("return window.__e2eSeen;")

    def expect(self, name, state, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            reading = self.reading()
            if matches(reading, state):
                return reading
            if time.monotonic() > deadline:
                raise Failure(f"the page did not show {name} within {timeout} s\n"
                              f"  wanted: {state}\n  last:   {reading}\n"
                              f"  seen:   {self.seen()}")
            time.sleep(0.05)

    def press(self, selector):
        self.page.click(selector)

    def screenshot(self, name):
        if not self.shots:
            return
        # WebKit takes a screenshot at the next repaint, and a page painted without composited
        # layers (as the launcher paints it) makes none while idle, so the request would hang.
        # A one-pixel, all but transparent animation keeps repaints coming meanwhile.
        self.page.run(TICK_ON)
        try:
            png = self.page.screenshot()
        finally:
            self.page.run(TICK_OFF)
        with open(os.path.join(self.shots, f"{name}.png"), "wb") as f:
            f.write(png)
        check(png[:8] == b"\x89PNG\r\n\x1a\n", f"screenshot {name} is not a PNG")
        size = (int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big"))
        check(size == (WIDTH, HEIGHT), f"screenshot {name} is {size}, not the window's size")

    # --- what happened outside the page ---

    def lines(self, name):
        return read(self.path(name)).splitlines()

    def opened(self):
        return self.session.opened()

    def launcher_pid(self):
        return int(self.lines("launcher.pid")[0])

    def gateway_pid(self):
        return int(self.lines("gateway.pid")[0])

    def launcher_status(self):
        status = self.lines("launcher.status")
        return int(status[0]) if status else None

    def start_outside_gateway(self):
        """A gateway started from a terminal, as `kova gateway run`: the launcher has no record
        of it."""
        folder = self.session.path("outside")
        os.makedirs(folder, exist_ok=True)
        kova = os.path.join(folder, "kova")
        os.symlink(os.path.join(self.session.tools, "fake_gateway"), kova)
        gateway = self.session.start([kova, "gateway", "run"])
        wait_for("the gateway started outside", lambda: port_open(GATEWAY_PORT), 10)
        return gateway

    def close(self):
        if self.page:
            self.page.close()
        for name in ("launcher.pid", "gateway.pid"):
            for line in self.lines(name):
                kill_and_reap(int(line))
        self.session.close()


def kill_and_reap(pid):
    kill(pid)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        # Not ours to reap: wait until whoever is its parent has done it.
        wait_for(f"process {pid} to be reaped", lambda: process_state(pid) is None, 10)


def reap_orphans(timeout=10):
    """Reaps what the launcher left to us (WebKit's helper processes end soon after it); kills
    whatever is still there at the deadline, so nothing of the test outlives it."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid:
            continue
        if time.monotonic() > deadline:
            for child in children(os.getpid()):
                kill_and_reap(child)
            return
        time.sleep(0.05)


def expect_seen_in_order(road, steps):
    """Each (name, state) of `steps` was on the page, in this order."""
    seen = road.seen()
    at = 0
    for name, state in steps:
        while at < len(seen) and not matches(seen[at], state):
            at += 1
        check(at < len(seen), f"the page never showed {name} in its place; it showed {seen}")
    return seen


# --- the scenarios ---------------------------------------------------------------------------

DRAIN_MS = 800  # how long the first start's gateway goes on answering after SIGTERM
STOP_GRACE_S = 5  # kStopGrace in runtime/process/process_ending.h


def first_start(road):
    road.expect("Ready to install", READY_TO_INSTALL, 60)
    road.screenshot("ready-to-install")

    road.press("#btn-primary")
    road.expect("the install step", INSTALLING, 10)
    road.screenshot("installing")
    road.expect("the start step", STARTING, 20)
    road.screenshot("starting")
    road.expect("Online", ONLINE, 30)
    road.screenshot("online")
    expect_seen_in_order(road, [("Installing", INSTALLING), ("Starting", STARTING),
                                ("Online", ONLINE)])
    check(len(road.lines("curl.log")) == 1, f"curl ran {road.lines('curl.log')}")
    check(road.lines("uv.log") == [UV_TOOL_INSTALL], f"uv ran with {road.lines('uv.log')}")
    gateway = road.gateway_pid()
    check(running(gateway), "the started gateway is not running")
    check(process_stat(gateway)[1] == road.launcher_pid(),
          "the gateway is not the launcher's own child")

    road.press("#btn-trade")
    wait_for("the trading desk to be opened", road.opened, 15)
    road.press("#btn-control")
    wait_for("the control desk to be opened", lambda: len(road.opened()) >= 2, 15)
    check(road.opened() == [f"{GATEWAY}/trade/", f"{GATEWAY}/control/"],
          f"handed to the browser: {road.opened()}")
    road.expect("Online after opening the desks", ONLINE, 5)

    # Stop asks the gateway to finish (SIGTERM) and waits as long as it drains, not the grace.
    pressed = time.monotonic()
    road.press("#btn-primary")
    road.expect("Offline after Stop", OFFLINE, 30)
    took = time.monotonic() - pressed
    road.screenshot("offline")
    expect_seen_in_order(road, [("Online", ONLINE), ("Stopping", STOPPING),
                                ("Offline", OFFLINE)])
    check(read(road.path("drained")) == "drained\n",
          "the gateway did not get SIGTERM and finish: no mark")
    check(process_state(gateway) is None,
          f"the stopped gateway {gateway} is still there (state {process_state(gateway)})")
    check(not port_open(GATEWAY_PORT), "something still answers on the gateway's port after Stop")
    check(DRAIN_MS / 1000 <= took < STOP_GRACE_S,
          f"Offline {took:.2f} s after Stop, for a gateway draining {DRAIN_MS} ms")
    print(f"Stop of a gateway draining for {DRAIN_MS} ms: Offline {took:.2f} s after the press")


def failing_start(road):
    road.expect("Offline", OFFLINE, 60)
    road.press("#btn-primary")
    failed = {"status": EXITED_EARLY, "dot": "off", "progress": None, "primary_disabled": True}
    wait_for("the start to fail", lambda: any(matches(r, failed) for r in road.seen()), 30)
    # The sentence outlives the closing refresh and the polls after it, which find the same
    # state: the controls come back around it.
    stays = dict(OFFLINE, status=EXITED_EARLY)
    road.expect("the buttons back beside the failure", stays, 15)
    time.sleep(6)  # more than two polls
    check(matches(road.reading(), stays), f"the failure went: {road.reading()}")
    expect_seen_in_order(road, [("Starting", STARTING), ("the early exit", failed),
                                ("the failure with the buttons back", stays)])
    gateway = road.gateway_pid()
    check(process_state(gateway) is None,
          f"the exited gateway {gateway} was not reaped (state {process_state(gateway)})")


def outside_gateway(road):
    # The launcher is already up; its next poll finds the gateway.
    outside = road.start_outside_gateway()
    road.expect("Online for a gateway started elsewhere", ONLINE, 30)
    road.press("#btn-primary")
    road.expect("Offline after Stop", OFFLINE, 30)
    try:
        code = outside.wait(timeout=5)
    except subprocess.TimeoutExpired:
        raise Failure("the gateway started outside the launcher still runs after Stop")
    check(code == -signal.SIGTERM, f"the outside gateway ended with {code}, not by Stop's SIGTERM")


def stop_as_window_closes(road):
    """The window closed while Stop waits out the grace of a gateway deaf to SIGTERM: the
    launcher still sends the SIGKILL it owes once the window has gone, and only then ends. No
    later launcher could end that gateway: to it, it is one started elsewhere."""
    road.expect("Offline", OFFLINE, 60)
    road.press("#btn-primary")
    road.expect("Online", ONLINE, 30)
    gateway = road.gateway_pid()
    road.press("#btn-primary")
    road.expect("Stopping", STOPPING, 10)
    pressed = time.monotonic()
    close_window(road.session.display, find_window(road.session))
    wait_for("the launcher to end", lambda: road.launcher_status() is not None, STOP_GRACE_S + 10)
    took = time.monotonic() - pressed
    check(road.launcher_status() == 0, f"the launcher ended with {road.launcher_status()}")
    check(not running(gateway), f"the gateway deaf to SIGTERM outlived the launcher ({took:.2f} s)")
    check(not port_open(GATEWAY_PORT), "something still answers on the gateway's port")
    print(f"closed during Stop: the gateway ended and the launcher with it {took:.2f} s after")


SCENARIOS = {
    # name: (scenario, kova and uv installed before the launcher starts, fake gateway options)
    "first-start": (first_start, False, "--start-delay-ms 2000 --on-term drain "
                                        f"--drain-ms {DRAIN_MS} --mark-file {{dir}}/drained"),
    "failing-start": (failing_start, True,
                      "--exit-after-ms 300 --exit-code 1 --start-delay-ms 5000"),
    "outside-gateway": (outside_gateway, True, ""),
    "stop-as-window-closes": (stop_as_window_closes, True, "--on-term ignore"),
}

if __name__ == "__main__":
    name, launcher, fake_gateway = sys.argv[1:4]
    shots = sys.argv[4] if len(sys.argv) > 4 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    scenario, installed, options = SCENARIOS[name]
    become_subreaper()
    started = time.monotonic()
    try:
        road = Road(os.path.abspath(launcher), os.path.abspath(fake_gateway), shots, installed,
                    options)
        try:
            scenario(road)
        finally:
            road.close()
            reap_orphans()
    except Failure as failure:
        print(f"FAIL {name}: {failure}", file=sys.stderr)
        sys.exit(1)
    print(f"ok {name} ({time.monotonic() - started:.1f} s)")
