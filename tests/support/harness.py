"""What the window and end-to-end tests share: a session (a temporary HOME, a folder of stand-in
tools, an Xvfb), X11 helpers, desktops (a private session bus, openbox, weston, AT-SPI), the
processes read from /proc, and a WebDriver client for a launcher started with --automation.

Nothing here touches the developer's own HOME or PATH: a session's programs see its temporary
HOME and a PATH of its tools folder before /usr/bin:/bin, so there is no kova and no uv.

Adding a scenario:
  1. Write `def name(args...)` in the file of its theme under tests/window/ (startup, window,
     bridge, page, desktop, browser); open a `with Session() as session:` and fail with check(),
     wait_for() or Problems. Poll for what must come; wait a fixed time only before a check that
     something does not happen, and make that wait longer than the same thing takes when it
     does happen.
  2. Add it to that file's SCENARIOS, under the name its command line uses.
  3. Add `kova_window_test(NAME file scenario ARGS...)` to tests/window_tests.cmake (NO_PORT for
     a scenario that never reaches 127.0.0.1:18792).
A file runs as `FILE.py SCENARIO ARGS...` and prints "ok SCENARIO", or "FAIL SCENARIO: why" with
status 1.
"""
import base64
import ctypes
import json
import os
import queue
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

SCREEN = (1280, 800)
WIDTH, HEIGHT = 420, 560
APP_ID = "dev.zedivuv.kova"
GATEWAY_PORT = 18792
GATEWAY = f"http://127.0.0.1:{GATEWAY_PORT}"
SUPPORT = os.path.dirname(os.path.abspath(__file__))


# --- failing and waiting -----------------------------------------------------------------------

class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, predicate, timeout):
    """Polls `predicate` until it answers something true, and answers that."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise Failure(f"timed out after {timeout} s waiting for {what}")


def settle(read, done, timeout):
    """Polls `read` until `done` accepts what it answers or `timeout` has passed, and answers the
    last reading, for a check that reports what was seen rather than only that time ran out."""
    deadline = time.monotonic() + timeout
    while True:
        value = read()
        if done(value) or time.monotonic() > deadline:
            return value
        time.sleep(0.1)


class Problems:
    """Collects every mismatch of a scenario, so one run reports them all."""

    def __init__(self):
        self.found = []

    def equal(self, name, got, wanted):
        if got != wanted:
            self.found.append(f"{name}: got {got!r}, wanted {wanted!r}")

    def one_of(self, name, got, wanted):
        if got not in wanted:
            self.found.append(f"{name}: got {got!r}, wanted one of {wanted!r}")

    def check(self):
        check(not self.found, "\n".join(self.found))


def main(scenarios):
    """Runs the scenario that the first argument names, with the rest as its arguments."""
    name = sys.argv[1]
    try:
        scenarios[name](*sys.argv[2:])
    except Failure as failure:
        print(f"FAIL {name}: {failure}", file=sys.stderr)
        sys.exit(1)
    print(f"ok {name}")


# --- the session -------------------------------------------------------------------------------

def port_open(port):
    with socket.socket() as s:
        s.settimeout(0.5)
        return s.connect_ex(("127.0.0.1", port)) == 0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def gateway_port_free():
    check(not port_open(GATEWAY_PORT), f"127.0.0.1:{GATEWAY_PORT} is held by another program")


class Session:
    """A temporary HOME, a tools folder, and an Xvfb display, all gone afterwards."""

    def __init__(self, display=True, screen=SCREEN, extra_env=None):
        self.dir = tempfile.mkdtemp(prefix="kova-window-")
        self.home, self.tools, self.runtime = (os.path.join(self.dir, name)
                                               for name in ("home", "bin", "run"))
        for path in (self.home, self.tools, self.runtime):
            os.makedirs(path, mode=0o700)
        self.opened_log = os.path.join(self.dir, "opened")
        self.tool("xdg-open", f'printf "%s\\n" "$@" >> "{self.opened_log}"\n')
        self.gateway_log = os.path.join(self.dir, "gateway.log")
        self.processes = []
        self.groups = []  # process groups to end with the session
        self.extra_env = extra_env or {}
        self.display = None
        try:
            self.display = self.start_xvfb(screen) if display else None
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def path(self, name):
        return os.path.join(self.dir, name)

    def tool(self, name, body, folder=None):
        """An executable shell script in the tools folder on PATH, or in `folder`."""
        path = os.path.join(folder or self.tools, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, 0o755)
        return path

    def install_tools(self, kova_body):
        """uv and kova as installed, in ~/.local/bin where the launcher looks after PATH: uv does
        nothing, kova runs `kova_body`."""
        bin_dir = os.path.join(self.home, ".local", "bin")
        os.makedirs(bin_dir, exist_ok=True)
        self.tool("uv", "exit 0\n", bin_dir)
        self.tool("kova", kova_body, bin_dir)

    def start_xvfb(self, screen):
        read_end, write_end = os.pipe()
        self.processes.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen[0]}x{screen[1]}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            check(time.monotonic() < deadline, "Xvfb did not report its display")
            chunk = os.read(read_end, 16)
            check(chunk, "Xvfb exited before reporting its display")
            number += chunk
        os.close(read_end)
        return ":" + number.decode().strip()

    def env(self):
        env = {
            "HOME": self.home,
            "PATH": self.tools + ":/usr/bin:/bin",
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
            # No accessibility bus in a test session; without this GTK waits for one.
            "NO_AT_BRIDGE": "1",
        }
        if self.display:
            env["DISPLAY"] = self.display
        # A sanitizer build's settings reach the launcher under test.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if os.environ.get(name):
                env[name] = os.environ[name]
        # Only for machines where WebKit's sandbox cannot start (see README); off by default.
        if os.environ.get("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"):
            env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
        env.update(self.extra_env)
        return env

    def start(self, argv, extra_env=None, env=None, **kwargs):
        """Starts a program of the session. Its standard output is a pipe (see Lines); its
        standard error goes to a file, read by errors(), so a chatty program never stalls on a
        full pipe."""
        env = dict(env or self.env())
        env.update(extra_env or {})
        errors = self.path(f"stderr-{len(self.processes)}")
        kwargs.setdefault("stdout", subprocess.PIPE)
        with open(errors, "w") as stderr:
            process = subprocess.Popen(argv, env=env, stderr=stderr, text=True, **kwargs)
        process.errors = lambda: read(errors)
        self.processes.append(process)
        if kwargs.get("start_new_session"):
            self.groups.append(process.pid)
        return process

    def x(self, *argv, timeout=10, allowed=(0,)):
        """Runs a desktop tool (xdotool, xprop, import…) on the session's display and answers its
        output; a tool that fails fails the test, so a click that never happened cannot pass."""
        result = subprocess.run(list(argv), env=self.env(), capture_output=True, text=True,
                                timeout=timeout)
        check(result.returncode in allowed,
              f"{' '.join(argv)} exited with {result.returncode}: {result.stderr.strip()}")
        return result.stdout

    def start_gateway(self, fake_gateway, *options):
        """The fake gateway on 127.0.0.1:18792, stopped with the session; its requests are
        logged to gateway_log."""
        gateway = subprocess.Popen([fake_gateway, "--log-file", self.gateway_log, *options],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(gateway)
        wait_for("the fake gateway", lambda: port_open(GATEWAY_PORT), 10)
        return gateway

    def health_probes(self):
        """How many health probes reached the fake gateway."""
        return read(self.gateway_log).count("GET /health")

    def opened(self):
        """The addresses handed to the stand-in default handler (the session's xdg-open)."""
        return read(self.opened_log).split()

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        # What the session's programs started in a group of their own (the accessibility bus
        # that at-spi-bus-launcher forks, say) outlives them: it goes with its group.
        for group in self.groups:
            try:
                os.killpg(group, signal.SIGKILL)
            except ProcessLookupError:
                pass
        # A desktop portal reached through a session bus mounts its document store under
        # XDG_RUNTIME_DIR; once its server has gone, the dead mount would stop the removal.
        with open("/proc/self/mounts") as mounts:
            for line in mounts:
                point = line.split()[1].replace("\\040", " ")
                if point.startswith(self.dir + "/"):
                    subprocess.run(["umount", "-l", point], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)


def read(path):
    """A file's text, or "" while it does not exist."""
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


def expect_exit(process, status, timeout):
    try:
        got = process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"the launcher was still running {timeout} s after it was asked to end")
    check(got == status, f"exit status {got}, expected {status}; stderr: {process.errors()}")


class Lines:
    """Collects a process's standard output lines on a thread, so reads can time out."""

    def __init__(self, process):
        self.queue = queue.Queue()
        threading.Thread(target=self.pump, args=(process.stdout,), daemon=True).start()

    def pump(self, stream):
        for line in stream:
            self.queue.put(line.rstrip("\n"))

    def expect(self, prefix, timeout):
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            check(left > 0, f"no line starting {prefix!r} within {timeout} s")
            try:
                line = self.queue.get(timeout=left)
            except queue.Empty:
                continue
            if line.startswith(prefix):
                return line[len(prefix):].strip()

    def report(self, timeout):
        """The next "report <json>" line of the test launcher, decoded."""
        return json.loads(self.expect("report ", timeout))

    def no_report(self, timeout):
        """The next report within `timeout`, or None."""
        try:
            return self.report(timeout)
        except Failure:
            return None


# --- X11 ---------------------------------------------------------------------------------------

def kova_windows(session):
    """The visible windows titled Kova (xdotool answers 1 when there is none)."""
    return session.x("xdotool", "search", "--onlyvisible", "--name", "^Kova$",
                     allowed=(0, 1)).split()


def find_window(session, timeout=45):
    return wait_for("the window titled Kova", lambda: (kova_windows(session) or [None])[0],
                    timeout)


def window_geometry(session, window):
    info = session.x("xwininfo", "-id", window)

    def field(name):
        return int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
            field("Width"), field("Height"))


def click(session, window, left, top, button="1"):
    """A pointer click at (left, top) inside the window."""
    x, y, _, _ = window_geometry(session, window)
    session.x("xdotool", "mousemove", str(int(x + left)), str(int(y + top)), "click", button)


def active_window(session):
    match = re.search(r"window id # (0x[0-9a-f]+)",
                      session.x("xprop", "-root", "_NET_ACTIVE_WINDOW"))
    return int(match.group(1), 16) if match else None


def comes_forward(session, window):
    """True once `window` is the only Kova window shown and the active one."""
    return kova_windows(session) == [window] and active_window(session) == int(window)


class ClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent, padded to the size of an XEvent (24 longs) so that it can also
    receive one."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 12)]


CLIENT_MESSAGE = 33


X_ERRORS = []
X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


@X_ERROR_HANDLER
def note_x_error(display, event):
    """Xlib's default handler would end this process at the first error: note it instead."""
    X_ERRORS.append(ctypes.string_at(event, 40)[32])  # XErrorEvent's error_code
    return 0


def xlib():
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XSetErrorHandler.argtypes = [X_ERROR_HANDLER]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def close_window(display, window):
    """Asks the window to close as a window manager does: a WM_DELETE_WINDOW client message."""
    x11 = xlib()
    x11.XSetErrorHandler(note_x_error)
    dpy = x11.XOpenDisplay(display.encode())
    check(dpy, f"cannot open {display}")
    event = ClientMessage(type=CLIENT_MESSAGE, window=int(window), format=32)
    event.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    event.data[1] = 0  # CurrentTime
    del X_ERRORS[:]
    x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event))
    x11.XSync(dpy, 0)
    x11.XCloseDisplay(dpy)
    check(not X_ERRORS, f"X error {X_ERRORS} closing window {window}: is it gone already?")


class StartupMessages:
    """The startup-notification messages sent on an X display (_NET_STARTUP_INFO), as a desktop's
    launch feedback reads them."""

    def __init__(self, display):
        self.x11 = x11 = xlib()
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
        self.x11.XCloseDisplay(self.dpy)

    def read(self):
        event = ClientMessage()
        partial = b""
        while not self.stopped:
            if not self.x11.XPending(self.dpy):
                time.sleep(0.02)
                continue
            self.x11.XNextEvent(self.dpy, ctypes.byref(event))
            if event.type != CLIENT_MESSAGE or event.message_type not in (self.begin, self.more):
                continue
            chunk = ctypes.string_at(ctypes.addressof(event) + ClientMessage.data.offset, 20)
            if event.message_type == self.begin:
                partial = b""
            partial += chunk
            if b"\0" in partial:
                self.messages.append(partial.split(b"\0")[0].decode())
                partial = b""


# --- desktops ----------------------------------------------------------------------------------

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
    config = session.path("bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG.format(dir=session.dir))
    bus = session.start(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address"])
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


def start_weston(session, socket_name, *extra):
    """weston drawing into memory, with the session's XDG_RUNTIME_DIR; its log is weston.log."""
    session.start(["weston", "--backend=headless-backend.so", "--use-pixman",
                   f"--socket={socket_name}", "--idle-time=0", "--width=800", "--height=700",
                   *extra], stdout=open(session.path("weston.log"), "w"))
    wait_for("weston's socket",
             lambda: os.path.exists(os.path.join(session.runtime, socket_name)), 20)


def desktop_entry(path):
    """The desktop entry's id (its file name) and its [Desktop Entry] keys."""
    keys = {}
    for line in read(path).split("\n[")[0].splitlines():
        if "=" in line:
            name, value = line.split("=", 1)
            keys[name] = value
    return os.path.basename(path)[:-len(".desktop")], keys


def accessible_env(session):
    """The session's environment with GTK's and WebKit's accessibility bridge on."""
    env = session.env()
    del env["NO_AT_BRIDGE"]
    return env


def start_accessible(session, program, *args):
    """The program with the accessibility bus of this session's bus, and pyatspi connected to it
    (once a process: pyatspi finds its bus when it is first imported)."""
    start_bus(session)
    session.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                  start_new_session=True)
    app = session.start([program, *args], env=accessible_env(session),
                        stdout=subprocess.DEVNULL)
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


# --- processes ---------------------------------------------------------------------------------

def process_stat(pid):
    """(name, parent pid, state letter) of a process from /proc, or None once it is reaped."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    end = stat.rfind(")")
    state, parent = stat[end + 2:].split()[:2]
    return stat[stat.find("(") + 1:end], int(parent), state


def process_table():
    """Every process now: {pid: (name, parent pid, state letter)}."""
    table = {}
    for pid in map(int, filter(str.isdigit, os.listdir("/proc"))):
        stat = process_stat(pid)
        if stat:
            table[pid] = stat
    return table


def process_state(pid):
    """The state letter (R, S, Z...), or None once the process is gone and reaped."""
    stat = process_stat(pid)
    return stat[2] if stat else None


def running(pid):
    return process_state(pid) not in (None, "Z")


def children(parent):
    return [pid for pid, (_, up, _) in process_table().items() if up == parent]


def web_processes(ancestor):
    """Pids of WebKit web processes below `ancestor` (inside the sandbox too)."""
    table = process_table()
    found = []
    for pid, (name, up, state) in table.items():
        if not name.startswith("WebKitWebProces") or state == "Z":
            continue
        while up and up != ancestor:
            up = table.get(up, (None, None))[1]
        if up == ancestor:
            found.append(pid)
    return found


def descriptors(pid):
    """The open descriptors of a process, as {number: target}, read from outside it."""
    fd_dir = f"/proc/{pid}/fd"
    found = {}
    for name in os.listdir(fd_dir):
        try:
            found[int(name)] = os.readlink(os.path.join(fd_dir, name))
        except FileNotFoundError:
            pass
    return found


def listed_descriptors(path):
    """Parses `ls -l /proc/PID/fd` output into {number: target}."""
    found = {}
    for line in read(path).splitlines():
        match = re.search(r" (\d+) -> (.*)$", line)
        if match:
            found[int(match.group(1))] = match.group(2)
    return found


def kill(pid):
    """Ends a process that the launcher left running, if there is one."""
    if pid:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def pid_in(path, timeout=20):
    """The process id a stand-in tool writes to `path` once it runs."""
    return int(wait_for(f"a process id in {os.path.basename(path)}",
                        lambda: read(path).split()[:1], timeout)[0])


# --- WebDriver ---------------------------------------------------------------------------------

ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"


def webdriver_request(url, body=None, method=None, timeout=30):
    """One W3C WebDriver call; every call has a time limit, so a driver that stops answering
    fails the test instead of hanging it."""
    data = json.dumps(body).encode() if body is not None else None
    method = method or ("POST" if data is not None else "GET")
    request = urllib.request.Request(url, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as response:
            return json.loads(response.read() or b"{}")
    except urllib.error.HTTPError as error:
        raise Failure(f"{method} {url}: {error.code} {error.read()[:500]!r}") from None
    except (urllib.error.URLError, TimeoutError, ConnectionError) as error:
        raise Failure(f"{method} {url}: {error}") from None


class Driven:
    """A launcher that WebKitWebDriver starts with --automation in a session, and its page."""

    def __init__(self, session, program, *args):
        port = free_port()
        self.driver = session.start(["WebKitWebDriver", f"--port={port}"])
        wait_for("WebKitWebDriver", lambda: port_open(port), 15)
        capabilities = {"capabilities": {"alwaysMatch": {
            "browserName": "dizi-zizeruva",
            "webkitgtk:browserOptions": {"binary": program, "args": ["--automation", *args]},
        }}}
        base = f"http://127.0.0.1:{port}"
        created = webdriver_request(base + "/session", capabilities, timeout=90)
        self.url = f"{base}/session/{created['value']['sessionId']}"
        wait_for("the page", lambda: self.call("/url").startswith("kova://app/"), 60)

    def call(self, path, body=None, method=None, timeout=30):
        return webdriver_request(self.url + path, body, method, timeout)["value"]

    def run(self, script, *args):
        """Runs a function body in the page and answers what it returns."""
        return self.call("/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        """Runs a function body whose last argument is the callback that ends it."""
        return self.call("/execute/async", {"script": script, "args": list(args)}, timeout=60)

    def click(self, selector):
        element = self.call("/element", {"using": "css selector", "value": selector})
        self.call(f"/element/{element[ELEMENT_KEY]}/click", {})

    def box(self, element_id):
        """The element's [left, top, width, height] in the page."""
        return self.run(f"const r = document.getElementById('{element_id}')"
                        ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height];")

    def screenshot(self):
        """The page as the window shows it, as PNG bytes."""
        return base64.b64decode(self.call("/screenshot"))

    def close(self):
        try:
            webdriver_request(self.url, method="DELETE", timeout=15)
        except Failure:
            pass  # the launcher may already be gone; the session ends its processes anyway
        if self.driver.poll() is None:
            self.driver.send_signal(signal.SIGTERM)
            try:
                self.driver.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.driver.kill()
                self.driver.wait()


def first_status(page):
    """Waits for the page to show the host's first answer, and answers its text."""
    def shown():
        text = page.run("return document.getElementById('status-text').textContent;")
        return text != "Checking…" and text
    return wait_for("the first status", shown, 20)


def press_primary(session, page, window):
    """Clicks the primary button with the pointer, as a user does."""
    left, top, width, height = page.box("btn-primary")
    click(session, window, left + width / 2, top + height / 2)
