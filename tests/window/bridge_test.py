#!/usr/bin/python3
"""The script bridge inside the real WebKit: the probe page of the test launcher calls it every
way it can and reports what it got; new windows go to the default handler; closing while a
command holds the worker ends the launcher at once.

    bridge_test.py bridge TEST_LAUNCHER
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import (HEIGHT, WIDTH, Lines, Problems, Session, check, click,  # noqa: E402
                     close_window, expect_exit, find_window, main, wait_for)

REFUSED = json.dumps({"ok": False,
                      "value": "command refused: only the launcher page may call commands"},
                     separators=(",", ":"))
HANDLED = ["https://example.invalid/opened", "mailto:someone@example.invalid"]


def bridge(test_launcher):
    with Session() as session:
        app = session.start([test_launcher])
        lines = Lines(app)
        report = lines.report(60)
        print("page reported:", json.dumps(report))
        expect_answers(report)

        # New windows: only web, mail and telephone addresses reach the default handler. The
        # refused ones are asked for in the same click, so they would arrive with these.
        window = find_window(session)
        click(session, window, WIDTH // 2, HEIGHT // 2)
        lines.report(20)
        wait_for("the default handler to be called twice", lambda: len(session.opened()) >= 2, 20)
        time.sleep(2)
        check(sorted(session.opened()) == HANDLED,
              f"handed to the default handler: {session.opened()}")

        # Closing while a command still holds the worker ends the process at once.
        lines.expect("sleeping", 20)
        check(app.poll() is None, f"the launcher ended by itself ({app.returncode}): "
                                  f"{app.errors()}")
        started = time.monotonic()
        close_window(session.display, window)
        expect_exit(app, 0, 10)
        print(f"closed with a command running in {time.monotonic() - started:.2f} s")


def expect_answers(report):
    problems = Problems()
    for name, key, wanted in [
        ("error", "error", None),
        ("invoke", "invoke_type", "function"),
        ("window.kova enumerable", "kova_enumerable", False),
        ("window.kova members", "kova_keys", ["invoke"]),
        ("secret visible", "secret_visible", False),
        ("unknown command", "unknown", {"rejected": "command no_such not found"}),
        ("case variant", "case_variant", {"rejected": "command Get_Status not found"}),
        ("failing command", "failure", {"rejected": "The test command failed."}),
        ("get_status with extra keys", "status_message_type", "string"),
        ("order", "order", ["sleep", "status1", "status2", "status3"]),
        ("no command", "no_command", {"rejected": "malformed command request"}),
        ("a function for arguments", "function_args", {"rejected": "malformed command request"}),
        ("which a number", "number_which",
         {"rejected": "argument `which` of command open_desk must be a string, not number"}),
        ("deeply nested arguments", "nested_args",
         {"rejected": "command request too deeply nested"}),
        ("multi-megabyte argument", "megabytes", {"rejected": "command request too large"}),
        ("burst of get_status", "burst", {"statuses": 1000, "other": []}),
        ("after refused navigation", "after_navigation", "kova://app/index.html"),
    ]:
        problems.equal(name, report.get(key), wanted)
    frames = report.get("frames") or {}
    problems.equal("frames reported", sorted(frames), ["same_origin", "sandboxed"])
    for frame, result in frames.items():
        problems.equal(f"{frame} frame's window.kova", result.get("kova"), "undefined")
        if result.get("posted") != "no handler":
            problems.equal(f"{frame} frame's message", result.get("posted"), REFUSED)
    problems.check()


SCENARIOS = {"bridge": bridge}

if __name__ == "__main__":
    main(SCENARIOS)
