"""The private session a scenario runs in: a temporary HOME, a folder of stand-in tools, an
Xvfb, and the programs started in it, all ended and removed when it closes; the ports, and what
the session reads from its programs (their output lines, their exit).

Nothing here touches the developer's own HOME or PATH: a session's programs see its temporary
HOME and a PATH of its tools folder before /usr/bin:/bin, so there is no kova and no uv.
"""
import json
import os
import queue
import shutil
import socket
import subprocess
import tempfile
import threading
import time

from .displays import start_xvfb
from .proc import kill, with_home
from .scenario import GATEWAY_PORT, SCREEN, Failure, check, read, wait_for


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
        self.bus = None  # the private session bus, once start_bus has started it
        try:
            self.display = start_xvfb(self, screen) if display else None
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
            kill(group, group=True)
        for pid in with_home(self.home):
            kill(pid)
        # A desktop portal reached through a session bus mounts its document store under
        # XDG_RUNTIME_DIR; once its server has gone, the dead mount would stop the removal.
        with open("/proc/self/mounts") as mounts:
            for line in mounts:
                point = line.split()[1].replace("\\040", " ")
                if point.startswith(self.dir + "/"):
                    subprocess.run(["umount", "-l", point], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)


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
