#!/usr/bin/python3
"""What a browser would bring along and the launcher must not: keys and mouse buttons that
reload or move in history, permissions, the right-click menu; and what a screen reader finds.

    browser_test.py keys          TEST_LAUNCHER
    browser_test.py permissions   TEST_LAUNCHER
    browser_test.py right-click   LAUNCHER TEST_LAUNCHER
    browser_test.py screen-reader LAUNCHER

The last two read the window through AT-SPI: run with /usr/bin/python3, for Debian's pyatspi.
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import (HEIGHT, WIDTH, Failure, Lines, Problems, Session,  # noqa: E402
                     accessible_env, accessible_nodes, check, click, find_window, kova_windows,
                     main, start_accessible, start_openbox, wait_for, window_geometry)

BROWSER_KEYS = ["F5", "ctrl+r", "ctrl+shift+r", "shift+F5", "ctrl+F5", "alt+Left", "alt+Right",
                "alt+Home", "BackSpace", "shift+BackSpace", "XF86Back", "XF86Forward",
                "XF86Reload", "XF86Refresh"]
# Before the checks that nothing happened: longer than the same thing takes when it does (a move
# in history reported, a menu shown), which each test measures on its control.
NOTHING_WAIT_S = 3


def keys(test_launcher):
    """No key a browser binds reloads the page or moves in its history; the page's own keys
    (Tab, Space, Enter) still reach it."""
    with Session() as session:
        start_openbox(session)
        app = session.start([test_launcher, "--scenario=keys"])
        lines = Lines(app)
        check(lines.report(60).get("loaded"), "the page did not load")
        window = find_window(session)
        session.x("xdotool", "windowactivate", "--sync", window)
        session.x("xdotool", "key", "--delay", "150", *BROWSER_KEYS)
        # A mouse's side buttons, which browsers take for Back and Forward; in the top corner,
        # ahead of the button, so that Tab still reaches it next.
        click(session, window, 3, 3, "8")
        click(session, window, 3, 3, "9")
        report = lines.no_report(NOTHING_WAIT_S)
        check(report is None, f"a browser key reached the page's history or reloaded it: {report}")
        # Tab to the page's button and press it with Space: the press goes back in the page's
        # history, which the page reports, so a move the keys had made would have been seen.
        session.x("xdotool", "key", "--delay", "300", "Tab", "space")
        pressed = time.monotonic()
        check(lines.report(10) == {"pressed": "key"}, "Space did not press")
        check(lines.report(10) == {"moved": ""}, "the move was not seen")
        took = time.monotonic() - pressed
        check(took < NOTHING_WAIT_S, f"a move took {took:.1f} s to be reported, longer than the "
                                     "wait that found none")
        session.x("xdotool", "key", "Return")
        check(lines.report(10) == {"pressed": "key"}, "Enter did not press")
        print(f"{len(BROWSER_KEYS)} keys and two mouse buttons moved nothing")


def permissions(test_launcher):
    """Whatever the page asks the desktop for is refused, and the window keeps its size."""
    with Session() as session:
        start_openbox(session)
        app = session.start([test_launcher, "--scenario=permissions"])
        lines = Lines(app)
        asked = lines.report(60)["permissions"]
        window = find_window(session)
        # Pointer lock and full screen need a user gesture.
        click(session, window, WIDTH // 2, HEIGHT // 2)
        gesture = lines.report(20)["gesture"]
        print("asked:", json.dumps(asked), json.dumps(gesture))
        problems = Problems()
        problems.one_of("geolocation", asked["geolocation"], ["denied"])
        problems.one_of("notifications", asked["notifications"], ["denied"])
        # Refused before any device is looked for, or, with none here, for want of one.
        problems.one_of("camera and microphone", asked["camera_and_microphone"],
                        ["NotAllowedError", "OverconstrainedError", "NotFoundError"])
        # WebKit shows a refusal as "prompt" until the page has been refused once (so that a page
        # cannot tell a refusal from a question not yet asked); it never shows "granted".
        for when in ("states_before", "states_after"):
            for name, state in asked[when].items():
                problems.one_of(f"{name} state {when}", state, ["denied", "prompt"])
        problems.one_of("geolocation state after its refusal",
                        asked["states_after"]["geolocation"], ["denied"])
        problems.one_of("full screen offered", asked["fullscreen_enabled"], [False, "no api"])
        problems.one_of("pointer lock", gesture["pointer_lock"], ["refused"])
        problems.one_of("full screen", gesture["fullscreen"], ["no api"] +
                        [f"refused ({name})" for name in ("TypeError", "NotAllowedError")])
        problems.one_of("still held", gesture["held"],
                        [{"pointer_lock": False, "fullscreen": False}])
        # A window made full screen would have been resized by openbox by now.
        time.sleep(NOTHING_WAIT_S)
        problems.one_of("window size", window_geometry(session, window)[2:], [(WIDTH, HEIGHT)])
        state = session.x("xprop", "-id", window, "_NET_WM_STATE")
        problems.one_of("full screen state", "FULLSCREEN" in state, [False])
        problems.check()


def menu_items(pyatspi):
    return [n.name for n in accessible_nodes(pyatspi, pyatspi.ROLE_MENU_ITEM)]


def right_click(launcher, test_launcher):
    """A right-click anywhere on the page opens no menu of browser actions; on selected text,
    Copy alone."""
    with Session() as session:
        app, pyatspi = start_accessible(session, launcher)
        window = find_window(session)
        # Laid out, so that a click lands on the page: its buttons are in the accessible tree.
        wait_for("the page's buttons", lambda: accessible_nodes(pyatspi, pyatspi.ROLE_PUSH_BUTTON),
                 60)
        # The empty top, the logo, the status line and the primary button.
        for at in (0.1, 0.3, 0.47, 0.6):
            click(session, window, WIDTH // 2, HEIGHT * at, "3")
            time.sleep(NOTHING_WAIT_S)
            items = menu_items(pyatspi)
            check(not items, f"a right-click at {at:.0%} of the height showed {items}")
        check(app.poll() is None, "the launcher ended")
        # Gone before the next starts, which would otherwise hand itself to it on the bus.
        app.kill()
        app.wait()
        wait_for("the first window to go", lambda: not kova_windows(session), 10)

        # The control: text on the probe page, selected, does get its menu.
        probe = session.start([test_launcher, "--scenario=quiet"], env=accessible_env(session),
                              stdout=subprocess.DEVNULL)
        window = find_window(session)
        try:
            wait_for("the probe page's link", lambda: [n for n in accessible_nodes(
                pyatspi, pyatspi.ROLE_LINK) if n.name == "mail"], 60)
        finally:
            check(probe.poll() is None, f"the probe launcher ended: {probe.errors()}")
        x, y, _, _ = window_geometry(session, window)
        session.x("xdotool", "mousemove", str(x + 40), str(y + 24), "click", "--repeat", "3", "1")
        session.x("xdotool", "click", "3")
        clicked = time.monotonic()
        items = wait_for("the menu on selected text", lambda: menu_items(pyatspi), 10)
        took = time.monotonic() - clicked
        check(items == ["Copy"], f"the menu on selected text has {items}")
        check(took < NOTHING_WAIT_S, f"the menu took {took:.1f} s to show, longer than the wait "
                                     "that found none")
        print(f"no menu on the page; {items} on selected text, shown in {took:.1f} s")


def screen_reader(launcher):
    """What a screen reader finds: the three buttons by name, and the status line as a live
    region."""
    with Session() as session:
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
        found = attributes(status)
        check(found.get("live") == "polite" and found.get("atomic") == "true",
              f"the status line is no live region: {found}")
        # What is announced: the region's own text, the page's first answer.
        text = status.queryText().getText(0, -1)
        check(text == "Ready to install Kova", f"the status line reads {text!r}")
        print(f"buttons {last}; the status line: {status.getRoleName()} {text!r}, live "
              f"{found.get('live')}, atomic {found.get('atomic')}")
        check(app.poll() is None, "the launcher ended")


SCENARIOS = {"keys": keys, "permissions": permissions, "right-click": right_click,
             "screen-reader": screen_reader}

if __name__ == "__main__":
    main(SCENARIOS)
