#!/usr/bin/python3
"""The window and its keys: how the desktop sees it, the ways to close it, and what its children
inherit from it.

    window_test.py window     LAUNCHER FAKE_GATEWAY DESKTOP_ENTRY
    window_test.py hygiene    TEST_LAUNCHER FAKE_GATEWAY
    window_test.py install-ends-with-the-launcher TEST_LAUNCHER
    window_test.py screenshot LAUNCHER OUT.png [SCALE]   (not a test: a picture for the README)
"""
import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import (APP_ID, GATEWAY_PORT, HEIGHT, SCREEN, WIDTH, Lines, Session,  # noqa: E402
                     check, close_window, descriptors, desktop_entry, expect_exit, find_window,
                     gateway_port_free, kill, listed_descriptors, main, pid_in, port_open,
                     process_stat, running, start_openbox, start_weston, wait_for,
                     window_geometry)


def window(launcher, fake_gateway, entry_path):
    """The window as a desktop sees it, on the display --display names, and its first status;
    then the three ways to close it (the close button, Ctrl+Q, Ctrl+W), each ending the launcher
    with status 0 and leaving the gateway running."""
    with Session() as session:
        gateway_port_free()
        gateway = session.start_gateway(fake_gateway)
        entry_id, entry = desktop_entry(entry_path)
        # The display named by GTK's own option, with none in the environment.
        env = session.env()
        del env["DISPLAY"]
        app = session.start([launcher, f"--display={session.display}"], env=env)
        window = find_window(session)
        x, y, width, height = window_geometry(session, window)
        check((width, height) == (WIDTH, HEIGHT), f"window is {width} x {height}")
        check((x, y) == ((SCREEN[0] - WIDTH) // 2, (SCREEN[1] - HEIGHT) // 2),
              f"window at {x},{y} is not centred on {SCREEN}")
        hints = session.x("xprop", "-id", window, "WM_NORMAL_HINTS")
        check(f"minimum size: {WIDTH} by {HEIGHT}" in hints and
              f"maximum size: {WIDTH} by {HEIGHT}" in hints,
              f"a window manager could resize it: {hints}")
        # Every size, so that a taskbar at scale 2 never blows up the small one.
        icons = re.findall(r"Icon \((\d+) x (\d+)\)",
                           session.x("xprop", "-id", window, "_NET_WM_ICON"))
        check(icons == [(n, n) for n in ("32", "64", "128")], f"window icons {icons}")
        title = session.x("xprop", "-id", window, "_NET_WM_NAME")
        check(title.strip().endswith('= "Kova"'), f"title {title!r}")
        # Docks match the window with its desktop entry by this class.
        wm_class = session.x("xprop", "-id", window, "WM_CLASS").strip()
        check(wm_class == f'WM_CLASS(STRING) = "{APP_ID}", "{APP_ID}"', f"class {wm_class!r}")
        check(entry_id == APP_ID and entry.get("StartupWMClass") == APP_ID,
              f"desktop entry {entry_id} names the class {entry.get('StartupWMClass')!r}")

        # The page polls get_status at once; its health probe is what reaches the gateway.
        wait_for("the page's get_status to probe the gateway", session.health_probes, 40)
        close_window(session.display, window)
        expect_exit(app, 0, 10)
        # The launcher keeps nothing between runs: no web cache, cookies or storage in HOME. Nor,
        # in this session without a bus, has it one started: dbus-launch would note it there.
        written = [os.path.relpath(os.path.join(root, name), session.home)
                   for root, _, files in os.walk(session.home) for name in files]
        check(not written, f"the launcher wrote files under HOME: {written}")

        start_openbox(session)
        for key in ("ctrl+q", "ctrl+w"):
            app = session.start([launcher])
            window = find_window(session)
            # The decorations are openbox's; the window inside them is centred up to their size.
            x, y, _, _ = window_geometry(session, window)
            left, right, top, bottom = (int(n) for n in re.findall(
                r"\d+", session.x("xprop", "-id", window, "_NET_FRAME_EXTENTS").split("=")[1]))
            check(abs(x - left - (SCREEN[0] - WIDTH) // 2) <= left + right and
                  abs(y - top - (SCREEN[1] - HEIGHT) // 2) <= top + bottom,
                  f"window at {x},{y} (frame {left},{right},{top},{bottom}) is not centred")
            probes = session.health_probes()
            wait_for("the page to poll the gateway", lambda: session.health_probes() > probes, 40)
            session.x("xdotool", "windowactivate", "--sync", window)
            session.x("xdotool", "key", key)
            expect_exit(app, 0, 10)
            print(f"{key}: status 0")
        check(gateway.poll() is None and port_open(GATEWAY_PORT), "closing ended the gateway")


def hygiene(test_launcher, fake_gateway):
    """What the launcher's children hold, read while they run under the real window: only 0-2.
    Then closing during the 45 s start-up wait ends the launcher at once and leaves the gateway
    it started running."""
    gateway_pid = None
    with Session() as session:
        try:
            gateway_port_free()
            home = session.home
            write_served_installer(session, fake_gateway)
            app = session.start([test_launcher, "--scenario=hygiene"])
            installed = Lines(app).report(60)
            check(installed.get("ensure_runtime", {}).get("resolved", {}).get("message") ==
                  "Kova is installed", f"ensure_runtime answered {installed}")
            gateway_pid = pid_in(os.path.join(home, "kova.pid"))
            wait_for("the fake kova to become the gateway", lambda: os.path.realpath(
                f"/proc/{gateway_pid}/exe") == os.path.realpath(fake_gateway), 10)

            # Read while the launcher is in its start-up wait, with its window and web view open.
            launcher_fds = descriptors(app.pid)
            check(len(launcher_fds) > 3,
                  "the launcher holds nothing that could leak; the check is void")
            problems = []
            gateway_fds = descriptors(gateway_pid)
            if gateway_fds != {0: "/dev/null", 1: "/dev/null", 2: "/dev/null"}:
                problems.append(f"the gateway holds {gateway_fds}")
            installer_fds = listed_descriptors(os.path.join(home, "installer.fds"))
            if sorted(installer_fds) != [0, 1, 2] or installer_fds[1] != "/dev/null":
                problems.append(f"the installer's shell held {installer_fds}")
            # Beyond 0-2, uv's own shell holds only the script it is reading.
            uv_fds = listed_descriptors(os.path.join(home, "uv.fds"))
            uv_extra = {n: t for n, t in uv_fds.items()
                        if n > 2 and t != os.path.join(home, ".local/bin/uv")}
            if sorted(n for n in uv_fds if n <= 2) != [0, 1, 2] or uv_extra:
                problems.append(f"uv held {uv_fds}")
            print(f"launcher holds {len(launcher_fds)} descriptors; gateway {sorted(gateway_fds)}, "
                  f"installer {sorted(installer_fds)}, uv {sorted(uv_fds)}")
            check(not problems, "\n".join(problems))

            started = time.monotonic()
            close_window(session.display, find_window(session))
            expect_exit(app, 0, 10)
            print(f"closed during the start-up wait in {time.monotonic() - started:.2f} s")
            check(running(gateway_pid), "the gateway ended with the launcher")
        finally:
            kill(gateway_pid)


def install_ends_with_the_launcher(test_launcher):
    """An install in flight ends with the launcher, whichever way the launcher ends: Ctrl+W,
    SIGTERM or SIGQUIT to its process group, SIGKILL to it (the out-of-memory killer, which leaves
    the launcher no say: then its watcher ends the install within about a second), and its display
    gone (the X server, the Wayland compositor). The installer's shell and its download go, and the
    download's file with them; a launcher that ended by a signal ends by it still. Started with
    SIGHUP ignored, as nohup starts it, it leaves SIGHUP ignored: the install runs on until a
    SIGTERM."""
    for how, status in (("ctrl+w", 0), ("SIGTERM", -signal.SIGTERM), ("SIGQUIT", -signal.SIGQUIT),
                        ("SIGKILL", -signal.SIGKILL), ("display lost", 1), ("compositor lost", 1),
                        ("nohup", -signal.SIGTERM)):
        wayland = how == "compositor lost"
        with Session(display=not wayland) as session:
            tmp = session.path("tmp")
            os.makedirs(tmp)
            session.tool("curl", 'echo $$ > "$HOME/curl.pid"\nwhile :; do sleep 1; done\n')
            env = {"TMPDIR": tmp}
            if how == "ctrl+w":
                start_openbox(session)
            if wayland:
                start_weston(session, "kova-wayland")
                env["WAYLAND_DISPLAY"] = "kova-wayland"
            # The display's server: weston, started last, or the Xvfb, the session's first.
            display_server = session.processes[-1 if wayland else 0]
            ignore_hangup = (lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN)) \
                if how == "nohup" else None
            app = session.start([test_launcher, "--scenario=hygiene"], extra_env=env,
                                start_new_session=True, preexec_fn=ignore_hangup)
            window = None if wayland else find_window(session)
            curl = pid_in(os.path.join(session.home, "curl.pid"), 60)
            installer = process_stat(curl)[1]
            try:
                check(process_stat(installer)[0] == "sh", "curl's parent is not the installer")
                check(len(os.listdir(tmp)) == 1, f"no download file in TMPDIR: {os.listdir(tmp)}")
                started = time.monotonic()
                if how == "ctrl+w":
                    session.x("xdotool", "windowactivate", "--sync", window)
                    session.x("xdotool", "key", how)
                elif how in ("display lost", "compositor lost"):
                    display_server.kill()
                elif how == "nohup":
                    os.killpg(app.pid, signal.SIGHUP)
                    # A launcher that took the hang-up ends within a second (see SIGTERM's row).
                    time.sleep(3)
                    check(app.poll() is None and running(curl),
                          f"nohup: SIGHUP ended the launcher ({app.poll()}) or its install")
                    started = time.monotonic()
                    os.killpg(app.pid, signal.SIGTERM)
                else:
                    os.killpg(app.pid, getattr(signal, how))
                expect_exit(app, status, 10)
                if how == "SIGKILL":
                    wait_for("the watcher to end the install",
                             lambda: not (running(installer) or running(curl) or os.listdir(tmp)),
                             2.5)
                print(f"{how}: the launcher and its install ended in "
                      f"{time.monotonic() - started:.2f} s")
                left = [pid for pid in (installer, curl) if running(pid)]
                check(not left, f"{how}: the install's {left} outlived the launcher")
                check(not os.listdir(tmp), f"{how}: left in TMPDIR: {os.listdir(tmp)}")
            finally:
                kill(curl)
                kill(installer)


def write_served_installer(session, fake_gateway):
    """A curl whose "download" is an installer leaving a uv behind, which leaves a kova behind
    that becomes a gateway slow to answer. The installer's shell is curl's parent and lists its
    descriptors while it waits; uv lists its own from a child shell (a redirection in uv's own
    would show in its table)."""
    served = session.path("served.sh")
    with open(served, "w") as f:
        f.write('mkdir -p "$HOME/.local/bin"\n'
                'cat > "$HOME/.local/bin/uv" <<\'EOF\'\n'
                '#!/bin/sh\n'
                'sh -c \'ls -l /proc/$PPID/fd > "$HOME/uv.fds"\'\n'
                'cat > "$HOME/.local/bin/kova" <<\'KOVA\'\n'
                '#!/bin/sh\n'
                'echo $$ > "$HOME/kova.pid"\n'
                f"exec '{fake_gateway}' --start-delay-ms 600000 kova gateway run\n"
                'KOVA\n'
                'chmod 755 "$HOME/.local/bin/kova"\n'
                'EOF\n'
                'chmod 755 "$HOME/.local/bin/uv"\n')
    session.tool("curl", 'ls -l /proc/$PPID/fd > "$HOME/installer.fds"\n'
                         'while [ $# -gt 0 ]; do [ "$1" = --output ] && out=$2; shift; done\n'
                         f'cat "{served}" > "$out"\n')


def screenshot(launcher, out, scale="1"):
    # At scale 2 the window takes 840 x 1120 screen pixels.
    with Session(screen=(1920, 1200), extra_env={"GDK_SCALE": scale}) as session:
        session.start([launcher])
        window = find_window(session)
        time.sleep(4)  # the first status poll, and the faces swapped in
        session.x("import", "-window", window, out, timeout=20)
        _, _, width, height = window_geometry(session, window)
        check((width, height) == (WIDTH * int(scale), HEIGHT * int(scale)),
              f"the window is {width} x {height} at scale {scale}")


SCENARIOS = {"window": window, "hygiene": hygiene,
             "install-ends-with-the-launcher": install_ends_with_the_launcher,
             "screenshot": screenshot}

if __name__ == "__main__":
    main(SCENARIOS)
