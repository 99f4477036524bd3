#!/usr/bin/python3
"""The real page in the real window: its faces, its content policy, the keyboard and reduced
motion; the page coming back after its web process ends; and a page loaded again in the middle
of a slow start; Enter held on Start.

    page_test.py page     LAUNCHER TEST_LAUNCHER
    page_test.py recovery LAUNCHER FAKE_GATEWAY PICTURES_DIR
    page_test.py reload   LAUNCHER FAKE_GATEWAY
    page_test.py held-enter LAUNCHER FAKE_GATEWAY
"""
import os
import signal
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import (SUPPORT, Driven, Failure, Problems, Session, check,  # noqa: E402
                     children, click, close_window, expect_exit, find_window, first_status,
                     gateway_port_free, kill, main, pid_in, press_primary, read, running,
                     settle, wait_for, web_processes)

REQUEST_ATTEMPTS = read(os.path.join(SUPPORT, "request_attempts.js"))
REFUSED_BY = ["connect-src", "font-src", "form-action", "frame-src", "img-src", "media-src",
              "object-src", "script-src", "script-src-elem", "style-src-elem"]
# Before the check that nothing reached the listener: longer than the same requests take to
# arrive from a page without the policy, which the control measures.
STRAY_WAIT_S = 3

FOCUS = """const el = document.activeElement; const s = getComputedStyle(el);
  const ring = document.querySelector(':focus-visible');
  return {focused: el.id || el.tagName.toLowerCase(), ring: ring && ring.id,
          outline: s.outlineStyle + ' ' + s.outlineWidth + ' ' + s.outlineColor};"""

MOTION = """const dot = document.getElementById('dot');
  return {dot: dot.dataset.state, pulse: getComputedStyle(dot).animationName,
          animations: document.getAnimations().length};"""

FACES = """const done = arguments[0];
  const context = document.createElement('canvas').getContext('2d');
  const width = (font) => {
    context.font = font;
    return context.measureText('KOVA Start Kova').width;
  };
  // A face that did not load falls back to the generic family behind it, and the text then
  // measures differently with serif and with monospace there.
  const drawn = (face) => width(face + ', serif') === width(face + ', monospace');
  document.fonts.ready.then(() => done({
    drawn: ['22px Michroma', '13px Oxanium', '600 13px Sora', '12px Sora'].filter(drawn),
    loaded: [...document.fonts].filter((f) => f.status === 'loaded')
      .map((f) => f.family.replace(/"/g, '') + ' ' + f.weight).sort(),
  }));"""


class Listener:
    """A loopback port that records every connection made to it: the request line it brought, or
    "(no request)" for one that sent nothing (a preconnect)."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(64)
        self.origin = f"http://127.0.0.1:{self.socket.getsockname()[1]}"
        self.heard = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            with connection:
                connection.settimeout(1)
                try:
                    first = connection.recv(512).split(b"\r\n")[0].decode(errors="replace")
                except OSError:
                    first = ""
                self.heard.append(first or "(no request)")

    def paths(self):
        return {line.split()[1] for line in self.heard if line.startswith("GET ")}


def attempt_requests(page, listener):
    """Every request the page could be made to send, aimed at the listener; answers the
    attempts' report (what was tried, what ran as code)."""
    del listener.heard[:]
    page.run("window.__violations = [];"
             "document.addEventListener('securitypolicyviolation',"
             "  (e) => window.__violations.push(e.effectiveDirective));")
    return page.run(f"return ({REQUEST_ATTEMPTS})(arguments[0]);", listener.origin)


def violations(page):
    return sorted(set(page.run("return window.__violations;")))


def page(launcher, test_launcher):
    """The real page with no network: its own faces, its content policy, the bridge under that
    policy, the keyboard's focus ring, and no motion when the desktop asks for none."""
    listener = Listener()
    problems = Problems()
    try:
        with Session() as session:
            # An install that fails after a while, so a press keeps the page busy for that long.
            session.tool("curl", "sleep 4; exit 7\n")
            page = Driven(session, launcher)
            # The status line shows the host's first answer: the bridge works under the policy.
            print(f"status line: {first_status(page)}")
            answer = page.run_async("window.kova.invoke('get_status').then("
                                    "  (r) => arguments[0](typeof r.message), arguments[0]);")
            problems.equal("get_status through the bridge", answer, "string")
            faces = page.run_async(FACES)
            problems.equal("faces drawing text", faces["drawn"],
                           ["22px Michroma", "13px Oxanium", "600 13px Sora", "12px Sora"])
            problems.equal("faces loaded", faces["loaded"],
                           ["Michroma 400", "Oxanium 500", "Sora 400", "Sora 600"])

            attempts = attempt_requests(page, listener)
            refused = settle(lambda: violations(page), lambda v: v == REFUSED_BY, 20)
            time.sleep(STRAY_WAIT_S)
            print(f"{len(attempts['made'])} attempts; refused by {refused}")
            problems.equal("what reached the listener under the policy", listener.heard, [])
            problems.equal("strings that ran as code under the policy", attempts["ran"], [])
            problems.equal("directives that refused", violations(page), REFUSED_BY)

            window = find_window(session)
            session.x("xdotool", "windowfocus", "--sync", window)
            session.x("xdotool", "key", "Tab")
            ring = {"focused": "btn-primary", "ring": "btn-primary",
                    "outline": "solid 2px rgb(204, 255, 0)"}
            problems.equal("after Tab", settle(lambda: page.run(FOCUS), ring.__eq__, 5), ring)
            press_primary(session, page, window)
            wait_for("the press to make the page busy",
                     lambda: page.run(MOTION)["dot"] == "busy", 10)
            problems.equal("ring after a pointer press", page.run(FOCUS)["ring"], None)
            problems.equal("motion while busy", page.run(MOTION)["pulse"], "pulse")
            page.close()

        # The desktop asks for no animations: GTK's setting, which WebKit turns into
        # prefers-reduced-motion.
        with Session() as session:
            session.tool("curl", "sleep 4; exit 7\n")
            settings = os.path.join(session.home, ".config", "gtk-3.0")
            os.makedirs(settings)
            with open(os.path.join(settings, "settings.ini"), "w") as f:
                f.write("[Settings]\ngtk-enable-animations=false\n")
            page = Driven(session, launcher)
            first_status(page)
            press_primary(session, page, find_window(session))
            wait_for("the press to make the page busy",
                     lambda: page.run(MOTION)["dot"] == "busy", 10)
            problems.equal("motion while busy, reduced", page.run(MOTION),
                           {"dot": "busy", "pulse": "none", "animations": 0})
            page.close()

        # The same attempts from a page served without the policy do arrive: the check above is
        # not vacuous, and it is the policy that stops them.
        with Session() as session:
            page = Driven(session, test_launcher, "--scenario=quiet")
            attempts = attempt_requests(page, listener)
            started = time.monotonic()
            arrived = settle(listener.paths, {"/fetch", "/image", "/stylesheet"}.issubset, 20)
            took = time.monotonic() - started
            problems.equal("arrived without the policy", {"/fetch", "/image", "/stylesheet"}
                           <= arrived, True)
            problems.equal(f"arrived within {STRAY_WAIT_S} s (took {took:.1f} s)",
                           took < STRAY_WAIT_S, True)
            problems.equal("strings that ran as code without the policy", attempts["ran"],
                           ["inline", "eval"])
            print(f"without the policy, in {took:.1f} s: {sorted(listener.heard)}")
            page.close()
    finally:
        listener.socket.close()
    problems.check()


def recovery(launcher, fake_gateway, pictures):
    """The page's web process killed from outside: the page comes back and polls again; killed
    three times within 30 s, a plain message replaces it instead of a frozen picture."""
    with Session() as session:
        gateway_port_free()
        session.start_gateway(fake_gateway)
        app = session.start([launcher])
        window = find_window(session)
        slowest = 0
        for end in (1, 2, 3):
            web = wait_for("a web process", lambda: web_processes(app.pid), 40)
            wait_for("the page to poll", session.health_probes, 40)
            for pid in web:
                os.kill(pid, signal.SIGKILL)
            ended = time.monotonic()
            probes = session.health_probes()
            if end < 3:
                # get_status answers through the reloaded page: a new probe reaches the gateway.
                wait_for(f"polls to resume after end {end}",
                         lambda: session.health_probes() > probes, 40)
                slowest = max(slowest, time.monotonic() - ended)
                print(f"page back after end {end} in {time.monotonic() - ended:.1f} s")

        # Given up: no new web process, no polls, and the window shows something else; a page
        # brought back would have polled within the time it took above.
        time.sleep(min(max(4, 2 * slowest), 30))
        check(app.poll() is None, "the launcher ended")
        check(not web_processes(app.pid), "a web process was started after the third end")
        check(session.health_probes() == probes,
              "something still polls after the page was given up")
        check_page_lost(session, window, pictures)
        close_window(session.display, window)
        expect_exit(app, 0, 10)


def check_page_lost(session, window, pictures):
    """The page's picture has the logo's saturated accent; the message is grey text on the page
    colour. A frozen page, or an empty window, fails one check or the other."""
    os.makedirs(pictures, exist_ok=True)
    picture = os.path.join(pictures, "page-lost.png")
    session.x("import", "-window", window, picture, timeout=20)

    def measure(*operations):
        return float(subprocess.run(["convert", picture, *operations, "info:"], check=True,
                                    capture_output=True, text=True).stdout)
    chroma = measure("-colorspace", "HCL", "-channel", "G", "-separate", "+channel",
                     "-format", "%[fx:maxima]")
    spread = measure("-colorspace", "Gray", "-format", "%[fx:standard_deviation]")
    check(chroma < 0.3, f"the window still shows the page (chroma {chroma})")
    check(spread > 0.02, f"the window shows no message (spread {spread})")


class Screen:
    """Pictures of the launcher window, with the pointer out of the way (no hover look)."""

    def __init__(self, session, window):
        self.session, self.window = session, window
        self.taken = 0

    def crop(self, box):
        """A fresh picture of `box` (page coordinates), as a file."""
        self.session.x("xdotool", "mousemove", "0", "0")
        self.taken += 1
        whole = self.session.path(f"window-{self.taken}.png")
        self.session.x("import", "-window", self.window, whole, timeout=20)
        out = self.session.path(f"crop-{self.taken}.png")
        x, y, width, height = (int(round(v)) for v in box)
        subprocess.run(["convert", whole, "-crop", f"{width}x{height}+{x}+{y}", "+repage", out],
                       check=True)
        return out

    def settled(self, box):
        """A crop of `box` once two in a row look the same: its transitions are over."""
        last = self.crop(box)
        for _ in range(20):
            now = self.crop(box)
            if self.distance(last, now) < 0.002:
                return now
            last = now
        raise Failure("the button never stopped changing")

    @staticmethod
    def distance(one, other):
        """How far apart two crops of the same size are: 0 for the same pixels, up to 1."""
        result = subprocess.run(["compare", "-metric", "RMSE", one, other, "null:"],
                                capture_output=True, text=True)
        check(result.returncode in (0, 1), f"compare failed: {result.stderr}")
        return float(result.stderr.split("(")[1].split(")")[0])

    def press(self, box):
        left, top, width, height = box
        click(self.session, self.window, left + width / 2, top + height / 2)


def reload(launcher, fake_gateway):
    """A page that comes back in the middle of a slow start must not invite a second one.

    The user presses Start; the gateway takes a while to answer; meanwhile the page's web
    process ends and the page is loaded again. Its polls wait behind the start on the command
    worker, so the new page knows nothing yet: its primary button stays disabled, and a press
    does nothing, until that start has answered. Then the first status enables it.

    WebKitWebDriver ends its session when the web process ends, so the reloaded page is read from
    the screen instead: the primary button is measured against two pictures of itself taken
    through WebDriver before the end, enabled and disabled."""
    gateway_pid = None
    launcher_pids = []
    with Session() as session:
        try:
            gateway_port_free()
            ready, go = session.path("gateway-ready"), session.path("go")
            starts = os.path.join(session.home, "kova.starts")
            # The gateway answers once the test says so, within the 45 s start-up wait.
            session.install_tools(f'echo $$ >> "{starts}"\n'
                                  f"exec sh -c 'while [ ! -e \"{go}\" ]; do sleep 0.1; done; "
                                  f"exec \"{fake_gateway}\" --ready-file \"{ready}\"'\n")
            page = Driven(session, launcher)
            launcher_pids = children(page.driver.pid)
            first = first_status(page)
            window = find_window(session)
            screen = Screen(session, window)
            # The two looks of "Start Kova": enabled now, disabled once pressed (the progress
            # line then moves it down).
            idle_box = page.box("btn-primary")
            enabled = screen.settled(idle_box)
            press_primary(session, page, window)
            wait_for("the press to make the page busy", lambda: page.run(
                "return document.getElementById('dot').dataset.state;") == "busy", 10)
            disabled = screen.settled(page.box("btn-primary"))
            apart = screen.distance(enabled, disabled)
            check(apart > 0.1, f"enabled and disabled look alike ({apart:.3f} apart)")
            gateway_pid = pid_in(starts, 30)
            print(f"first status {first!r}; enabled and disabled buttons {apart:.3f} apart")

            def looks_like(look):
                return screen.distance(screen.crop(idle_box), look) < apart / 5

            ended = wait_for("a web process", lambda: web_processes(page.driver.pid), 20)
            for pid in ended:
                os.kill(pid, signal.SIGKILL)
            wait_for("a new web process",
                     lambda: set(web_processes(page.driver.pid)) - set(ended), 40)
            # The old page's busy button lies lower, so this is the new page drawn.
            wait_for("the page to be drawn again",
                     lambda: looks_like(disabled) or looks_like(enabled), 40)

            # Until the gateway answers, the start holds the worker and the new page's polls wait.
            for look in range(6):
                check(looks_like(disabled), f"look {look} after the reload: the reloaded page's "
                                            "button was not disabled while the start ran")
                if look == 2:
                    # The pointer on the disabled button: nothing may be queued behind the start,
                    # and the looks after it would see one started.
                    screen.press(idle_box)
                    time.sleep(1)
            check(running(gateway_pid) and not os.path.exists(ready),
                  "the gateway answered before the test let it")
            open(go, "w").close()
            print("disabled in 6 looks after the reload, pressed once")

            # The start answers; the first status ("Online", so "Stop Kova") enables the button,
            # and a press now reaches the host: Stop ends the gateway.
            wait_for("the first status after the start", lambda: not looks_like(disabled), 30)
            screen.press(idle_box)
            wait_for("Stop to end the gateway", lambda: not running(gateway_pid), 20)
            check(len(read(starts).split()) == 1, "kova was started more than once")
            print("enabled once the start answered; its Stop ended the gateway")

            close_window(session.display, window)
            wait_for("the launcher to exit",
                     lambda: not any(running(pid) for pid in launcher_pids), 10)
        finally:
            kill(gateway_pid)
            for pid in launcher_pids:  # the driver, killed with the session, leaves its launcher
                kill(pid)


def held_enter(launcher, fake_gateway):
    """Enter held on "Start Kova" starts the gateway once, in rounds where the gateway takes
    0.4-0.9 s to come up: the key-downs that repeat while the start runs, and those aimed at the
    page while the disabled button has no focus, press nothing when the button comes back as
    "Stop Kova". A fresh press then stops it."""
    gateway_pids = []
    with Session() as session:
        try:
            gateway_port_free()
            starts = os.path.join(session.home, "kova.starts")
            session.install_tools(f'echo $$ >> "{starts}"\n'
                                  f"exec '{fake_gateway}' --start-delay-ms $((400 + $$ % 500)) "
                                  "kova gateway run\n")
            page = Driven(session, launcher)
            first_status(page)
            window = find_window(session)
            session.x("xdotool", "windowfocus", "--sync", window)
            session.x("xdotool", "key", "Tab")
            page.run("window.__downs = 0; addEventListener('keydown', () => window.__downs++);")
            state = ("const p = document.getElementById('btn-primary');"
                     "return [document.activeElement.id, p.textContent, p.disabled];")
            # Held for 2.4 s, past the longest start, as X repeats a held key: every 40 ms.
            hold = ["keydown", "Return"] + ["sleep", "0.04", "keydown", "Return"] * 60
            for round_number in range(1, 5):
                check(settle(lambda: page.run(state), ["btn-primary", "Start Kova", False].__eq__,
                             20) == ["btn-primary", "Start Kova", False],
                      f"round {round_number}: not ready to start: {page.run(state)}")
                session.x("xdotool", *hold, timeout=30)
                session.x("xdotool", "keyup", "Return")
                gateway_pids = [int(n) for n in read(starts).split()]
                look = settle(lambda: page.run(state), ["btn-primary", "Stop Kova", False].__eq__,
                              20)
                up = running(gateway_pids[-1])
                check(len(gateway_pids) == round_number and up and
                      look == ["btn-primary", "Stop Kova", False],
                      f"round {round_number}: {len(gateway_pids)} starts, the last one "
                      f"{'running' if up else 'ended'}; the page shows {look}")
                session.x("xdotool", "key", "Return")
                wait_for("the fresh press to stop the gateway",
                         lambda: not running(gateway_pids[-1]), 20)
            print(f"4 rounds, {page.run('return window.__downs;')} key-downs, 4 starts")
            page.close()
        finally:
            for pid in gateway_pids:
                kill(pid)


SCENARIOS = {"page": page, "recovery": recovery, "reload": reload, "held-enter": held_enter}

if __name__ == "__main__":
    main(SCENARIOS)
