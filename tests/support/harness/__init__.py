"""What the window and end-to-end tests share, a module a job. `from harness import NAME` finds
every helper; the module that owns it is where to read it:

  scenario   the launcher's fixed facts (SCREEN, WIDTH, HEIGHT, APP_ID, GATEWAY_PORT, GATEWAY,
             SUPPORT); failing and waiting: Failure, check, Problems, wait_for, settle; read (a
             file, or "" before it exists); main (runs the scenario its command line names)
  session    Session: a temporary HOME, a tools folder on PATH, an Xvfb; its programs (start,
             tool, install_tools, start_gateway, x for a desktop tool whose failure fails the
             test), ended and removed on close. Lines (a program's output lines), expect_exit,
             port_open, free_port, gateway_port_free
  displays   start_xvfb; windows through X11's tools: kova_windows, find_window, window_geometry,
             click, active_window, comes_forward; start_openbox, start_weston, start_sway
  xlib       libX11 through ctypes: close_window (as a window manager asks), StartupMessages
  bus        start_bus (a private session bus), activations (whom it started a service for),
             desktop_entry; AT-SPI: accessible_env, start_accessible, accessible_nodes
  proc       processes read from /proc: process_stat, process_table, process_state, running,
             children, web_processes, descriptors, listed_descriptors; pid_in (a pid a stand-in
             tool wrote), kill (a process or its group)
  cocoa      Probe: the Cocoa shell's probe launcher under GNUstep, driven line by line
  webdriver  Driven (a launcher under WebKitWebDriver, and its page), webdriver_request,
             first_status, press_primary

Nothing here touches the developer's own HOME or PATH: a session's programs see its temporary
HOME and a PATH of its tools folder before /usr/bin:/bin, so there is no kova and no uv.

Adding a scenario:
  1. Write `def name(args...)` in the file of its theme under tests/window/ (startup, window,
     bridge, page, desktop, browser); open a `with Session() as session:` and fail with check(),
     wait_for() or Problems. Poll for what must come; wait a fixed time only before a check that
     something does not happen, and make that wait longer than the same thing takes when it
     does happen.
  2. Add it to that file's SCENARIOS, under the name its command line uses.
  3. Add `kova_window_test(NAME file scenario ARGS...)` to tests/window_tests.cmake (NO_PORT for
     a scenario that never reaches 127.0.0.1:18792).
A file runs as `FILE.py SCENARIO ARGS...` and prints "ok SCENARIO", or "FAIL SCENARIO: why" with
status 1. A helper that more than one scenario file needs belongs in the module of its job here.
"""
from .cocoa import Probe
from .bus import (accessible_env, accessible_nodes, activations, desktop_entry, start_accessible,
                  start_bus)
from .displays import (active_window, click, comes_forward, find_window, kova_windows,
                       start_openbox, start_sway, start_weston, start_xvfb, window_geometry)
from .proc import (children, descriptors, kill, listed_descriptors, pid_in, process_stat,
                   process_state, process_table, running, web_processes, processes_with_home)
from .scenario import (APP_ID, GATEWAY, GATEWAY_PORT, HEIGHT, SCREEN, SUPPORT, WIDTH, Failure,
                       Problems, check, main, read, settle, wait_for)
from .session import Lines, Session, expect_exit, free_port, gateway_port_free, port_open
from .webdriver import Driven, first_status, press_primary, webdriver_request
from .xlib import StartupMessages, close_window

# Named again for the tools that check a module's imports: these are re-exported, not unused.
__all__ = [
    "accessible_env", "accessible_nodes", "activations", "desktop_entry", "start_accessible",
    "start_bus",
    "active_window", "click", "comes_forward", "find_window", "kova_windows", "start_openbox",
    "start_sway", "start_weston", "start_xvfb", "window_geometry",
    "children", "descriptors", "kill", "listed_descriptors", "pid_in", "process_stat",
    "process_state", "process_table", "running", "web_processes", "processes_with_home",
    "APP_ID", "GATEWAY", "GATEWAY_PORT", "HEIGHT", "SCREEN", "SUPPORT", "WIDTH", "Failure",
    "Problems", "check", "main", "read", "settle", "wait_for",
    "Lines", "Session", "expect_exit", "free_port", "gateway_port_free", "port_open",
    "Probe",
    "Driven", "first_status", "press_primary", "webdriver_request",
    "StartupMessages", "close_window",
]
