#!/usr/bin/env python3
"""The launcher's real window, driven from outside under a private Xvfb.

    window_test.py no-display  LAUNCHER
    window_test.py window      LAUNCHER FAKE_GATEWAY
    window_test.py bridge      TEST_LAUNCHER
    window_test.py hygiene     TEST_LAUNCHER FAKE_GATEWAY
    window_test.py webdriver   LAUNCHER
    window_test.py page        LAUNCHER TEST_LAUNCHER
    window_test.py screenshot  LAUNCHER OUT.png [SCALE]   (not a test: a picture for the README)

Every step has a time limit so that a broken start fails well before CTest's timeout. The limits
are generous because CI machines are shared and slow; the exit while a command runs must still
come within 10 s of closing, against a command that would hold the worker for 60 s.
The launcher runs with a temporary HOME and a PATH of fake tools plus the system folders (no
kova, no uv), never with the developer's own.
"""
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
import urllib.request

SCREEN = (1280, 800)
WIDTH, HEIGHT = 420, 560


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, predicate, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise Failure(f"timed out after {timeout} s waiting for {what}")


class Session:
    """A temporary HOME, a tools folder, and an Xvfb display, all gone afterwards."""

    def __init__(self, display=True, screen=SCREEN, extra_env=None):
        self.dir = tempfile.mkdtemp(prefix="kova-window-")
        self.home = os.path.join(self.dir, "home")
        self.tools = os.path.join(self.dir, "bin")
        self.runtime = os.path.join(self.dir, "run")
        for path in (self.home, self.tools, self.runtime):
            os.makedirs(path, mode=0o700)
        self.opened_log = os.path.join(self.dir, "opened")
        self.tool("xdg-open", f'printf "%s\\n" "$@" >> "{self.opened_log}"\n')
        self.processes = []
        self.groups = []  # process groups to end with the session
        self.extra_env = extra_env or {}
        self.display = self.start_xvfb(screen) if display else None

    def tool(self, name, body, folder=None):
        """An executable shell script in the tools folder on PATH, or in `folder`."""
        path = os.path.join(folder or self.tools, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, 0o755)

    def install_tools(self, kova_body):
        """uv and kova as installed, in ~/.local/bin where the launcher looks after PATH: uv does
        nothing, kova runs `kova_body`."""
        bin_dir = os.path.join(self.home, ".local", "bin")
        os.makedirs(bin_dir, exist_ok=True)
        self.tool("uv", "exit 0\n", bin_dir)
        self.tool("kova", kova_body, bin_dir)

    def start_xvfb(self, screen):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen[0]}x{screen[1]}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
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

    def start(self, argv, extra_env=None, **kwargs):
        env = self.env()
        env.update(extra_env or {})
        process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, **kwargs)
        self.processes.append(process)
        if kwargs.get("start_new_session"):
            self.groups.append(process.pid)
        return process

    def x(self, *argv, timeout=10):
        result = subprocess.run(list(argv), env=self.env(), capture_output=True, text=True,
                                timeout=timeout)
        return result.stdout

    def start_gateway(self, fake_gateway):
        """The fake gateway on 127.0.0.1:18792, stopped with the session; returns its request log."""
        log = os.path.join(self.dir, "gateway.log")
        self.processes.append(subprocess.Popen([fake_gateway, "--log-file", log],
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        wait_for("the fake gateway", lambda: _port_open(18792), 10)
        return log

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


class Lines:
    """Collects a process's standard output lines on a thread, so reads can time out."""

    def __init__(self, stream):
        self.queue = queue.Queue()
        threading.Thread(target=self.pump, args=(stream,), daemon=True).start()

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


def find_window(session, timeout=45):
    def visible():
        out = session.x("xdotool", "search", "--onlyvisible", "--name", "^Kova$")
        ids = out.split()
        return ids[0] if ids else None
    return wait_for("the window titled Kova", visible, timeout)


def window_geometry(session, window):
    info = session.x("xwininfo", "-id", window)
    def field(name):
        return int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
            field("Width"), field("Height"))


class ClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent, padded to the size of an XEvent (24 longs) so that it can also
    receive one."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 12)]


def close_window(display, window):
    """Asks the window to close as a window manager does: a WM_DELETE_WINDOW client message."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    dpy = x11.XOpenDisplay(display.encode())
    check(dpy, f"cannot open {display}")
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = int(window)
    event.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    event.data[1] = 0  # CurrentTime
    x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def expect_exit(process, status, timeout):
    try:
        got = process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"the launcher was still running {timeout} s after its window closed")
    stderr = process.stderr.read() if process.stderr else ""
    check(got == status, f"exit status {got}, expected {status}; stderr: {stderr}")


# --- the tests ---------------------------------------------------------------------------------

def test_no_display(launcher, no_threads):
    """Start-up failures: one line on standard error and status 101, never a crash."""
    session = Session(display=False)
    try:
        cases = [
            ("no display", {}, "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set"),
            # Every thread refused, as on a system out of them: the command worker is the first.
            ("no thread", {"LD_PRELOAD": no_threads},
             "unable to create the command thread: Resource temporarily unavailable (os error 11)"),
        ]
        for name, extra, reason in cases:
            process = session.start([launcher], extra_env=extra)
            out, err = process.communicate(timeout=20)
            check(process.returncode == 101,
                  f"{name}: exit status {process.returncode}, expected 101; stderr {err!r}")
            check(err == f"error while running Kova launcher: {reason}\n",
                  f"{name}: stderr was {err!r}")
            check(out == "", f"{name}: stdout was {out!r}")
    finally:
        session.close()


def test_window(launcher, fake_gateway):
    session = Session()
    try:
        log = session.start_gateway(fake_gateway)

        app = session.start([launcher])
        window = find_window(session)
        x, y, width, height = window_geometry(session, window)
        check((width, height) == (WIDTH, HEIGHT), f"window is {width} x {height}")
        check((x, y) == ((SCREEN[0] - WIDTH) // 2, (SCREEN[1] - HEIGHT) // 2),
              f"window at {x},{y} is not centred on {SCREEN}")
        hints = session.x("xprop", "-id", window, "WM_NORMAL_HINTS")
        check(f"minimum size: {WIDTH} by {HEIGHT}" in hints and
              f"maximum size: {WIDTH} by {HEIGHT}" in hints,
              f"a window manager could resize it: {hints}")
        icon = session.x("xprop", "-id", window, "_NET_WM_ICON")
        check("Icon (32 x 32)" in icon, "no 32 x 32 window icon")

        # The page polls get_status at once; its health probe is what reaches the gateway.
        wait_for("the page's get_status to probe the gateway",
                 lambda: os.path.exists(log) and "GET /health" in open(log).read(), 40)

        close_window(session.display, window)
        expect_exit(app, 0, 10)
        # The launcher keeps nothing between runs: no web cache, cookies or storage in HOME.
        written = [os.path.relpath(os.path.join(root, name), session.home)
                   for root, _, files in os.walk(session.home) for name in files]
        written = [path for path in written if not path.startswith(".dbus/")]
        check(not written, f"the launcher wrote files under HOME: {written}")
    finally:
        session.close()


def _web_processes(ancestor):
    """Pids of WebKit web processes below `ancestor` (inside the sandbox too)."""
    parents, names = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        names[int(entry)] = stat[stat.find("(") + 1:stat.rfind(")")]
        parents[int(entry)] = int(stat[stat.rfind(")") + 2:].split()[1])
    found = []
    for pid, name in names.items():
        if not name.startswith("WebKitWebProces") or process_state(pid) == "Z":
            continue
        up = parents.get(pid)
        while up and up != ancestor:
            up = parents.get(up)
        if up == ancestor:
            found.append(pid)
    return found


def process_state(pid):
    """The state letter from /proc (R, S, Z...), or None once the process is gone and reaped."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except FileNotFoundError:
        return None
    return stat[stat.rfind(")") + 2]


def _health_probes(log):
    return open(log).read().count("GET /health") if os.path.exists(log) else 0


def test_page_recovery(launcher, fake_gateway, pictures):
    """The page's web process killed from outside: the page comes back and polls again; killed
    three times within 30 s, a plain message replaces it instead of a frozen picture."""
    session = Session()
    try:
        check(not _port_open(18792), "127.0.0.1:18792 is held by another program")
        log = session.start_gateway(fake_gateway)
        app = session.start([launcher])
        window = find_window(session)
        os.makedirs(pictures, exist_ok=True)
        lost_picture = os.path.join(pictures, "page-lost.png")

        for end in (1, 2, 3):
            web = wait_for("a web process", lambda: _web_processes(app.pid), 40)
            wait_for("the page to poll", lambda: _health_probes(log) > 0, 40)
            for pid in web:
                os.kill(pid, signal.SIGKILL)
            probes = _health_probes(log)
            if end < 3:
                # get_status answers through the reloaded page: a new probe reaches the gateway.
                wait_for(f"polls to resume after end {end}", lambda: _health_probes(log) > probes,
                         40)
                print(f"page back after end {end}")

        # Given up: no new web process, no polls, and the window shows something else.
        time.sleep(4)
        check(app.poll() is None, "the launcher ended")
        check(not _web_processes(app.pid), "a web process was started after the third end")
        check(_health_probes(log) == probes, "something still polls after the page was given up")
        # The page's picture has the logo's saturated accent; the message is grey text on the
        # page colour. A frozen page, or an empty window, fails one check or the other.
        session.x("import", "-window", window, lost_picture, timeout=20)
        def measure(*operations):
            return subprocess.run(["convert", lost_picture, *operations, "info:"],
                                  capture_output=True, text=True).stdout
        chroma = measure("-colorspace", "HCL", "-channel", "G", "-separate", "+channel",
                         "-format", "%[fx:maxima]")
        spread = measure("-colorspace", "Gray", "-format", "%[fx:standard_deviation]")
        check(float(chroma) < 0.3, f"the window still shows the page (chroma {chroma})")
        check(float(spread) > 0.02, f"the window shows no message (spread {spread})")
        close_window(session.display, window)
        expect_exit(app, 0, 10)
    finally:
        session.close()


def _port_open(port):
    with socket.socket() as s:
        s.settimeout(0.5)
        return s.connect_ex(("127.0.0.1", port)) == 0


def test_bridge(test_launcher):
    session = Session()
    try:
        app = session.start([test_launcher])
        lines = Lines(app.stdout)
        report = json.loads(lines.expect("report ", 60))
        print("page reported:", json.dumps(report))
        problems = []

        def expect(name, got, wanted):
            if got != wanted:
                problems.append(f"{name}: got {got!r}, wanted {wanted!r}")

        expect("error", report.get("error"), None)
        expect("invoke", report.get("invoke_type"), "function")
        expect("window.kova enumerable", report.get("kova_enumerable"), False)
        expect("window.kova members", report.get("kova_keys"), ["invoke"])
        expect("secret visible", report.get("secret_visible"), False)
        expect("unknown command", report.get("unknown"), {"rejected": "command no_such not found"})
        expect("case variant", report.get("case_variant"),
               {"rejected": "command Get_Status not found"})
        expect("failing command", report.get("failure"), {"rejected": "The test command failed."})
        expect("get_status with extra keys", report.get("status_message_type"), "string")
        expect("order", report.get("order"), ["sleep", "status1", "status2", "status3"])
        expect("no command", report.get("no_command"), {"rejected": "malformed command request"})
        expect("a function for arguments", report.get("function_args"),
               {"rejected": "malformed command request"})
        expect("which a number", report.get("number_which"),
               {"rejected": "argument `which` of command open_desk must be a string, not number"})
        expect("deeply nested arguments", report.get("nested_args"),
               {"rejected": "command request too deeply nested"})
        expect("multi-megabyte argument", report.get("megabytes"),
               {"rejected": "command request too large"})
        expect("burst of get_status", report.get("burst"), {"statuses": 1000, "other": []})
        refused = json.dumps({"ok": False,
                              "value": "command refused: only the launcher page may call commands"},
                             separators=(",", ":"))
        for frame, result in (report.get("frames") or {}).items():
            expect(f"{frame} frame's window.kova", result.get("kova"), "undefined")
            if result.get("posted") != "no handler":
                expect(f"{frame} frame's message", result.get("posted"), refused)
        expect("frames reported", sorted((report.get("frames") or {}).keys()),
               ["same_origin", "sandboxed"])
        expect("after refused navigation", report.get("after_navigation"),
               "kova://app/index.html")
        check(not problems, "\n".join(problems))

        # New windows: only web, mail and telephone addresses reach the default handler.
        window = find_window(session)
        x, y, width, height = window_geometry(session, window)
        session.x("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
        lines.expect("report ", 20)
        wait_for("the default handler to be called twice", lambda: _opened(session) and
                 len(_opened(session)) >= 2, 20)
        time.sleep(0.5)
        opened = sorted(_opened(session))
        check(opened == ["https://example.invalid/opened", "mailto:someone@example.invalid"],
              f"handed to the default handler: {opened}")

        # Closing while a command still holds the worker ends the process at once.
        lines.expect("sleeping", 20)
        started = time.monotonic()
        close_window(session.display, window)
        expect_exit(app, 0, 10)
        print(f"closed with a command running in {time.monotonic() - started:.2f} s")
    finally:
        session.close()


def _descriptors(pid):
    """The open descriptors of a process, as {number: target}, read from outside it."""
    fd_dir = f"/proc/{pid}/fd"
    found = {}
    for name in os.listdir(fd_dir):
        try:
            found[int(name)] = os.readlink(os.path.join(fd_dir, name))
        except FileNotFoundError:
            pass
    return found


def _listed_descriptors(path):
    """Parses `ls -l /proc/PID/fd` output into {number: target}."""
    found = {}
    for line in open(path).read().splitlines():
        match = re.search(r" (\d+) -> (.*)$", line)
        if match:
            found[int(match.group(1))] = match.group(2)
    return found


def test_hygiene(test_launcher, fake_gateway):
    session = Session()
    gateway_pid = None
    try:
        check(not _port_open(18792), "127.0.0.1:18792 is held by another program")
        home = session.home
        # The installer's shell is this curl's parent; it lists that shell's descriptors while
        # the shell waits for it, then "downloads" an installer that leaves a fake uv behind.
        with open(os.path.join(session.dir, "served.sh"), "w") as f:
            f.write('mkdir -p "$HOME/.local/bin"\n'
                    'cat > "$HOME/.local/bin/uv" <<\'EOF\'\n'
                    '#!/bin/sh\n'
                    # From a child shell: a redirection in uv's own would show in its table.
                    'sh -c \'ls -l /proc/$PPID/fd > "$HOME/uv.fds"\'\n'
                    'cat > "$HOME/.local/bin/kova" <<\'KOVA\'\n'
                    '#!/bin/sh\n'
                    'echo $$ > "$HOME/kova.pid"\n'
                    f"exec '{fake_gateway}' --start-delay-ms 600000 kova gateway run\n"
                    'KOVA\n'
                    'chmod 755 "$HOME/.local/bin/kova"\n'
                    'EOF\n'
                    'chmod 755 "$HOME/.local/bin/uv"\n')
        session.tool("curl",
                     'ls -l /proc/$PPID/fd > "$HOME/installer.fds"\n'
                     'while [ $# -gt 0 ]; do [ "$1" = --output ] && out=$2; shift; done\n'
                     f'cat "{session.dir}/served.sh" > "$out"\n')

        app = session.start([test_launcher, "--scenario=hygiene"])
        lines = Lines(app.stdout)
        installed = json.loads(lines.expect("report ", 60))
        check(installed.get("ensure_runtime", {}).get("resolved", {}).get("message") ==
              "Kova is installed", f"ensure_runtime answered {installed}")

        pid_file = os.path.join(home, "kova.pid")
        gateway_pid = int(wait_for("the gateway to start", lambda: os.path.exists(pid_file) and
                                   open(pid_file).read().strip(), 20))
        wait_for("the fake kova to become the gateway", lambda: os.path.realpath(
            f"/proc/{gateway_pid}/exe") == os.path.realpath(fake_gateway), 10)

        # Read while the launcher is in its start-up wait, with its window and web view open.
        launcher_fds = _descriptors(app.pid)
        problems = []
        gateway_fds = _descriptors(gateway_pid)
        if gateway_fds != {0: "/dev/null", 1: "/dev/null", 2: "/dev/null"}:
            problems.append(f"the gateway holds {gateway_fds}")
        installer_fds = _listed_descriptors(os.path.join(home, "installer.fds"))
        if sorted(installer_fds) != [0, 1, 2] or installer_fds[1] != "/dev/null":
            problems.append(f"the installer's shell held {installer_fds}")
        # Beyond 0-2, uv's own shell holds only the script it is reading.
        uv_fds = _listed_descriptors(os.path.join(home, "uv.fds"))
        uv_extra = {n: t for n, t in uv_fds.items()
                    if n > 2 and t != os.path.join(home, ".local/bin/uv")}
        if sorted(n for n in uv_fds if n <= 2) != [0, 1, 2] or uv_extra:
            problems.append(f"uv held {uv_fds}")
        print(f"launcher holds {len(launcher_fds)} descriptors; gateway {sorted(gateway_fds)}, "
              f"installer {sorted(installer_fds)}, uv {sorted(uv_fds)}")
        check(len(launcher_fds) > 3, "the launcher holds nothing that could leak; check is void")
        check(not problems, "\n".join(problems))

        # Closing during the 45 s wait ends the launcher at once; its gateway keeps running.
        window = find_window(session)
        started = time.monotonic()
        close_window(session.display, window)
        expect_exit(app, 0, 10)
        print(f"closed during the start-up wait in {time.monotonic() - started:.2f} s")
        check(os.path.exists(f"/proc/{gateway_pid}"), "the gateway ended with the launcher")
    finally:
        _kill(gateway_pid)
        session.close()


def test_interrupt(test_launcher, fake_gateway):
    """Ctrl-C in the terminal the launcher was started from reaches the terminal's whole process
    group; the gateway the launcher started is not in it and keeps running."""
    session = Session()
    gateway_pid = None
    try:
        check(not _port_open(18792), "127.0.0.1:18792 is held by another program")
        session.install_tools('echo $$ > "$HOME/kova.pid"\n'
                              f"exec '{fake_gateway}' --start-delay-ms 600000 kova gateway run\n")
        # A group of its own, as a shell gives each job it starts in a terminal.
        app = session.start([test_launcher, "--scenario=hygiene"], start_new_session=True)
        lines = Lines(app.stdout)
        lines.expect("report ", 60)
        pid_file = os.path.join(session.home, "kova.pid")
        gateway_pid = int(wait_for("the gateway to start", lambda: os.path.exists(pid_file) and
                                   open(pid_file).read().strip(), 20))
        os.killpg(app.pid, signal.SIGINT)
        try:
            status = app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("the launcher ignored the interrupt")
        check(status == -signal.SIGINT, f"the launcher ended with {status}")
        time.sleep(0.5)
        check(process_state(gateway_pid) not in (None, "Z"), "the interrupt ended the gateway too")
    finally:
        _kill(gateway_pid)
        session.close()


def _kill(pid):
    """Ends a process that the launcher left running, if there is one."""
    if pid:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def _opened(session):
    if not os.path.exists(session.opened_log):
        return []
    return open(session.opened_log).read().split()


def test_webdriver(launcher):
    session = Session()
    driver_port = _free_port()
    try:
        driver = session.start(["WebKitWebDriver", f"--port={driver_port}"])
        wait_for("WebKitWebDriver", lambda: _port_open(driver_port), 15)
        base = f"http://127.0.0.1:{driver_port}"
        capabilities = {"capabilities": {"alwaysMatch": {
            "browserName": "dizi-zizeruva",
            "webkitgtk:browserOptions": {"binary": launcher, "args": ["--automation"]},
        }}}
        created = _webdriver(base + "/session", capabilities, timeout=60)
        session_id = created["value"]["sessionId"]
        check(created["value"]["capabilities"]["browserName"] == "dizi-zizeruva",
              f"unexpected capabilities {created['value']['capabilities']}")
        url = f"{base}/session/{session_id}"
        wait_for("the page",
                 lambda: _webdriver(url + "/url")["value"].startswith("kova://app/"), 60)
        title = _webdriver(url + "/title")["value"]
        check(title == "Kova", f"page title {title!r}")
        bridge = _webdriver(url + "/execute/sync",
                            {"script": "return typeof window.kova.invoke", "args": []})["value"]
        check(bridge == "function", f"window.kova.invoke is {bridge!r}")
        _webdriver(url, method="DELETE")
        driver.send_signal(signal.SIGTERM)
        driver.wait(timeout=10)
    finally:
        session.close()


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _webdriver(url, body=None, method=None, timeout=30):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(url, data=data, method=method or ("POST" if data else "GET"),
                                     headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as response:
            return json.loads(response.read() or b"{}")
    except urllib.error.HTTPError as error:
        raise Failure(f"{method or 'request'} {url}: {error.code} {error.read()[:500]!r}")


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

    def close(self):
        self.socket.close()


class Driven:
    """A launcher started by WebKitWebDriver (with --automation) in a session, and its page."""

    def __init__(self, session, program, *args):
        port = _free_port()
        self.driver = session.start(["WebKitWebDriver", f"--port={port}"])
        wait_for("WebKitWebDriver", lambda: _port_open(port), 15)
        capabilities = {"capabilities": {"alwaysMatch": {
            "browserName": "dizi-zizeruva",
            "webkitgtk:browserOptions": {"binary": program, "args": ["--automation", *args]},
        }}}
        base = f"http://127.0.0.1:{port}"
        created = _webdriver(base + "/session", capabilities, timeout=60)
        self.url = f"{base}/session/{created['value']['sessionId']}"
        wait_for("the page", lambda: _webdriver(self.url + "/url")["value"].startswith("kova://app/"),
                 60)

    def run(self, script, *args):
        """Runs a function body in the page and answers what it returns."""
        return _webdriver(self.url + "/execute/sync", {"script": script, "args": list(args)})["value"]

    def run_async(self, script, *args):
        """Runs a function body whose last argument is the callback that ends it."""
        return _webdriver(self.url + "/execute/async",
                          {"script": script, "args": list(args)}, timeout=60)["value"]

    def close(self):
        _webdriver(self.url, method="DELETE")
        self.driver.send_signal(signal.SIGTERM)
        self.driver.wait(timeout=10)


REQUEST_ATTEMPTS = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support",
                                     "request_attempts.js")).read()

FOCUS = """const el = document.activeElement; const s = getComputedStyle(el);
  const ring = document.querySelector(':focus-visible');
  return {focused: el.id || el.tagName.toLowerCase(), ring: ring && ring.id,
          outline: s.outlineStyle + ' ' + s.outlineWidth + ' ' + s.outlineColor};"""

MOTION = """const dot = document.getElementById('dot');
  return {dot: dot.dataset.state, pulse: getComputedStyle(dot).animationName,
          animations: document.getAnimations().length};"""

def _first_status(page):
    """Waits for the page to show the host's first answer, and answers its text."""
    def shown():
        text = page.run("return document.getElementById('status-text').textContent;")
        return text != "Checking…" and text
    return wait_for("the first status", shown, 20)


def _press_primary(session, page, window):
    """Clicks the primary button with the pointer, as a user does."""
    x, y, _, _ = window_geometry(session, window)
    left, top, width, height = page.run(
        "const r = document.getElementById('btn-primary').getBoundingClientRect();"
        "return [r.left, r.top, r.width, r.height];")
    session.x("xdotool", "mousemove", str(int(x + left + width / 2)),
              str(int(y + top + height / 2)), "click", "1")


def test_page(launcher, test_launcher):
    """The real page with no network: its own faces, its content policy, the bridge under that
    policy, the keyboard's focus ring, and no motion when the desktop asks for none."""
    listener = Listener()
    problems = []

    def expect(name, got, wanted):
        if got != wanted:
            problems.append(f"{name}: got {got!r}, wanted {wanted!r}")

    def attempt_requests(page):
        del listener.heard[:]
        page.run("window.__violations = [];"
                 "document.addEventListener('securitypolicyviolation',"
                 "  (e) => window.__violations.push(e.effectiveDirective));")
        attempts = page.run(f"return ({REQUEST_ATTEMPTS})(arguments[0]);", listener.origin)
        time.sleep(2)
        return attempts, sorted(set(page.run("return window.__violations;")))

    try:
        session = Session()
        # An install that fails after a while, so a press keeps the page busy for that long.
        session.tool("curl", "sleep 4; exit 7\n")
        try:
            page = Driven(session, launcher)
            # The status line shows the host's first answer: the bridge works under the policy.
            status = _first_status(page)
            answer = page.run_async("window.kova.invoke('get_status').then("
                                    "  (r) => arguments[0](typeof r.message), arguments[0]);")
            expect("get_status through the bridge", answer, "string")
            print(f"status line: {status}")

            faces = page.run_async("""const done = arguments[0];
              const context = document.createElement('canvas').getContext('2d');
              const width = (font) => { context.font = font; return context.measureText('KOVA Start Kova').width; };
              // A face that did not load falls back to the generic family behind it, and the
              // text then measures differently with serif and with monospace there.
              const drawn = (face) => width(face + ', serif') === width(face + ', monospace');
              document.fonts.ready.then(() => done({
                drawn: ['22px Michroma', '13px Oxanium', '600 13px Sora', '12px Sora'].filter(drawn),
                loaded: [...document.fonts].filter((f) => f.status === 'loaded')
                  .map((f) => f.family.replace(/"/g, '') + ' ' + f.weight).sort(),
              }));""")
            expect("faces drawing text", faces["drawn"],
                   ["22px Michroma", "13px Oxanium", "600 13px Sora", "12px Sora"])
            expect("faces loaded", faces["loaded"],
                   ["Michroma 400", "Oxanium 500", "Sora 400", "Sora 600"])

            attempts, violations = attempt_requests(page)
            print(f"{len(attempts['made'])} attempts; refused by {violations}")
            expect("what reached the listener under the policy", listener.heard, [])
            expect("strings that ran as code under the policy", attempts["ran"], [])
            expect("directives that refused", violations,
                   ["connect-src", "font-src", "form-action", "frame-src", "img-src", "media-src",
                    "object-src", "script-src", "script-src-elem", "style-src-elem"])

            window = find_window(session)
            session.x("xdotool", "windowfocus", "--sync", window)
            session.x("xdotool", "key", "Tab")
            expect("after Tab", page.run(FOCUS),
                   {"focused": "btn-primary", "ring": "btn-primary",
                    "outline": "solid 2px rgb(204, 255, 0)"})
            _press_primary(session, page, window)
            wait_for("the press to make the page busy",
                     lambda: page.run(MOTION)["dot"] == "busy", 10)
            expect("ring after a pointer press", page.run(FOCUS)["ring"], None)
            expect("motion while busy", page.run(MOTION)["pulse"], "pulse")
            page.close()
        finally:
            session.close()

        # The desktop asks for no animations: GTK's setting, which WebKit turns into
        # prefers-reduced-motion.
        session = Session()
        session.tool("curl", "sleep 4; exit 7\n")
        settings = os.path.join(session.home, ".config", "gtk-3.0")
        os.makedirs(settings)
        with open(os.path.join(settings, "settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-enable-animations=false\n")
        try:
            page = Driven(session, launcher)
            _first_status(page)
            _press_primary(session, page, find_window(session))
            wait_for("the press to make the page busy",
                     lambda: page.run(MOTION)["dot"] == "busy", 10)
            expect("motion while busy, reduced", page.run(MOTION),
                   {"dot": "busy", "pulse": "none", "animations": 0})
            page.close()
        finally:
            session.close()

        # The same attempts from a page served without the policy do arrive: the check above is
        # not vacuous, and it is the policy that stops them.
        session = Session()
        try:
            page = Driven(session, test_launcher, "--scenario=quiet")
            attempts, _ = attempt_requests(page)
            arrived = {line.split()[1] for line in listener.heard if line.startswith("GET ")}
            expect("arrived without the policy", {"/fetch", "/image", "/stylesheet"} <= arrived,
                   True)
            expect("strings that ran as code without the policy", attempts["ran"],
                   ["inline", "eval"])
            print(f"without the policy: {sorted(listener.heard)}")
            page.close()
        finally:
            session.close()
    finally:
        listener.close()
    check(not problems, "\n".join(problems))


def screenshot(launcher, out, scale="1"):
    # At scale 2 the window takes 840 x 1120 screen pixels.
    session = Session(screen=(1920, 1200), extra_env={"GDK_SCALE": scale})
    try:
        session.start([launcher])
        window = find_window(session)
        time.sleep(4)  # the first status poll, and the faces swapped in
        session.x("import", "-window", window, out, timeout=20)
        check(os.path.exists(out), f"no picture at {out}")
        _, _, width, height = window_geometry(session, window)
        check((width, height) == (WIDTH * int(scale), HEIGHT * int(scale)),
              f"the window is {width} x {height} at scale {scale}")
    finally:
        session.close()


def run_test(name, test, args):
    """Runs one scenario: "ok NAME" and status 0, or "FAIL NAME: why" and status 1."""
    try:
        test(*args)
    except Failure as failure:
        print(f"FAIL {name}: {failure}", file=sys.stderr)
        sys.exit(1)
    print(f"ok {name}")


def main(tests):
    """Runs the scenario that the first argument names, with the rest as its arguments."""
    run_test(sys.argv[1], tests[sys.argv[1]], sys.argv[2:])


TESTS = {"no-display": test_no_display, "window": test_window, "bridge": test_bridge,
         "page-recovery": test_page_recovery, "interrupt": test_interrupt,
         "hygiene": test_hygiene, "webdriver": test_webdriver, "page": test_page,
         "screenshot": screenshot}

if __name__ == "__main__":
    main(TESTS)
