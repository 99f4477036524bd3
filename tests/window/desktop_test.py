#!/usr/bin/python3
"""The launcher on a desktop: one instance a session (and each start its own without a session
bus), on a Wayland compositor, and the desktop entry's desks.

    desktop_test.py one-instance       LAUNCHER
    desktop_test.py no-session-bus     LAUNCHER
    desktop_test.py bus-goes-away      LAUNCHER FAKE_GATEWAY
    desktop_test.py wayland            LAUNCHER FAKE_GATEWAY DESKTOP_ENTRY
    desktop_test.py desk-to-running    LAUNCHER FAKE_GATEWAY
    desktop_test.py desk-gateway-down  TEST_LAUNCHER
    desktop_test.py desk-as-window-closes TEST_LAUNCHER
    desktop_test.py desks-in-front-x11     LAUNCHER FAKE_GATEWAY
    desktop_test.py desks-in-front-wayland LAUNCHER FAKE_GATEWAY
    desktop_test.py desk-first-start   LAUNCHER TEST_LAUNCHER FAKE_GATEWAY
    desktop_test.py update-to-running  TEST_LAUNCHER FAKE_GATEWAY
    desktop_test.py screenshot-wayland LAUNCHER FAKE_GATEWAY OUT.png  (not a test: the README's)
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import (GATEWAY, GATEWAY_PORT, Lines, Session, StartupMessages,  # noqa: E402
                     activations, check, close_window, comes_forward, desktop_entry, expect_exit,
                     find_window, gateway_port_free, kova_windows, main, port_open, read,
                     running, start_bus, start_openbox, start_sway, start_weston, wait_for,
                     web_processes)

DESKS = [("terminal", GATEWAY + "/trade/"), ("control", GATEWAY + "/control/")]
PORTAL = "org.freedesktop.portal.Desktop"


def one_instance(launcher):
    """A second start in the same session brings the first window forward and ends at once,
    having loaded nothing of a window; --automation runs an instance of its own. No start has
    the bus start the desktop portal, and none waits for it (WebKit's web process may ask)."""
    with Session() as session:
        start_bus(session, [(PORTAL, "/bin/true")])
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
        asked = {first.pid, second.pid, automated.pid}.intersection(activations(session, PORTAL))
        check(not asked, f"launchers {sorted(asked)} had the bus start the desktop portal")

        # A first launcher that never answers (stopped, or stuck) is given up after about 3 s,
        # not after D-Bus's 25 s: the start opens a window of its own.
        os.kill(first.pid, signal.SIGSTOP)
        try:
            started = time.monotonic()
            third = session.start([launcher])
            # Held at its hand-over meanwhile, it has loaded nothing of a window.
            mapped = wait_for("the start to wait on the stopped launcher",
                              lambda: maps_at_hand_over(third.pid), 10)
            check(not window_libraries(mapped),
                  f"a start at its hand-over maps {window_libraries(mapped)}")
            wait_for("a window of its own", lambda: len(kova_windows(session)) == 3, 20)
            waited = time.monotonic() - started
            check(third.poll() is None, "the start that gave up ended")
            print(f"with the first launcher stopped, a window of its own after {waited:.1f} s")
        finally:
            os.kill(first.pid, signal.SIGCONT)


def maps_at_hand_over(pid):
    """The memory map of a start while it talks to the session bus (GDBus's worker thread runs),
    read in the same moment; "" before then."""
    try:
        threads = [read(f"/proc/{pid}/task/{task}/comm").strip()
                   for task in os.listdir(f"/proc/{pid}/task")]
        return read(f"/proc/{pid}/maps") if "gdbus" in threads else ""
    except OSError:
        return ""


def window_libraries(maps):
    """The libraries of a window (GTK, WebKit, its JavaScript engine, libcurl) in a memory map."""
    return sorted(set(re.findall(r"/(lib(?:gtk-3|webkit2gtk|javascriptcoregtk|curl)[^/\s]*)$",
                                 maps, re.MULTILINE)))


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


def register_browser(session):
    """The real xdg-open, in place of the session's stand-in, with a stand-in browser as the
    default handler for http, registered through a desktop entry as a desktop's browser is. The
    browser notes the address and the tokens it was handed; answers the file it notes them in."""
    os.remove(os.path.join(session.tools, "xdg-open"))
    noted = session.path("browser")
    browser = session.tool("stand-in-browser", (
        f'{{ echo "address=$1"; env | grep -E "^(DESKTOP_STARTUP_ID|XDG_ACTIVATION_TOKEN)="; }}'
        f' > "{noted}.part" && mv "{noted}.part" "{noted}"\n'))
    applications = os.path.join(session.home, ".local", "share", "applications")
    os.makedirs(applications)
    with open(os.path.join(applications, "stand-in-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Stand-in Browser\n"
                f"Exec={browser} %u\nMimeType=x-scheme-handler/http;\nStartupNotify=true\n")
    os.makedirs(os.path.join(session.home, ".config"))
    with open(os.path.join(session.home, ".config", "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/http=stand-in-browser.desktop\n")
    return noted


def handed_to_browser(noted):
    """What the stand-in browser was handed, once it has run: {"address": ..., token names...}."""
    return dict(line.split("=", 1) for line in read(noted).splitlines())


def press_trading_terminal(send_keys):
    """Tab to the trading desk's button (the primary button comes first) and press it."""
    send_keys("Tab", "Tab", "Return")


def desks_in_front_x11(launcher, fake_gateway):
    """Under openbox, a desk button's press hands the browser a startup-notification id with the
    time of the press, as XDG_ACTIVATION_TOKEN too, so that the browser may come forward."""
    with Session() as session:
        gateway_port_free()
        start_openbox(session)
        session.start_gateway(fake_gateway)
        noted = register_browser(session)
        session.start([launcher])
        window = find_window(session)
        # The first status enables the desk buttons; by the second poll it is long shown.
        wait_for("a second status poll", lambda: session.health_probes() >= 2, 40)
        session.x("xdotool", "windowactivate", "--sync", window)
        press_trading_terminal(lambda *keys: session.x("xdotool", "key", "--delay", "200",
                                                        *keys))
        handed = wait_for("the browser to be started", lambda: handed_to_browser(noted), 20)
        check(handed.get("address") == GATEWAY + "/trade/", f"the browser was handed {handed}")
        startup_id = handed.get("DESKTOP_STARTUP_ID", "")
        check(re.search(r"_TIME[1-9]\d*$", startup_id),
              f"no startup id with the press's time: {handed}")
        check(handed.get("XDG_ACTIVATION_TOKEN") == startup_id, f"the tokens differ: {handed}")
        print(f"the browser was handed the startup id {startup_id}")


def desks_in_front_wayland(launcher, fake_gateway):
    """On sway, a desk button's press hands the browser an xdg-activation token from the
    compositor, as DESKTOP_STARTUP_ID too; a desk from the dock, the token its start came with,
    which a Wayland desktop passes as XDG_ACTIVATION_TOKEN alone."""
    with Session(display=False) as session:
        gateway_port_free()
        start_bus(session)
        session.start_gateway(fake_gateway)
        noted = register_browser(session)
        wayland = start_sway(session)
        app = session.start([launcher], extra_env=wayland)
        # The first status enables the desk buttons; by the second poll it is long shown.
        wait_for("a second status poll", lambda: session.health_probes() >= 2, 60)

        # One virtual keyboard for all the keys, given time to reach the window before the first.
        def send_keys(*keys):
            argv = ["wtype", "-s", "1000"]
            for key in keys:
                argv += ["-k", key, "-s", "300"]
            subprocess.run(argv, env=dict(session.env(), **wayland), check=True, timeout=20)
        press_trading_terminal(send_keys)
        handed = wait_for("the browser to be started", lambda: handed_to_browser(noted), 20)
        check(handed.get("address") == GATEWAY + "/trade/", f"the browser was handed {handed}")
        token = handed.get("XDG_ACTIVATION_TOKEN", "")
        check(token and "_TIME" not in token, f"no xdg-activation token: {handed}")
        check(handed.get("DESKTOP_STARTUP_ID") == token, f"the tokens differ: {handed}")
        print(f"the browser was handed the xdg-activation token {token}")

        os.remove(noted)
        expect_exit(session.start([launcher, "--desk=control"], extra_env=dict(
            wayland, XDG_ACTIVATION_TOKEN="kova-dock-token")), 0, 20)
        handed = wait_for("the browser to be started", lambda: handed_to_browser(noted), 20)
        check(handed == {"address": GATEWAY + "/control/",
                         "XDG_ACTIVATION_TOKEN": "kova-dock-token",
                         "DESKTOP_STARTUP_ID": "kova-dock-token"},
              f"from the dock, the browser was handed {handed}")
        check(app.poll() is None, "the launcher ended")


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
        # As the dock starts the action: with a startup id, which the refusal's answer, coming
        # later, must still bring the window forward with.
        startup_id = f"kova-dock_TIME{int(time.time()) & 0x7fffffff}"
        expect_exit(session.start([test_launcher, "--desk=terminal"],
                                  extra_env={"DESKTOP_STARTUP_ID": startup_id}), 0, 20)
        report = lines.report(20)
        check(report == {"notice": "Start Kova first"}, f"the page was told {report}")
        wait_for("the window to come forward", lambda: comes_forward(session, window), 10)
        shown_with = session.x("xprop", "-id", window, "_NET_STARTUP_ID")
        check(f'"{startup_id}"' in shown_with, f"came forward with {shown_with.strip()!r}")
        check(session.opened() == [], f"handed to the browser: {session.opened()}")
        print(f"the page was told {report['notice']!r}, its window came forward with the "
              "request's startup id")


def desk_as_window_closes(test_launcher):
    """A refused desk whose answer reaches the window in the same main-loop pass as its closing,
    right after it: the answer finds no window and touches nothing of it (run against the ASan
    launcher, a use of the freed web view ends it with a report)."""
    with Session() as session:
        desk_session(session)
        app = session.start([test_launcher, "--scenario=notice", "--close-as-desk-refused"])
        lines = Lines(app)
        check(lines.report(60) == {"listening": 0}, "the page did not load")
        start_desk_action(session, test_launcher, "terminal")
        lines.expect("closed", 20)
        expect_exit(app, 0, 10)
        errors = app.errors()
        check("CRITICAL" not in errors and "Sanitizer" not in errors,
              f"the answer reached into the closed window: {errors}")
        print("the refusal after the close touched nothing")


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


def update_to_running(test_launcher, fake_gateway):
    """Update Kova from the dock while the launcher runs our gateway: the running launcher stops
    it, has uv upgrade kova, starts it again and tells its page each step and the sentence; its
    window comes forward with the request's startup id. Prints how long the gateway was down."""
    with Session() as session:
        desk_session(session)
        starts, version, uv_log = (session.path(name) for name in ("starts", "version", "uv.log"))
        with open(version, "w") as f:
            f.write("0.3.1\n")
        session.install_tools(f'echo $$ >> "{starts}"\n'
                              f"exec '{fake_gateway}' --log-file '{session.gateway_log}' "
                              "kova gateway run\n")
        session.tool("uv", f"""printf '[%s]' "$@" >> '{uv_log}'; echo >> '{uv_log}'
case "$2" in
  list) echo "kova v$(cat '{version}')"; echo '- kova' ;;
  upgrade) echo 0.4.0 > '{version}' ;;
esac
""", os.path.join(session.home, ".local", "bin"))
        app = session.start([test_launcher, "--scenario=update"])
        try:
            update_the_running_gateway(session, test_launcher, app, starts, uv_log)
        finally:
            # The gateways the launcher started lead groups of their own and outlive it.
            session.groups += [int(pid) for pid in read(starts).split()]


def update_the_running_gateway(session, test_launcher, app, starts, uv_log):
    lines = Lines(app)
    report = lines.report(60)
    check(report == {"started": "Online — desk is ready"}, f"the page's start: {report}")
    first = read(starts).split()
    window = find_window(session)
    session.x("xdotool", "windowminimize", "--sync", window)

    # The gateway's port, watched from the request until the update has answered.
    down, watching = [], [True]

    def watch():
        closed_at = None
        while watching[0]:
            if not port_open(GATEWAY_PORT):
                closed_at = closed_at or time.monotonic()
            elif closed_at:
                down.append(time.monotonic() - closed_at)
                closed_at = None
            time.sleep(0.005)
    watcher = threading.Thread(target=watch)
    watcher.start()
    startup_id = f"kova-dock_TIME{int(time.time()) & 0x7fffffff}"
    try:
        expect_exit(session.start([test_launcher, "--update"],
                                  extra_env={"DESKTOP_STARTUP_ID": startup_id}), 0, 20)
        told = [lines.report(60)["action"] for _ in range(5)]
    finally:
        watching[0] = False
        watcher.join()
    sentence = "Kova was updated from 0.3.1 to 0.4.0."
    check(told[:4] == [{"progress": text} for text in
                       ("Updating Kova…", "Stopping…", "Updating Kova…", "Starting desk…")],
          f"the page was told {told}")
    check(told[4] == {"sentence": sentence, "status": {
        "online": True, "managed": True, "kovaInstalled": True, "uvInstalled": True,
        "message": sentence}}, f"the update ended with {told[4]}")
    check(read(uv_log) == "[tool][list]\n[tool][upgrade][kova]\n[tool][list]\n",
          f"uv was run as {read(uv_log)!r}")
    again = read(starts).split()
    check(len(first) == 1 and len(again) == 2 and again[0] == first[0],
          f"gateways started: {again}")
    check(not running(int(first[0])), "the first gateway still runs")
    check(port_open(GATEWAY_PORT), "the gateway is not serving")
    wait_for("the window to come forward", lambda: comes_forward(session, window), 10)
    shown_with = session.x("xprop", "-id", window, "_NET_STARTUP_ID")
    check(f'"{startup_id}"' in shown_with, f"came forward with {shown_with.strip()!r}")
    check(app.poll() is None, "the launcher ended")
    check(len(down) == 1, f"the gateway went down {len(down)} times")
    print(f"the gateway was down for {down[0] * 1000:.0f} ms during the update")


SCENARIOS = {"one-instance": one_instance, "no-session-bus": no_session_bus,
             "bus-goes-away": bus_goes_away, "wayland": wayland,
             "desk-to-running": desk_to_running, "desk-gateway-down": desk_gateway_down,
             "desk-as-window-closes": desk_as_window_closes,
             "desks-in-front-x11": desks_in_front_x11,
             "desks-in-front-wayland": desks_in_front_wayland,
             "desk-first-start": desk_first_start, "update-to-running": update_to_running,
             "screenshot-wayland": screenshot_wayland}

if __name__ == "__main__":
    main(SCENARIOS)
