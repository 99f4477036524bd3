#!/usr/bin/python3
"""The launcher's start: its command line and start-up failures with no display, and Ctrl-C in
the terminal it was started from.

    startup_test.py no-display LAUNCHER NO_THREADS_LIBRARY PACKAGE VERSION
    startup_test.py interrupt  TEST_LAUNCHER FAKE_GATEWAY
"""
import glob
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import (Failure, Lines, Problems, Session, check,  # noqa: E402
                     gateway_port_free, kill, main, pid_in, running)

NO_DISPLAY = "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set"


def no_display(launcher, no_threads, package, version):
    """What the real executable prints and how it exits before any window: the command line's
    answers and refusals, and start-up failures as one line on standard error with status 101,
    never a crash. The parser's whole table is tests/app/command_line_test.cc."""
    failed = "error while running Kova launcher: "
    cases = [
        # (arguments, environment, status, standard output, standard error
        #  [, (what is started, the command before the arguments, its working directory)])
        ([], {}, 101, "", f"{failed}{NO_DISPLAY}\n"),
        # Every thread refused, as on a system out of them: the command worker is the first.
        ([], {"LD_PRELOAD": no_threads}, 101, "",
         f"{failed}unable to create the command thread: Resource temporarily unavailable "
         "(os error 11)\n"),
        (["--version"], {}, 0, f"{package} {version}\n", ""),
        (["--bogus"], {}, 2, "", f"{package}: unknown option '--bogus'; try '{package} --help'\n"),
        # A desk option runs the launcher, which then fails as any start without a display does.
        (["--desk=terminal"], {}, 101, "", f"{failed}{NO_DISPLAY}\n"),
        # GTK's own options are taken first, still without a display, and name the display.
        (["--display=:77", "--class=Other", "--name=other", "--version"], {}, 0,
         f"{package} {version}\n", ""),
        (["--display=:77"], {}, 101, "", f"{failed}cannot open display :77\n"),
        # An empty name, as "--display=$VAR" writes it with VAR unset, names no display.
        (["--display="], {}, 2, "", f"{package}: --display needs the name of a display, such as "
                                    f":0; try '{package} --help'\n"),
        (["--display", ""], {"DISPLAY": ":77"}, 2, "", f"{package}: --display needs the name of "
                                                        f"a display, such as :0; try '{package} "
                                                        "--help'\n"),
        # The backend asked for is the one named, not whichever display variable is set.
        ([], {"GDK_BACKEND": "wayland", "DISPLAY": ":77"}, 101, "",
         f"{failed}cannot open the Wayland display wayland-0 (GDK_BACKEND=wayland)\n"),
    ]
    problems = Problems()
    with Session(display=False) as session:
        # The window's module, and where the executable looks for it from its own folder.
        module, = glob.glob(os.path.join(os.path.dirname(os.path.dirname(launcher)), "lib*", "**",
                                         package, "kova-window.so"), recursive=True)
        from_launcher = os.path.relpath(module, os.path.dirname(launcher))
        copied = os.path.join(session.path("copied"), "bin", package)
        os.makedirs(os.path.dirname(copied))
        shutil.copy(launcher, copied)
        # Without /proc the executable cannot tell its folder, and must not load a module from
        # under the working directory, where that relative path would lead. Any shared object
        # will do: loaded, it would lack the entry point and be named in the error.
        working = session.path("planted/bin")
        os.makedirs(os.path.dirname(os.path.join(working, from_launcher)))
        shutil.copy(no_threads, os.path.join(working, from_launcher))
        without_proc = ["unshare", "-Urm", "sh", "-c", 'mount -t tmpfs none /proc && exec "$@"',
                        "sh", launcher]
        unloaded = f"{failed}the window cannot be loaded: "
        cases += [
            # A copy of the executable away from its module is told what to do.
            ([], {}, 101, "", f"{unloaded}{os.path.dirname(copied)}/{from_launcher} is missing; "
                              "run the launcher from the folder it was installed in (a link to "
                              "it there will do), or install it again\n",
             ("a copy", [copied], None)),
        ]
        # A sanitizer's runtime reads /proc itself before main, and ends a build of it there: the
        # refusal is the plain build's to show.
        with open(launcher, "rb") as f:
            sanitized = b"__asan_init" in f.read()
        if sanitized:
            print("not run without /proc: this launcher is built with AddressSanitizer")
        else:
            cases.append(
                ([], {}, 101, "", f"{unloaded}/proc/self/exe cannot be read, so the launcher "
                                  "cannot tell the folder it was installed in; run it where "
                                  "/proc is mounted\n",
                 ("no /proc, a module planted", without_proc, working)))
        for args, extra, status, out, err, *how in cases:
            started, command, cwd = how[0] if how else ("", [launcher], None)
            name = " ".join([started] * bool(started) + args +
                            [f"{k}={v}" for k, v in extra.items()]) or "no display"
            process = session.start(command + args, extra_env=extra, cwd=cwd)
            got_out, _ = process.communicate(timeout=20)
            problems.equal(f"{name}: status", process.returncode, status)
            problems.equal(f"{name}: standard output", got_out, out)
            problems.equal(f"{name}: standard error", process.errors(), err)
            # Nothing of a window's start-up ran: nothing written under HOME.
            problems.equal(f"{name}: files under HOME", [os.path.join(root, f) for root, _, files
                                                        in os.walk(session.home) for f in files],
                           [])
    problems.check()


def interrupt(test_launcher, fake_gateway):
    """Ctrl-C in the terminal the launcher was started from reaches the terminal's whole process
    group; the gateway the launcher started is not in it and keeps running."""
    gateway_pid = None
    with Session() as session:
        try:
            gateway_port_free()
            session.install_tools('echo $$ > "$HOME/kova.pid"\n'
                                  f"exec '{fake_gateway}' --start-delay-ms 600000 "
                                  "kova gateway run\n")
            # A group of its own, as a shell gives each job it starts in a terminal.
            app = session.start([test_launcher, "--scenario=hygiene"], start_new_session=True)
            Lines(app).report(60)
            gateway_pid = pid_in(os.path.join(session.home, "kova.pid"))
            os.killpg(app.pid, signal.SIGINT)
            try:
                status = app.wait(timeout=10)
            except subprocess.TimeoutExpired:
                raise Failure("the launcher ignored the interrupt")
            check(status == -signal.SIGINT, f"the launcher ended with {status}")
            # Sent to the group at the same moment as the launcher's, the gateway's interrupt
            # would long have ended it.
            time.sleep(1)
            check(running(gateway_pid), "the interrupt ended the gateway too")
        finally:
            kill(gateway_pid)


SCENARIOS = {"no-display": no_display, "interrupt": interrupt}

if __name__ == "__main__":
    main(SCENARIOS)
