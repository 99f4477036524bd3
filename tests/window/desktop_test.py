#!/usr/bin/python3
"""The launcher on a desktop: one instance a session (and each start its own without a session
bus), on a Wayland compositor, and the desktop entry's desks.

    desktop_test.py one-instance       LAUNCHER
    desktop_test.py no-session-bus     LAUNCHER
    desktop_test.py bus-goes-away      LAUNCHER FAKE_GATEWAY
    desktop_test.py wayland            LAUNCHER FAKE_GATEWAY DESKTOP_ENTRY
    desktop_test.py desk-to-running    LAUNCHER FAKE_GATEWAY
    desktop_test.py desk-gateway-down  TEST_LAUNCHER
    desktop_test.py desk-first-start   LAUNCHER TEST_LAUNCHER FAKE_GATEWAY
    desktop_test.py screenshot-wayland LAUNCHER FAKE_GATEWAY OUT.png  (not a test: the README's)
"""
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import (GATEWAY, Lines, Session, StartupMessages, check,  # noqa: E402
                     close_window, comes_forward, desktop_entry, expect_exit, find_window,
                     gateway_port_free,
                     kova_windows, main, start_bus, start_openbox, start_weston, wait_for,
                     web_processes)

DESKS = [("terminal", GATEWAY + "/trade/"), ("control", GATEWAY + "/control/")]


def one_instance(launcher):
    """A second start in the same session brings the first window forward and ends at once;
    --automation runs an instance of its own."""
    with Session() as session:
        start_bus(session)
        start_openbox(session)
        first = session.start([launcher])
        window = find_window(session)
        wait_for("the first launcher's web process", lambda: web_processes(first.pid), 40)
        session.x("xdotool", "windowminimize", "--sync", window)
        check(not kova_windows(session), "the window did not go away when minimised")

        startup = StartupMessages(session.display)
        startup_id = f"kova-second_TIME{int(time.time()) & 0x7fffffff}"
        started = time.monotonic()
        second = session.start([launcher], extra_env={"DESKTOP_STARTUP_ID": startup_id})
        web = []
        while second.poll() is None and time.monotonic() - started < 20:
            web += web_processes(second.pid)
            time.sleep(0.05)
        expect_exit(second, 0, 1)
        print(f"the second start ended in {time.monotonic() - started:.2f} s")
        check(not web, f"the second start ran web processes {web}")
        check(second.stdout.read() == "", "the second start wrote to standard output")

        wait_for("the first window to come forward", lambda: comes_forward(session, window), 10)
        # The desktop's launch feedback ends: the first launcher answered for the second start.
        try:
            wait_for("the startup notification to be completed",
                     lambda: any(m.startswith("remove:") and startup_id in m
                                 for m in startup.messages), 10)
        finally:
            startup.close()
        check(first.poll() is None, "the first launcher ended")

        automated = session.start([launcher, "--automation"])
        wait_for("a second window, for --automation", lambda: len(kova_windows(session)) == 2, 45)
        check(automated.poll() is None, "the --automation launcher ended")


def no_session_bus(launcher):
    """No session bus in the environment (a container, some remote sessions): each start runs its
    own window, as before there was one instance, and none starts a bus of its own."""
    with Session() as session:
        check("DBUS_SESSION_BUS_ADDRESS" not in session.env() and
              not os.path.exists(os.path.join(session.runtime, "bus")), "there is a session bus")
        first = session.start([launcher])
        find_window(session)
        second = session.start([launcher])
        wait_for("two windows", lambda: len(kova_windows(session)) == 2, 45)
        for app in (first, second):
            check(app.poll() is None, "a launcher ended")


def bus_goes_away(launcher, fake_gateway):
    """The session's bus daemon ends while the window runs (GLib would end the launcher 0.1 s
    later with SIGTERM): the launcher keeps running, its page's polls still reach the gateway,
    and closing the window still ends it with status 0."""
    with Session() as session:
        gateway_port_free()
        session.start_gateway(fake_gateway)
        start_bus(session)
        bus = session.processes[-1]
        app = session.start([launcher])
        window = find_window(session)
        wait_for("the page to poll the gateway", session.health_probes, 40)
        bus.kill()
        bus.wait()
        probes = session.health_probes()
        # Two polls at least, 2.5 s apart: far past the 0.1 s the launcher would have lived.
        wait_for("the page's polls after the bus went", lambda: session.health_probes() >= probes + 2,
                 15)
        check(app.poll() is None, f"the launcher ended with {app.poll()}")
        close_window(session.display, window)
        expect_exit(app, 0, 10)


def wayland(launcher, fake_gateway, entry_path):
    """On a Wayland compositor the page works, and the app id is the desktop entry's id."""
    with Session(display=False) as session:
        gateway_port_free()
        session.start_gateway(fake_gateway)
        start_weston(session, "kova-wayland")
        # The protocol log is large: it goes to the standard error file, not a pipe.
        app = session.start([launcher], stdout=subprocess.DEVNULL, extra_env={
            "WAYLAND_DISPLAY": "kova-wayland", "WAYLAND_DEBUG": "client"})
        wait_for("the page to poll the gateway", session.health_probes, 60)
        ids = set(re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', app.errors()))
        entry_id, _ = desktop_entry(entry_path)
        check(ids == {entry_id}, f"app ids {ids}, desktop entry {entry_id}")
        check(app.poll() is None, "the launcher ended")
        print(f"app id {ids.pop()} on Wayland")


def screenshot_wayland(launcher, fake_gateway, out):
    with Session(display=False) as session:
        session.start_gateway(fake_gateway)
        # --debug lets weston-screenshooter ask for the picture.
        start_weston(session, "kova-wayland", "--debug")
        session.extra_env["WAYLAND_DISPLAY"] = "kova-wayland"
        session.start([launcher])
        time.sleep(8)  # the first status poll, and the faces swapped in
        subprocess.run(["weston-screenshooter"], env=session.env(), cwd=session.dir, check=True,
                       timeout=20)
        taken = [f for f in os.listdir(session.dir) if f.startswith("wayland-screenshot")]
        check(len(taken) == 1, f"weston-screenshooter wrote {taken}")
        shutil.copyfile(session.path(taken[0]), out)


def desk_session(session):
    gateway_port_free()
    start_bus(session)
    start_openbox(session)


def start_desk_action(session, program, desk):
    """A start as the desktop entry's action runs it, handed to the launcher already running:
    it must end at once, with status 0."""
    expect_exit(session.start([program, f"--desk={desk}"]), 0, 20)


def desk_to_running(launcher, fake_gateway):
    """A desk asked for while a launcher runs: that launcher opens it, with no second window and
    without bringing its own forward."""
    with Session() as session:
        desk_session(session)
        session.start_gateway(fake_gateway)
        app = session.start([launcher])
        window = find_window(session)
        wait_for("the launcher's web process", lambda: web_processes(app.pid), 40)
        session.x("xdotool", "windowminimize", "--sync", window)
        for desk, address in DESKS:
            start_desk_action(session, launcher, desk)
            wait_for(f"{address} to be opened", lambda: session.opened()[-1:] == [address], 20)
        # A window brought forward, or a desk opened twice, would have shown by now.
        time.sleep(2)
        check(session.opened() == [address for _, address in DESKS],
              f"handed to the browser: {session.opened()}")
        check(not kova_windows(session), "a window came forward for a desk that opened")
        check(app.poll() is None, "the launcher ended")
        print(f"desks opened by the running launcher: {session.opened()}")


def desk_gateway_down(test_launcher):
    """A desk asked for while the gateway is down: the running launcher's window comes forward
    and its page is told the sentence a desk button would get."""
    with Session() as session:
        desk_session(session)
        app = session.start([test_launcher, "--scenario=notice"])
        lines = Lines(app)
        check(lines.report(60) == {"listening": 0}, "the page did not load")
        window = find_window(session)
        session.x("xdotool", "windowminimize", "--sync", window)
        start_desk_action(session, test_launcher, "terminal")
        report = lines.report(20)
        check(report == {"notice": "Start Kova first"}, f"the page was told {report}")
        wait_for("the window to come forward", lambda: comes_forward(session, window), 10)
        check(session.opened() == [], f"handed to the browser: {session.opened()}")
        print(f"the page was told {report['notice']!r}, its window came forward")


def desk_first_start(launcher, test_launcher, fake_gateway):
    """A desk asked for with no launcher running: one starts, opens the desk and stays; with the
    gateway down its page is told why, once it has loaded."""
    with Session() as session:
        desk_session(session)
        app = session.start([test_launcher, "--scenario=notice", "--desk=terminal"])
        lines = Lines(app)
        # The refusal comes within milliseconds, long before the page has loaded: sent then, it
        # would be lost.
        check("listening" in lines.report(60), "the page did not load")
        report = lines.report(10)
        check(report == {"notice": "Start Kova first"}, f"the page was told {report}")
        find_window(session)
        app.kill()
        wait_for("its window to go", lambda: not kova_windows(session), 10)

        session.start_gateway(fake_gateway)
        app = session.start([launcher, "--desk=control"])
        wait_for("the control desk to be opened",
                 lambda: session.opened() == [GATEWAY + "/control/"], 60)
        find_window(session)
        # A launcher that ended after opening the desk would have ended by now.
        time.sleep(2)
        check(app.poll() is None, "the launcher did not stay")
        print(f"a first start opened {session.opened()} and stays")


SCENARIOS = {"one-instance": one_instance, "no-session-bus": no_session_bus,
             "bus-goes-away": bus_goes_away, "wayland": wayland,
             "desk-to-running": desk_to_running, "desk-gateway-down": desk_gateway_down,
             "desk-first-start": desk_first_start, "screenshot-wayland": screenshot_wayland}

if __name__ == "__main__":
    main(SCENARIOS)
