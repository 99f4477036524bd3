"""A W3C WebDriver client for a launcher that WebKitWebDriver starts with --automation, and what
a scenario does with its page."""
import base64
import json
import signal
import subprocess
import urllib.error
import urllib.request

from .displays import click
from .scenario import Failure, wait_for
from .session import free_port, port_open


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
