"""What every scenario and every other module of the harness leans on: the launcher's fixed
facts, failing, waiting, reading a file, and running a scenario by its name."""
import os
import sys
import time

SCREEN = (1280, 800)
WIDTH, HEIGHT = 420, 560
APP_ID = "dev.zedivuv.kova"
GATEWAY_PORT = 18792
GATEWAY = f"http://127.0.0.1:{GATEWAY_PORT}"
# The folder of the tests' shared files (request_attempts.js, say), above this package.
SUPPORT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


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


def read(path):
    """A file's text, or "" while it does not exist."""
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""
