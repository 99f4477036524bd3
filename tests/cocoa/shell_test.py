"""The Cocoa shell under GNUstep and Xvfb, with the WebKit stand-in: the window, the menus, the
ways out, the Dock, reopening, and what the shell carries between WebKit and the launcher.

    shell_test.py PROBE FAKE_GATEWAY [SCENARIO...]

Runs every scenario (or those named) and prints "N passed, N failed"."""
import json
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import (GATEWAY, GATEWAY_PORT, HEIGHT, SCREEN, WIDTH, Failure, Probe,  # noqa: E402
                     Problems, Session, check, expect_exit, find_window,
                     port_open, read, settle, wait_for, window_geometry)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PROBE, FAKE_GATEWAY = sys.argv[1:3]


def window():
    with Session() as session:
        probe = Probe(session, PROBE)
        facts = probe.ask("window")
        problems = Problems()
        problems.equal("size", facts["frame"][2:], [WIDTH, HEIGHT])
        problems.equal("screen", facts["screen"], list(SCREEN))
        problems.equal("title", facts["title"], "Kova")
        problems.equal("resizable", facts["resizable"], False)
        problems.equal("closable", facts["closable"], True)
        problems.equal("miniaturizable", facts["miniaturizable"], True)
        # Dark before the page's first paint: the page's own background colour.
        problems.equal("background", [round(c) for c in facts["background"]], [4, 6, 10])
        # As the display sees it: centred on the screen.
        problems.equal("on the screen", window_geometry(session, find_window(session)),
                       ((SCREEN[0] - WIDTH) // 2, (SCREEN[1] - HEIGHT) // 2, WIDTH, HEIGHT))
        problems.check()


def no_session():
    # Outside a graphical session (no display here), before any window.
    with Session(display=False) as session:
        process = session.start([PROBE], stdin=subprocess.DEVNULL)
        expect_exit(process, 101, 15)
        errors = process.errors()
        check(errors.startswith("error while running Kova launcher: no graphical login session"),
              f"standard error: {errors[-500:]!r}")


# (menu, item, action, key, modifiers); "" is no key.
MENUS = [
    ("Kova", "About Kova", "showAbout:", "", []),
    ("Kova", "Update Kova", "updateKova:", "", []),
    ("Kova", "Services", "submenuAction:", "", []),
    ("Kova", "Hide Kova", "hide:", "h", ["command"]),
    ("Kova", "Hide Others", "hideOtherApplications:", "h", ["command", "option"]),
    ("Kova", "Show All", "unhideAllApplications:", "", []),
    ("Kova", "Quit Kova", "terminate:", "q", ["command"]),
    ("File", "Close", "performClose:", "w", ["command"]),
    ("Edit", "Undo", "undo:", "z", ["command"]),
    ("Edit", "Redo", "redo:", "Z", ["command"]),
    ("Edit", "Cut", "cut:", "x", ["command"]),
    ("Edit", "Copy", "copy:", "c", ["command"]),
    ("Edit", "Paste", "paste:", "v", ["command"]),
    ("Edit", "Select All", "selectAll:", "a", ["command"]),
    ("View", "Enter Full Screen", "toggleFullScreen:", "f", ["command", "control"]),
    ("Window", "Minimize", "performMiniaturize:", "m", ["command"]),
    ("Window", "Zoom", "performZoom:", "", []),
    ("Window", "Bring All to Front", "arrangeInFront:", "", []),
]


def menus():
    with Session() as session:
        facts = Probe(session, PROBE).ask("menus")
        problems = Problems()
        problems.equal("menus", [menu["title"] for menu in facts["menus"]],
                       ["Kova", "File", "Edit", "View", "Window", "Help"])
        got = [(menu["title"], item["title"], item["action"], item["key"], item["modifiers"])
               for menu in facts["menus"] for item in menu["items"]]
        # AppKit lists the open windows in the Window menu after ours.
        got = [entry for entry in got if entry[2] != "makeKeyAndOrderFront:"]
        problems.equal("items", got, MENUS)
        problems.equal("services menu", facts["services"], "Services")
        problems.equal("windows menu", facts["windows"], "Window")
        problems.equal("help menu", facts["help"], "Help")
        problems.check()


# How the launcher is asked to end, and the status it ends with.
WAYS_OUT = [
    ("Quit Kova", lambda probe: probe.ask("press /Quit Kova"), 0),
    ("File, Close", lambda probe: probe.ask("press File/Close"), 0),
    ("SIGTERM", lambda probe: probe.process.send_signal(signal.SIGTERM), -signal.SIGTERM),
    ("SIGHUP", lambda probe: probe.process.send_signal(signal.SIGHUP), -signal.SIGHUP),
    ("SIGINT", lambda probe: probe.process.send_signal(signal.SIGINT), -signal.SIGINT),
]


def port_free():
    # Another launcher's test may hold the gateway's port for a while on a shared machine.
    wait_for(f"127.0.0.1:{GATEWAY_PORT} to be free", lambda: not port_open(GATEWAY_PORT), 120)


def ways_out():
    problems = Problems()
    for name, ask, status in WAYS_OUT:
        with Session() as session:
            port_free()
            session.start_gateway(FAKE_GATEWAY)
            probe = Probe(session, PROBE)
            # The launcher's way out flushes every stream before the process ends; a signal
            # that ended the process by itself would lose this line.
            unflushed = session.path("unflushed")
            check(probe.ask(f"unflushed {unflushed}")["opened"], "the probe opened no stream")
            ask(probe)
            try:
                expect_exit(probe.process, status, 15)
            except Failure as failure:
                problems.found.append(f"{name}: {failure}")
            problems.equal(f"{name}: through the way out", read(unflushed), "unflushed\n")
            problems.equal(f"{name}: the gateway runs on", port_open(GATEWAY_PORT), True)
    problems.check()


def dock():
    with Session() as session:
        port_free()
        uv_log = session.path("uv.log")
        session.install_tools("exit 0\n")
        session.tool("uv", f'echo "$@" >> "{uv_log}"\n',
                     os.path.join(session.home, ".local", "bin"))
        gateway = session.start_gateway(FAKE_GATEWAY)
        # A desk named on the command line (open --args) opens once the window is open.
        probe = Probe(session, PROBE, "--desk=control")
        problems = Problems()
        opened = settle(session.opened, lambda got: got, 10)
        problems.equal("--desk=control opens", opened, [GATEWAY + "/control/"])
        problems.equal("items", probe.ask("dock")["dock"],
                       ["Trading Terminal", "Control", "Update Kova"])
        for item, address in (("Trading Terminal", "/trade/"), ("Control", "/control/")):
            before = session.opened().count(GATEWAY + address)
            probe.ask(f"dock {item}")
            opened = settle(session.opened,
                            lambda got: got.count(GATEWAY + address) > before, 10)
            problems.equal(f"{item} opens", opened.count(GATEWAY + address), before + 1)
        # With no gateway to stop first, the update goes straight to uv.
        gateway.kill()
        wait_for("the gateway's end", lambda: not port_open(GATEWAY_PORT), 10)
        probe.ask("hide")
        probe.ask("dock Update Kova")
        upgraded = settle(lambda: read(uv_log), lambda got: "tool upgrade kova" in got, 15)
        problems.equal("Update Kova runs", "tool upgrade kova" in upgraded, True)
        problems.equal("the window comes forward for it", probe.ask("shown")["visible"], True)
        problems.check()


def notices():
    with Session() as session:
        port_free()
        probe = Probe(session, PROBE)
        # No gateway: the desk is refused, and the sentence is the page's to show once loaded.
        probe.ask("dock Control")
        time.sleep(1)
        problems = Problems()
        problems.equal("scripts before the page has loaded", probe.ask("page")["scripts"], [])
        probe.ask("finish")
        scripts = settle(lambda: probe.ask("page")["scripts"], lambda got: got, 5)
        problems.equal("notices once loaded", len(scripts), 1)
        problems.equal("the notice", all("kova-notice" in script and "Start Kova first" in script
                                         for script in scripts), True)
        probe.ask("dock Control")
        scripts = settle(lambda: probe.ask("page")["scripts"], lambda got: len(got) > 1, 5)
        problems.equal("a notice to a loaded page", len(scripts), 2)
        problems.check()


def reopen():
    with Session() as session:
        probe = Probe(session, PROBE)
        probe.ask("hide")
        check(not probe.ask("shown")["visible"], "the window still shows after orderOut:")
        probe.ask("reopen")
        shown = probe.ask("shown")
        check(shown["visible"] and shown["key"], f"after a click on the Dock icon: {shown}")


CONTENT_TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
                 ".css": "text/css", ".png": "image/png", ".woff2": "font/woff2"}
# Addresses that are no file of the page, under its scheme.
NOT_FILES = ["kova://app/missing.html", "kova://app/assets/", "kova://app/INDEX.HTML",
             "kova://other/index.html", "kova://app/index.html.bak"]


def page_files():
    page = os.path.join(ROOT, "page")
    for folder, _, names in os.walk(page):
        for name in names:
            path = os.path.join(folder, name)
            key = "/" + os.path.relpath(path, page)
            if os.path.splitext(name)[1] in CONTENT_TYPES:
                yield key, path


def scheme():
    with Session() as session:
        probe = Probe(session, PROBE)
        problems = Problems()
        files = list(page_files())
        check(files, "no page files found")
        for key, path in files:
            got = probe.ask(f"request kova://app{key}")
            with open(path, "rb") as f:
                wanted = f.read().hex()
            problems.equal(f"{key} status", got.get("status"), 200)
            problems.equal(f"{key} type", got.get("headers", {}).get("Content-Type"),
                           CONTENT_TYPES[os.path.splitext(key)[1]])
            problems.equal(f"{key} body", got.get("body") == wanted, True)
            problems.equal(f"{key} length", got.get("headers", {}).get("Content-Length"),
                           str(len(wanted) // 2))
            problems.equal(f"{key} finished", got.get("finished"), True)
            policy = got.get("headers", {}).get("Content-Security-Policy", "")
            problems.equal(f"{key} policy", "default-src 'none'" in policy, True)
        for address in NOT_FILES:
            got = probe.ask(f"request {address}")
            problems.equal(f"{address} status", got.get("status"), 404)
            problems.equal(f"{address} type", got.get("headers", {}).get("Content-Type"),
                           "text/plain")
            problems.equal(f"{address} body", got.get("body"), "")
            policy = got.get("headers", {}).get("Content-Security-Policy", "")
            problems.equal(f"{address} policy", "default-src 'none'" in policy, True)
        problems.check()


PAGE = "kova://app/index.html"
GOOD = '{"secret":"@SECRET@","command":"probe_echo","args":{"n":1}}'


def deep(levels):
    return '{"secret":"@SECRET@","command":"probe_echo","args":' + "[" * levels + "]" * levels + "}"


# (case, from the main frame, page shown, body): each refused without running the command.
REFUSED = [
    ("a frame inside the page", False, PAGE, GOOD),
    ("another page in the view", True, "https://example.com/", GOOD),
    ("a file page in the view", True, "file:///index.html", GOOD),
    ("no secret", True, PAGE, '{"command":"probe_echo","args":{"n":1}}'),
    ("a wrong secret", True, PAGE, GOOD.replace("@SECRET@", "0" * 64)),
    ("not JSON", True, PAGE, "probe_echo"),
    ("too deep", True, PAGE, deep(100)),
    ("too large", True, PAGE, GOOD[:-1] + ',"pad":"' + "x" * 65536 + '"}'),
]


def bridge():
    with Session() as session:
        probe = Probe(session, PROBE)
        problems = Problems()
        for case, main_frame, page, body in REFUSED:
            got = probe.ask(f"message {int(main_frame)} {page} {body}")
            reply = eval_reply(got)
            problems.equal(f"{case}: ok", reply.get("ok"), False)
        problems.equal("commands run for refused messages", probe.echoes(0.5), [])
        got = eval_reply(probe.ask(f"message 1 {PAGE} {GOOD}"))
        problems.equal("a good call's reply", got, {"ok": True, "value": {"n": 1}})
        problems.equal("a good call runs its command", probe.echoes(0.5), ['{"n":1}'])
        facts = probe.ask("page")
        problems.equal("the bridge's script", facts["user_scripts"],
                       [{"at_start": True, "main_frame_only": True}])
        problems.check()


def eval_reply(report):
    check(not report.get("error"), f"the reply came as an error: {report}")
    return json.loads(report["reply"])


# (address, target: the main frame or none, as a link to a new window, allowed in the window,
# handed to the system's opener)
NAVIGATIONS = [
    ("kova://app/index.html", "main", True, False),
    ("about:blank", "main", True, False),
    ("https://example.com/", "main", False, False),
    ("file:///etc/passwd", "main", False, False),
    ("kova://other/index.html", "main", False, False),
    ("https://example.com/new", "none", False, True),
    ("mailto:someone@example.com", "none", False, True),
    ("file:///etc/hosts", "none", False, False),
]
# window.open(): (address, handed to the opener)
OPENED = [("https://example.com/opened", True), ("file:///etc/group", False)]


def navigation():
    with Session() as session:
        probe = Probe(session, PROBE)
        problems = Problems()
        for url, target, allowed, handed in NAVIGATIONS:
            got = probe.ask(f"navigate {target} {url}")
            problems.equal(f"{url} ({target}) decided", got["decided"], True)
            problems.equal(f"{url} ({target}) allowed", got["allowed"], allowed)
        for url, handed in OPENED:
            problems.equal(f"window.open({url}) makes a view", probe.ask(f"open {url}")["view"],
                           False)
        wanted = sorted([url for url, _, _, handed in NAVIGATIONS if handed] +
                        [url for url, handed in OPENED if handed])
        # The opener runs on a thread of its own: wait for all, then make sure of no more.
        settle(session.opened, lambda got: len(got) >= len(wanted), 10)
        time.sleep(0.5)
        problems.equal("handed to the opener", sorted(session.opened()), wanted)
        problems.check()


def page_lost_text():
    source = read(os.path.join(ROOT, "app", "launcher.cc"))
    literal = re.search(r"kPageLostText =\s*((?:\"(?:[^\"\\]|\\.)*\"\s*)+);", source).group(1)
    parts = re.findall(r"\"((?:[^\"\\]|\\.)*)\"", literal)
    # The literal's escapes (\n, \u201c) read as JSON's.
    return json.loads('"' + "".join(parts) + '"')


def page_ending():
    with Session() as session:
        probe = Probe(session, PROBE)
        start = probe.ask("page")["loads"]
        check(start == ["kova://app/index.html"], f"the first load: {start}")
        problems = Problems()
        # The launcher reloads twice, then gives the page up on the third end within 30 s.
        for loads in (2, 3):
            probe.ask("end")
            got = settle(lambda: probe.ask("page"), lambda facts: len(facts["loads"]) >= loads, 5)
            problems.equal(f"loads after end {loads - 1}", got["loads"],
                           ["kova://app/index.html"] * loads)
            problems.equal(f"view after end {loads - 1}", got["view"], True)
        probe.ask("end")
        lost = settle(lambda: probe.ask("page"), lambda facts: not facts["view"], 5)
        problems.equal("the view after the third end", lost["view"], False)
        problems.equal("the page-lost text", lost.get("label"), page_lost_text())
        problems.equal("the text can be selected", lost.get("label_selectable"), True)
        problems.check()


SCENARIOS = {
    "no_session": no_session, "window": window, "menus": menus, "ways_out": ways_out, "dock": dock, "notices": notices,
    "reopen": reopen,
    "scheme": scheme, "bridge": bridge, "navigation": navigation, "page_ending": page_ending,
}


def run(names):
    passed = failed = 0
    for name in names:
        began = time.monotonic()
        try:
            SCENARIOS[name]()
            passed += 1
            print(f"ok {name} ({time.monotonic() - began:.1f} s)", flush=True)
        except Failure as failure:
            failed += 1
            print(f"FAIL {name}: {failure}", flush=True)
    print(f"cocoa: {passed} passed, {failed} failed")
    return failed == 0


if __name__ == "__main__":
    sys.exit(0 if run(sys.argv[3:] or list(SCENARIOS)) else 1)
