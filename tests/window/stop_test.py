#!/usr/bin/env python3
"""Stop in the real window, with real signals: the gateway is asked to finish, and does.

    stop_test.py LAUNCHER FAKE_GATEWAY

The launcher runs under its own Xvfb with a temporary HOME holding a fake uv and a fake kova that
becomes the fake gateway in its draining mode: after SIGTERM it keeps answering for a moment,
then leaves a mark and exits 0. Start and Stop are pressed with the pointer. Stop must let it
finish (the mark), show "Stopping…" meanwhile, end at "Offline", and take about the drain, not
the grace that a gateway ignoring SIGTERM would cost.
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # the fixtures imported below stay out of the source tree
sys.path.insert(0, HERE)

from window_test import (Driven, Session, _first_status, _port_open,  # noqa: E402
                         _press_primary, check, find_window, process_state, run_test,
                         wait_for)

DRAIN_MS = 800
STOP_GRACE_S = 5  # kStopGrace in runtime/process.h


def text_of(page, element):
    return page.run(f"const e = document.getElementById('{element}');"
                    "return e.hidden ? null : e.textContent;")


def test_stop_lets_the_gateway_finish(launcher, fake_gateway):
    session = Session()
    gateway_pid = None
    page = None
    try:
        check(not _port_open(18792), "127.0.0.1:18792 is held by another program")
        mark = os.path.join(session.home, "drained")
        session.install_tools('echo $$ > "$HOME/kova.pid"\n'
                              f"exec '{fake_gateway}' --on-term drain --drain-ms {DRAIN_MS} "
                              f"--mark-file '{mark}' kova gateway run\n")
        page = Driven(session, launcher)
        window = find_window(session)
        shown = _first_status(page)
        check(shown == "Offline", f"the first status was {shown!r}")

        _press_primary(session, page, window)
        wait_for("Online", lambda: text_of(page, "status-text") == "Online — desk is ready", 60)
        pid_file = os.path.join(session.home, "kova.pid")
        gateway_pid = int(open(pid_file).read())
        check(text_of(page, "btn-primary") == "Stop Kova", "the primary button is not Stop")

        pressed = time.monotonic()
        _press_primary(session, page, window)
        wait_for("Stopping…", lambda: text_of(page, "progress") == "Stopping…", 5)
        wait_for("Offline", lambda: text_of(page, "status-text") == "Offline", 30)
        took = time.monotonic() - pressed

        check(os.path.exists(mark) and open(mark).read() == "drained\n",
              "the gateway did not get SIGTERM and finish: no mark")
        wait_for("the gateway to be reaped", lambda: process_state(gateway_pid) is None, 5)
        check(not _port_open(18792), "the port is still taken after Offline")
        check(took >= DRAIN_MS / 1000, f"Stop answered in {took:.2f} s, before the drain was over")
        check(took < STOP_GRACE_S, f"Stop took {took:.2f} s: the grace, not the drain")
        print(f"Stop of a gateway draining for {DRAIN_MS} ms: Offline shown {took:.2f} s "
              "after the press")
    finally:
        if page:
            page.close()
        if gateway_pid and process_state(gateway_pid) not in (None, "Z"):
            os.kill(gateway_pid, 9)
        session.close()


if __name__ == "__main__":
    run_test("stop", test_stop_lets_the_gateway_finish, sys.argv[1:])
