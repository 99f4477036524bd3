#!/usr/bin/env python3
"""A page that comes back in the middle of a slow start must not invite a second one.

    reload_test.py LAUNCHER FAKE_GATEWAY

The user presses Start; the gateway takes a while to answer; meanwhile the page's web process
ends and the page is loaded again. Its polls wait behind the start on the command worker, so the
new page knows nothing yet: its primary button stays disabled, and a press does nothing, until
that start has answered. Then the first status enables it.

WebKitWebDriver ends its session when the web process ends, so the reloaded page is read from
the screen instead: the primary button is measured against two pictures of itself taken through
WebDriver before the end, enabled and disabled.
"""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import (  # noqa: E402
    Driven, Session, _first_status, _kill, _port_open, _press_primary, _web_processes,
    check, close_window, find_window, process_state, run_test, wait_for, window_geometry)

# Long enough to reload the page and look at it for a while, well inside the 45 s start-up wait.
START_DELAY_MS = 20000

PRIMARY_BOX = ("const r = document.getElementById('btn-primary').getBoundingClientRect();"
               "return [r.left, r.top, r.width, r.height];")


def children(parent):
    """Pids of the processes whose parent is `parent`."""
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        if int(stat[stat.rfind(")") + 2:].split()[1]) == parent:
            found.append(int(entry))
    return found


class Screen:
    """Pictures of the launcher window, with the pointer out of the way (no hover look)."""

    def __init__(self, session, window):
        self.session, self.window = session, window
        self.picture = os.path.join(session.dir, "window.png")
        self.taken = 0

    def crop(self, box):
        """A fresh picture of `box` (page coordinates), as a file."""
        self.session.x("xdotool", "mousemove", "0", "0")
        self.session.x("import", "-window", self.window, self.picture, timeout=20)
        self.taken += 1
        out = os.path.join(self.session.dir, f"crop-{self.taken}.png")
        x, y, width, height = (int(round(v)) for v in box)
        subprocess.run(["convert", self.picture, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                        out], check=True)
        return out

    @staticmethod
    def distance(one, other):
        """How far apart two crops of the same size are: 0 for the same pixels, up to 1."""
        result = subprocess.run(["compare", "-metric", "RMSE", one, other, "null:"],
                                capture_output=True, text=True)
        return float(result.stderr.split("(")[1].split(")")[0])

    def press(self, box):
        x, y, _, _ = window_geometry(self.session, self.window)
        left, top, width, height = box
        self.session.x("xdotool", "mousemove", str(int(x + left + width / 2)),
                       str(int(y + top + height / 2)), "click", "1")


def test_reload_during_slow_start(launcher, fake_gateway):
    session = Session()
    gateway_pid = None
    launcher_pids = []
    try:
        check(not _port_open(18792), "127.0.0.1:18792 is held by another program")
        ready = os.path.join(session.dir, "gateway-ready")
        starts = os.path.join(session.home, "kova.starts")
        # Without "kova gateway run" on its command line: a Stop elsewhere on this machine (another
        # test's, through pkill) must not end this gateway in the middle of the test.
        session.install_tools(f'echo $$ >> "{starts}"\n'
                              f"exec '{fake_gateway}' --start-delay-ms {START_DELAY_MS} "
                              f"--ready-file '{ready}'\n")

        page = Driven(session, launcher)
        launcher_pids = children(page.driver.pid)
        first = _first_status(page)
        window = find_window(session)
        screen = Screen(session, window)
        # The two looks of "Start Kova": enabled now, disabled once pressed (the progress line
        # then moves it down), each once its transitions have settled.
        idle_box = page.run(PRIMARY_BOX)
        time.sleep(1)
        enabled = screen.crop(idle_box)
        _press_primary(session, page, window)
        wait_for("the press to make the page busy", lambda: page.run(
            "return document.getElementById('dot').dataset.state;") == "busy", 10)
        time.sleep(1)
        disabled = screen.crop(page.run(PRIMARY_BOX))
        apart = screen.distance(enabled, disabled)
        check(apart > 0.1, f"enabled and disabled look alike ({apart:.3f} apart)")
        gateway_pid = int(wait_for("the start to run kova", lambda: os.path.exists(starts) and
                                   open(starts).read().split()[0], 30))
        print(f"first status {first!r}; enabled and disabled buttons {apart:.3f} apart")

        def looks_like(look):
            return lambda: screen.distance(screen.crop(idle_box), look) < apart / 5

        ended = wait_for("a web process", lambda: _web_processes(page.driver.pid), 20)
        for pid in ended:
            os.kill(pid, signal.SIGKILL)
        wait_for("a new web process", lambda: set(_web_processes(page.driver.pid)) - set(ended),
                 40)
        # The old page's busy button lies lower, so this is the new page drawn.
        wait_for("the page to be drawn again",
                 lambda: looks_like(disabled)() or looks_like(enabled)(), 40)

        # Until the gateway answers, the start holds the worker and the new page's polls wait.
        looks = 0
        while True:
            shot = screen.crop(idle_box)
            if os.path.exists(ready):
                break
            looks += 1
            check(screen.distance(shot, disabled) < apart / 5,
                  f"before the start answered, the reloaded page's button was "
                  f"{screen.distance(shot, enabled):.3f} from enabled, "
                  f"{screen.distance(shot, disabled):.3f} from disabled")
            if looks == 3:
                # The pointer on the disabled button: nothing may be queued behind the start.
                screen.press(idle_box)
            time.sleep(0.3)
        check(looks >= 6, f"the start answered {looks} looks after the reload: no time to look; "
                          "make the start slower")
        print(f"disabled in {looks} looks after the reload, pressed once")

        # The start answers; the first status ("Online", so "Stop Kova") enables the button, and
        # a press now reaches the host: Stop ends the gateway.
        wait_for("the first status after the start", lambda: not looks_like(disabled)(), 30)
        screen.press(idle_box)
        wait_for("Stop to end the gateway", lambda: process_state(gateway_pid) in (None, "Z"), 20)
        check(len(open(starts).read().split()) == 1, "kova was started more than once")
        print("enabled once the start answered; its Stop ended the gateway")

        close_window(session.display, window)
        wait_for("the launcher to exit", lambda: all(process_state(pid) in (None, "Z")
                                                     for pid in launcher_pids), 10)
    finally:
        _kill(gateway_pid)
        for pid in launcher_pids:  # the driver, killed with the session, leaves its launcher
            _kill(pid)
        session.close()


if __name__ == "__main__":
    run_test("reload", test_reload_during_slow_start, sys.argv[1:])
