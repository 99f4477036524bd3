#!/usr/bin/python3
"""The launcher on real desktops: under a window manager, with a session bus, on a Wayland
compositor, and as a screen reader sees it.

    desktop_test.py openbox        LAUNCHER FAKE_GATEWAY DESKTOP_ENTRY
    desktop_test.py one-instance   LAUNCHER
    desktop_test.py no-session-bus LAUNCHER
    desktop_test.py keys           TEST_LAUNCHER
    desktop_test.py permissions    TEST_LAUNCHER
    desktop_test.py wayland        LAUNCHER FAKE_GATEWAY DESKTOP_ENTRY
    desktop_test.py screen-reader  LAUNCHER
    desktop_test.py right-click    LAUNCHER TEST_LAUNCHER
    desktop_test.py desk-to-running   LAUNCHER FAKE_GATEWAY
    desktop_test.py desk-gateway-down TEST_LAUNCHER
    desktop_test.py desk-first-start  LAUNCHER TEST_LAUNCHER FAKE_GATEWAY
    desktop_test.py screenshot-wayland LAUNCHER FAKE_GATEWAY OUT.png  (not a test: the README's)

Run it with /usr/bin/python3: python3-pyatspi is Debian's module for that interpreter. Each test
has its own Xvfb (or weston), its own session bus where it needs one, and the fixtures of
window_test.py: a temporary HOME and a PATH without kova or uv.
"""
import ctypes
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import (HEIGHT, SCREEN, WIDTH, ClientMessage, Failure, Lines,  # noqa: E402
                         Session, _port_open, _web_processes, check, expect_exit, find_window,
                         main, window_geometry, wait_for)

APP_ID = "dev.zedivuv.kova"
# No service is activated on the test's bus: what a test needs there, it starts itself.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_bus(session):
    """A private session bus for this session's programs; its address is in their environment."""
    config = os.path.join(session.dir, "bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG.format(dir=session.dir))
    bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork",
                            "--print-address"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    session.processes.append(bus)
    address = bus.stdout.readline().strip()
    check(address.startswith("unix:"), f"dbus-daemon gave no address: {address!r}")
    session.extra_env["DBUS_SESSION_BUS_ADDRESS"] = address
    return address


def start_openbox(session):
    session.start(["openbox", "--sm-disable"])
    wait_for("openbox to manage the screen",
             lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in session.x("xprop", "-root",
                                                                    "_NET_SUPPORTING_WM_CHECK"),
             15)


def visible_kova_windows(session):
    return session.x("xdotool", "search", "--onlyvisible", "--name", "^Kova$").split()


def active_window(session):
    match = re.search(r"window id # (0x[0-9a-f]+)",
                      session.x("xprop", "-root", "_NET_ACTIVE_WINDOW"))
    return int(match.group(1), 16) if match else None


def press(session, window, key):
    """A key typed as the user would: the window activated, then the key through XTEST."""
    session.x("xdotool", "windowactivate", "--sync", window)
    session.x("xdotool", "key", key)


def desktop_entry(path):
    """The desktop entry's id (its file name) and its [Desktop Entry] keys."""
    keys = {}
    for line in open(path).read().split("\n[")[0].splitlines():
        if "=" in line:
            name, value = line.split("=", 1)
            keys[name] = value
    return os.path.basename(path)[:-len(".desktop")], keys


class StartupMessages:
    """The startup-notification messages sent on an X display (_NET_STARTUP_INFO), as a desktop's
    launch feedback reads them."""

    def __init__(self, display):
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x11 = x11
        self.dpy = x11.XOpenDisplay(display.encode())
        check(self.dpy, f"cannot open {display}")
        self.begin = x11.XInternAtom(self.dpy, b"_NET_STARTUP_INFO_BEGIN", 0)
        self.more = x11.XInternAtom(self.dpy, b"_NET_STARTUP_INFO", 0)
        x11.XSelectInput(self.dpy, x11.XDefaultRootWindow(self.dpy), 1 << 22)  # PropertyChange
        self.messages = []
        self.stopped = False
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def close(self):
        """Before the display goes: Xlib would end this whole process when it lost it."""
        self.stopped = True
        self.reader.join()
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay(self.dpy)

    def read(self):
        event = ClientMessage()
        partial = b""
        while not self.stopped:
            if not self.x11.XPending(self.dpy):
                time.sleep(0.02)
                continue
            self.x11.XNextEvent(self.dpy, ctypes.byref(event))
            if event.type != 33 or event.message_type not in (self.begin, self.more):
                continue
            chunk = ctypes.string_at(ctypes.addressof(event) + ClientMessage.data.offset, 20)
            if event.message_type == self.begin:
                partial = b""
            partial += chunk
            if b"\0" in partial:
                self.messages.append(partial.split(b"\0")[0].decode())
                partial = b""


# --- the tests ---------------------------------------------------------------------------------

def test_openbox(launcher, fake_gateway, entry_path):
    """Under a window manager: the window as the desktop sees it, and the keys that end it."""
    session = Session()
    try:
        check(not _port_open(18792), "127.0.0.1:18792 is held by another program")
        start_openbox(session)
        log = session.start_gateway(fake_gateway)
        gateway = session.processes[-1]
        entry_id, entry = desktop_entry(entry_path)

        for key in ("ctrl+q", "ctrl+w"):
            app = session.start([launcher])
            window = find_window(session)
            x, y, width, height = window_geometry(session, window)
            check((width, height) == (WIDTH, HEIGHT), f"window is {width} x {height}")
            # The decorations are openbox's; the window inside them is centred up to their size.
            left, right, top, bottom = (int(n) for n in re.findall(
                r"\d+", session.x("xprop", "-id", window, "_NET_FRAME_EXTENTS").split("=")[1]))
            check(abs(x - left - (SCREEN[0] - WIDTH) // 2) <= left + right and
                  abs(y - top - (SCREEN[1] - HEIGHT) // 2) <= top + bottom,
                  f"window at {x},{y} (frame {left},{right},{top},{bottom}) is not centred")
            hints = session.x("xprop", "-id", window, "WM_NORMAL_HINTS")
            check(f"minimum size: {WIDTH} by {HEIGHT}" in hints and
                  f"maximum size: {WIDTH} by {HEIGHT}" in hints, f"resizable: {hints}")
            title = session.x("xprop", "-id", window, "_NET_WM_NAME")
            check(title.strip().endswith('= "Kova"'), f"title {title!r}")
            check("Icon (32 x 32)" in session.x("xprop", "-id", window, "_NET_WM_ICON"),
                  "no 32 x 32 window icon")
            wm_class = session.x("xprop", "-id", window, "WM_CLASS").strip()
            check(wm_class == f'WM_CLASS(STRING) = "{APP_ID}", "{APP_ID}"',
                  f"class {wm_class!r}")
            check(entry_id == APP_ID and entry.get("StartupWMClass") == APP_ID,
                  f"desktop entry {entry_id} names the class {entry.get('StartupWMClass')!r}")

            wait_for("the page to poll the gateway",
                     lambda: os.path.exists(log) and "GET /health" in open(log).read(), 40)
            press(session, window, key)
            expect_exit(app, 0, 10)
            check(gateway.poll() is None and _port_open(18792), f"{key} ended the gateway")
            print(f"{key}: status 0, the gateway runs on")
    finally:
        session.close()


def test_one_instance(launcher):
    """A second start in the same session brings the first window forward and ends at once;
    --automation runs an instance of its own."""
    session = Session()
    try:
        start_bus(session)
        start_openbox(session)
        first = session.start([launcher])
        window = find_window(session)
        wait_for("the first launcher's web process", lambda: _web_processes(first.pid), 40)
        session.x("xdotool", "windowminimize", "--sync", window)
        check(not visible_kova_windows(session), "the window did not go away when minimised")

        startup = StartupMessages(session.display)
        startup_id = f"kova-second_TIME{int(time.time()) & 0x7fffffff}"
        started = time.monotonic()
        second = session.start([launcher], extra_env={"DESKTOP_STARTUP_ID": startup_id})
        web = []
        while second.poll() is None and time.monotonic() - started < 20:
            web += _web_processes(second.pid)
            time.sleep(0.05)
        expect_exit(second, 0, 1)
        took = time.monotonic() - started
        print(f"the second start ended in {took:.2f} s")
        check(not web, f"the second start ran web processes {web}")
        check(second.stdout.read() == "", "the second start wrote to standard output")

        wait_for("the first window to come forward",
                 lambda: visible_kova_windows(session) == [window] and
                 active_window(session) == int(window), 10)
        # The desktop's launch feedback ends: the first launcher answered for the second start.
        try:
            wait_for("the startup notification to be completed",
                     lambda: any(m.startswith("remove:") and startup_id in m
                                 for m in startup.messages), 10)
        finally:
            startup.close()
        check(first.poll() is None, "the first launcher ended")

        automated = session.start([launcher, "--automation"])
        wait_for("a second window, for --automation",
                 lambda: len(visible_kova_windows(session)) == 2, 45)
        check(automated.poll() is None, "the --automation launcher ended")
    finally:
        session.close()


def test_no_session_bus(launcher):
    """No session bus in the environment (a container, some remote sessions): each start runs its
    own window, as before there was one instance, and none starts a bus of its own."""
    session = Session()
    try:
        env = session.env()
        check("DBUS_SESSION_BUS_ADDRESS" not in env and
              not os.path.exists(os.path.join(session.runtime, "bus")), "there is a session bus")
        first = session.start([launcher])
        find_window(session)
        second = session.start([launcher])
        wait_for("two windows", lambda: len(visible_kova_windows(session)) == 2, 45)
        for app in (first, second):
            check(app.poll() is None, "a launcher ended")
    finally:
        session.close()


def test_keys(test_launcher):
    """No key a browser binds reloads the page or moves in its history; the page's own keys
    (Tab, Space, Enter) still reach it."""
    session = Session()
    try:
        start_openbox(session)
        app = session.start([test_launcher, "--scenario=keys"])
        lines = Lines(app.stdout)
        check(json.loads(lines.expect("report ", 60)).get("loaded"), "the page did not load")
        window = find_window(session)
        session.x("xdotool", "windowactivate", "--sync", window)
        browser_keys = ["F5", "ctrl+r", "ctrl+shift+r", "shift+F5", "ctrl+F5", "alt+Left",
                        "alt+Right", "alt+Home", "BackSpace", "shift+BackSpace", "XF86Back",
                        "XF86Forward", "XF86Reload", "XF86Refresh"]
        session.x("xdotool", "key", "--delay", "150", *browser_keys)
        x, y, _, _ = window_geometry(session, window)
        # A mouse's side buttons, which browsers take for Back and Forward; in the top corner,
        # ahead of the button, so that Tab still reaches it next.
        session.x("xdotool", "mousemove", str(x + 3), str(y + 3), "click", "8", "click", "9")
        report = next_report(lines, 3)
        check(report is None, f"a browser key reached the page's history or reloaded it: {report}")
        # Tab to the page's button and press it with Space: the press goes back in the page's
        # history, which the page reports, so a move the keys had made would have been seen.
        session.x("xdotool", "key", "--delay", "300", "Tab", "space")
        check(json.loads(lines.expect("report ", 10)) == {"pressed": "key"}, "Space did not press")
        check(json.loads(lines.expect("report ", 10)) == {"moved": ""}, "the move was not seen")
        session.x("xdotool", "key", "Return")
        check(json.loads(lines.expect("report ", 10)) == {"pressed": "key"}, "Enter did not press")
        print(f"{len(browser_keys)} keys and two mouse buttons moved nothing")
    finally:
        session.close()


def next_report(lines, timeout):
    try:
        return lines.expect("report ", timeout)
    except Failure:
        return None


def test_permissions(test_launcher):
    """Whatever the page asks the desktop for is refused, and the window keeps its size."""
    session = Session()
    try:
        start_openbox(session)
        app = session.start([test_launcher, "--scenario=permissions"])
        lines = Lines(app.stdout)
        asked = json.loads(lines.expect("report ", 60))["permissions"]
        window = find_window(session)
        x, y, width, height = window_geometry(session, window)
        # Pointer lock and full screen need a user gesture.
        session.x("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
        gesture = json.loads(lines.expect("report ", 20))["gesture"]
        print("asked:", json.dumps(asked), json.dumps(gesture))
        problems = []

        def expect(name, got, wanted):
            if got not in wanted:
                problems.append(f"{name}: got {got!r}, wanted one of {wanted!r}")

        expect("geolocation", asked["geolocation"], ["denied"])
        expect("notifications", asked["notifications"], ["denied"])
        # Refused before any device is looked for, or, with none here, for want of one.
        expect("camera and microphone", asked["camera_and_microphone"],
               ["NotAllowedError", "OverconstrainedError", "NotFoundError"])
        # WebKit shows a refusal as "prompt" until the page has been refused once (so that a page
        # cannot tell a refusal from a question not yet asked); it never shows "granted".
        for when in ("states_before", "states_after"):
            for name, state in asked[when].items():
                expect(f"{name} state {when}", state, ["denied", "prompt"])
        expect("geolocation state after its refusal", asked["states_after"]["geolocation"],
               ["denied"])
        expect("full screen offered", asked["fullscreen_enabled"], [False, "no api"])
        expect("pointer lock", gesture["pointer_lock"], ["refused"])
        expect("full screen", gesture["fullscreen"], ["no api"] +
               [f"refused ({name})" for name in ("TypeError", "NotAllowedError")])
        expect("still held", gesture["held"], [{"pointer_lock": False, "fullscreen": False}])
        time.sleep(1)
        expect("window size", window_geometry(session, window)[2:], [(WIDTH, HEIGHT)])
        state = session.x("xprop", "-id", window, "_NET_WM_STATE")
        expect("full screen state", "FULLSCREEN" in state, [False])
        check(not problems, "\n".join(problems))
    finally:
        session.close()


GATEWAY = "http://127.0.0.1:18792"
DESKS = [("terminal", GATEWAY + "/trade/"), ("control", GATEWAY + "/control/")]


def opened(session):
    """The addresses handed to the stand-in default handler (the session's xdg-open)."""
    return open(session.opened_log).read().split() if os.path.exists(session.opened_log) else []


def start_desk_action(session, program, desk):
    """A start as the desktop entry's action runs it, handed to the launcher already running:
    it must end at once, with status 0."""
    action = session.start([program, f"--desk={desk}"])
    expect_exit(action, 0, 20)


def test_desk_to_running_launcher(launcher, fake_gateway):
    """A desk asked for while a launcher runs: that launcher opens it, with no second window and
    without bringing its own forward."""
    session = Session()
    try:
        check(not _port_open(18792), "127.0.0.1:18792 is held by another program")
        start_bus(session)
        start_openbox(session)
        session.start_gateway(fake_gateway)
        app = session.start([launcher])
        window = find_window(session)
        wait_for("the launcher's web process", lambda: _web_processes(app.pid), 40)
        session.x("xdotool", "windowminimize", "--sync", window)
        for desk, address in DESKS:
            start_desk_action(session, launcher, desk)
            wait_for(f"{address} to be opened", lambda: opened(session)[-1:] == [address], 20)
        time.sleep(1)
        check(opened(session) == [address for _, address in DESKS],
              f"handed to the browser: {opened(session)}")
        check(not visible_kova_windows(session), "a window came forward for a desk that opened")
        check(app.poll() is None, "the launcher ended")
        print(f"desks opened by the running launcher: {opened(session)}")
    finally:
        session.close()


def test_desk_gateway_down(test_launcher):
    """A desk asked for while the gateway is down: the running launcher's window comes forward
    and its page is told the sentence a desk button would get."""
    session = Session()
    try:
        check(not _port_open(18792), "127.0.0.1:18792 is held by another program")
        start_bus(session)
        start_openbox(session)
        app = session.start([test_launcher, "--scenario=notice"])
        lines = Lines(app.stdout)
        check(json.loads(lines.expect("report ", 60)) == {"listening": 0}, "the page did not load")
        window = find_window(session)
        session.x("xdotool", "windowminimize", "--sync", window)
        start_desk_action(session, test_launcher, "terminal")
        report = json.loads(lines.expect("report ", 20))
        check(report == {"notice": "Start Kova first"}, f"the page was told {report}")
        wait_for("the window to come forward",
                 lambda: visible_kova_windows(session) == [window] and
                 active_window(session) == int(window), 10)
        check(opened(session) == [], f"handed to the browser: {opened(session)}")
        print(f"the page was told {report['notice']!r}, its window came forward")
    finally:
        session.close()


def test_desk_first_start(launcher, test_launcher, fake_gateway):
    """A desk asked for with no launcher running: one starts, opens the desk and stays; with the
    gateway down its page is told why, once it has loaded."""
    session = Session()
    try:
        check(not _port_open(18792), "127.0.0.1:18792 is held by another program")
        start_bus(session)
        start_openbox(session)
        app = session.start([test_launcher, "--scenario=notice", "--desk=terminal"])
        lines = Lines(app.stdout)
        # The refusal comes within milliseconds, long before the page has loaded: sent then, it
        # would be lost.
        check("listening" in json.loads(lines.expect("report ", 60)), "the page did not load")
        report = json.loads(lines.expect("report ", 10))
        check(report == {"notice": "Start Kova first"}, f"the page was told {report}")
        find_window(session)
        app.kill()
        wait_for("its window to go", lambda: not visible_kova_windows(session), 10)

        session.start_gateway(fake_gateway)
        app = session.start([launcher, "--desk=control"])
        wait_for("the control desk to be opened",
                 lambda: opened(session) == [GATEWAY + "/control/"], 60)
        find_window(session)
        time.sleep(1)
        check(app.poll() is None, "the launcher did not stay")
        print(f"a first start opened {opened(session)} and stays")
    finally:
        session.close()


def start_weston(session, socket_name, *extra):
    """weston drawing into memory, with its own XDG_RUNTIME_DIR; answers its log's path."""
    log = os.path.join(session.dir, "weston.log")
    session.processes.append(subprocess.Popen(
        ["weston", "--backend=headless-backend.so", "--use-pixman", f"--socket={socket_name}",
         "--idle-time=0", "--width=800", "--height=700", *extra],
        env=session.env(), stdout=open(log, "w"), stderr=subprocess.STDOUT))
    wait_for("weston's socket",
             lambda: os.path.exists(os.path.join(session.runtime, socket_name)), 20)
    return log


def test_wayland(launcher, fake_gateway, entry_path):
    """On a Wayland compositor the page works, and the app id is the desktop entry's id."""
    session = Session(display=False)
    try:
        check(not _port_open(18792), "127.0.0.1:18792 is held by another program")
        log = session.start_gateway(fake_gateway)
        start_weston(session, "kova-wayland")
        env = session.env()
        env.update({"WAYLAND_DISPLAY": "kova-wayland", "WAYLAND_DEBUG": "client"})
        # The protocol log is large: it goes to a file, not a pipe that could fill and stall.
        protocol = os.path.join(session.dir, "protocol.log")
        app = subprocess.Popen([launcher], env=env, stdout=subprocess.DEVNULL,
                               stderr=open(protocol, "w"))
        session.processes.append(app)
        wait_for("the page to poll the gateway",
                 lambda: os.path.exists(log) and "GET /health" in open(log).read(), 60)
        ids = set(re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', open(protocol).read()))
        entry_id, _ = desktop_entry(entry_path)
        check(ids == {entry_id}, f"app ids {ids}, desktop entry {entry_id}")
        check(app.poll() is None, "the launcher ended")
        print(f"app id {ids.pop()} on Wayland")
    finally:
        session.close()


def screenshot_wayland(launcher, fake_gateway, out):
    session = Session(display=False)
    try:
        session.start_gateway(fake_gateway)
        # --debug lets weston-screenshooter ask for the picture.
        start_weston(session, "kova-wayland", "--debug")
        env = session.env()
        env["WAYLAND_DISPLAY"] = "kova-wayland"
        session.start([launcher], extra_env={"WAYLAND_DISPLAY": "kova-wayland"})
        time.sleep(8)  # the first status poll, and the faces swapped in
        subprocess.run(["weston-screenshooter"], env=env, cwd=session.dir, check=True, timeout=20)
        taken = [f for f in os.listdir(session.dir) if f.startswith("wayland-screenshot")]
        check(len(taken) == 1, f"weston-screenshooter wrote {taken}")
        shutil.copyfile(os.path.join(session.dir, taken[0]), out)
    finally:
        session.close()


def accessible_env(session):
    """The session's environment with GTK's and WebKit's accessibility bridge on."""
    env = session.env()
    del env["NO_AT_BRIDGE"]
    return env


def start_accessible(session, program, *args):
    """The program with the accessibility bus of this session's bus, and pyatspi connected to it."""
    start_bus(session)
    session.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                  start_new_session=True)
    app = subprocess.Popen([program, *args], env=accessible_env(session),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session.processes.append(app)
    # pyatspi finds the accessibility bus through the session bus when it is first imported.
    os.environ.update({"DBUS_SESSION_BUS_ADDRESS": session.extra_env["DBUS_SESSION_BUS_ADDRESS"],
                       "DISPLAY": session.display})
    import pyatspi
    return app, pyatspi


def accessible_nodes(pyatspi, role=None, app_name=APP_ID):
    """The nodes of the application's accessible tree (of one role), in document order. Nodes of
    a program that has gone are skipped."""
    found = []

    def walk(node):
        try:
            if role is None or node.getRole() == role:
                found.append(node)
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:  # noqa: BLE001 (a defunct node raises GLib's errors)
            return
        for child in children:
            if child is not None:
                walk(child)

    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        if application is not None and application.name == app_name:
            walk(application)
    return found


def test_screen_reader(launcher):
    """What a screen reader finds: the three buttons by name, and the status line as a live
    region."""
    session = Session()
    try:
        app, pyatspi = start_accessible(session, launcher)
        find_window(session)

        def attributes(node):
            return dict(a.split(":", 1) for a in node.getAttributes() if ":" in a)

        # With no kova installed, the page's first answer names the primary button so.
        wanted = ["Install & Start", "Trading Terminal", "Control"]
        last = []

        def seen():
            last[:] = [n.name for n in accessible_nodes(pyatspi, pyatspi.ROLE_PUSH_BUTTON)]
            status = [n for n in accessible_nodes(pyatspi, pyatspi.ROLE_STATUS_BAR)
                      if attributes(n).get("id") == "status-text"]
            return status[0] if last == wanted and status else None

        try:
            status = wait_for("the page's buttons and status line", seen, 60)
        except Failure as failure:
            raise Failure(f"{failure}; buttons seen last: {last}")
        buttons = last
        found = attributes(status)
        check(found.get("live") == "polite" and found.get("atomic") == "true",
              f"the status line is no live region: {found}")
        # What is announced: the region's own text, the page's first answer.
        text = status.queryText().getText(0, -1)
        check(text == "Ready to install Kova", f"the status line reads {text!r}")
        print(f"buttons {buttons}; the status line: {status.getRoleName()} {text!r}, live "
              f"{found.get('live')}, atomic {found.get('atomic')}")
        check(app.poll() is None, "the launcher ended")
    finally:
        session.close()


def _menu_items(pyatspi):
    return [n.name for n in accessible_nodes(pyatspi, pyatspi.ROLE_MENU_ITEM)]


def test_right_click(launcher, test_launcher):
    """A right-click anywhere on the page opens no menu of browser actions; on selected text,
    Copy alone."""
    session = Session()
    try:
        app, pyatspi = start_accessible(session, launcher)
        window = find_window(session)
        x, y, width, height = window_geometry(session, window)
        time.sleep(3)  # the page drawn, so a click lands on it
        # The empty top, the logo, the status line and the primary button.
        for at in (0.1, 0.3, 0.47, 0.6):
            session.x("xdotool", "mousemove", str(x + width // 2), str(int(y + height * at)),
                      "click", "3")
            time.sleep(1.5)
            items = _menu_items(pyatspi)
            check(not items, f"a right-click at {at:.0%} of the height showed {items}")
        check(app.poll() is None, "the launcher ended")
        app.kill()

        # The control: text on the probe page, selected, does get its menu.
        probe = subprocess.Popen([test_launcher, "--scenario=quiet"], env=accessible_env(session),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        session.processes.append(probe)
        wait_for("the first window to go", lambda: not visible_kova_windows(session), 10)
        window = find_window(session)
        x, y, _, _ = window_geometry(session, window)
        time.sleep(3)
        session.x("xdotool", "mousemove", str(x + 40), str(y + 24), "click", "--repeat", "3", "1")
        session.x("xdotool", "click", "3")
        items = wait_for("the menu on selected text", lambda: _menu_items(pyatspi), 10)
        check(items == ["Copy"], f"the menu on selected text has {items}")
        print(f"no menu on the page; {items} on selected text")
    finally:
        session.close()


TESTS = {"openbox": test_openbox, "one-instance": test_one_instance,
         "no-session-bus": test_no_session_bus, "keys": test_keys,
         "permissions": test_permissions, "wayland": test_wayland,
         "screen-reader": test_screen_reader, "right-click": test_right_click,
         "desk-to-running": test_desk_to_running_launcher,
         "desk-gateway-down": test_desk_gateway_down, "desk-first-start": test_desk_first_start,
         "screenshot-wayland": screenshot_wayland}

if __name__ == "__main__":
    main(TESTS)
