"""The Cocoa shell under GNUstep: its probe launcher (tests/cocoa/shell_probe.mm), started in a
session and driven one command a line over its standard input, each answered by a report."""
import json
import queue
import subprocess
import time

from .scenario import Failure, check
from .session import Lines


class Probe:
    """The probe launcher in `session`, with its window open."""

    def __init__(self, session, probe, *args):
        self.process = session.start([probe, *args], stdin=subprocess.PIPE)
        self.lines = Lines(self.process)
        self.lines.expect("ready", 30)
        self.echoed = []

    def ask(self, command, timeout=10):
        """Sends one command and answers its report."""
        check(self.process.poll() is None,
              f"the probe ended ({self.process.returncode}): {self.process.errors()[-2000:]}")
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return json.loads(self.next_line("report ", timeout))

    def next_line(self, prefix, timeout):
        """The rest of the next line starting with `prefix`; the echo lines on the way are kept
        for echoes()."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            check(left > 0, f"no line starting {prefix!r} within {timeout} s")
            try:
                line = self.lines.queue.get(timeout=left)
            except queue.Empty:
                continue
            if line.startswith("echo "):
                self.echoed.append(line[5:])
            if line.startswith(prefix):
                return line[len(prefix):]

    def echoes(self, timeout):
        """The arguments of every probe_echo command that has run, as its lines said, waiting
        `timeout` for more; then forgotten."""
        try:
            self.next_line("\0", timeout)  # no line starts so: reads until the time is up
        except Failure:
            pass
        ran, self.echoed = self.echoed, []
        return ran
