"""A small W3C WebDriver client over plain HTTP, enough to drive the launcher's window.

Every request carries a time limit, so a driver or browser that stops answering fails the test
instead of hanging it.
"""
import base64
import json
import signal
import subprocess
import time
import urllib.error
import urllib.request

ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"


class WebDriverError(Exception):
    pass


def request(url, body=None, method=None, timeout=30):
    data = json.dumps(body).encode() if body is not None else None
    method = method or ("POST" if data is not None else "GET")
    req = urllib.request.Request(url, data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=timeout) as response:
            return json.loads(response.read() or b"{}")
    except urllib.error.HTTPError as error:
        raise WebDriverError(f"{method} {url}: {error.code} {error.read()[:500]!r}") from None
    except (urllib.error.URLError, TimeoutError, ConnectionError) as error:
        raise WebDriverError(f"{method} {url}: {error}") from None


class Browser:
    """One WebDriver session on a running WebKitWebDriver."""

    def __init__(self, driver_url, binary, args, timeout=60):
        capabilities = {"capabilities": {"alwaysMatch": {
            "browserName": "dizi-zizeruva",
            "webkitgtk:browserOptions": {"binary": binary, "args": args},
        }}}
        started = time.monotonic()
        created = request(driver_url + "/session", capabilities, timeout=timeout)
        self.started_in = time.monotonic() - started
        self.url = f"{driver_url}/session/{created['value']['sessionId']}"

    def call(self, path, body=None, method=None, timeout=30):
        return request(self.url + path, body, method, timeout)["value"]

    def current_url(self):
        return self.call("/url")

    def run(self, script, *args):
        """Runs a script in the page and returns its value."""
        return self.call("/execute/sync", {"script": script, "args": list(args)})

    def click(self, selector):
        element = self.call("/element", {"using": "css selector", "value": selector})
        self.call(f"/element/{element[ELEMENT_KEY]}/click", {})

    def screenshot(self, path):
        """Saves the page as the window shows it (a PNG) and returns its bytes."""
        png = base64.b64decode(self.call("/screenshot", timeout=30))
        with open(path, "wb") as f:
            f.write(png)
        return png

    def quit(self):
        try:
            request(self.url, method="DELETE", timeout=15)
        except WebDriverError:
            pass  # the browser may already be gone; the caller cleans up processes anyway


def stop_driver(driver):
    if driver.poll() is None:
        driver.send_signal(signal.SIGTERM)
        try:
            driver.wait(timeout=10)
        except subprocess.TimeoutExpired:
            driver.kill()
            driver.wait()
