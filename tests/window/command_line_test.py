#!/usr/bin/env python3
"""The real launcher's command line with no display: what it prints and how it exits.

    command_line_test.py LAUNCHER PACKAGE VERSION

--version and --help answer before any display is needed; bad usage is refused the same way; a
desk option runs the launcher, which then fails as any start without a display does.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import Failure, Session, run_test  # noqa: E402

NO_DISPLAY = ("error while running Kova launcher: cannot open a display: "
              "neither DISPLAY nor WAYLAND_DISPLAY is set\n")


def main(launcher, package, version):
    hint = f"; try '{package} --help'\n"
    help_lines = [f"  {option} " for option in
                  ("--desk=terminal", "--desk=control", "--automation", "--version", "--help")]
    # (arguments, status, standard output, standard error); a list holds the starts of lines
    # that must be there.
    cases = [
        (["--version"], 0, f"{package} {version}\n", ""),
        (["--help"], 0, [f"Usage: {package} [OPTION...]"] + help_lines, ""),
        (["--automation", "--help"], 0, [f"Usage: {package} [OPTION...]"], ""),
        (["--bogus"], 2, "", f"{package}: unknown option '--bogus'{hint}"),
        (["--desk=nowhere"], 2, "",
         f"{package}: unknown desk 'nowhere' (the desks are terminal and control){hint}"),
        (["--desk=terminal"], 101, "", NO_DISPLAY),
        (["--desk=trade"], 101, "", NO_DISPLAY),
        (["--desk=control"], 101, "", NO_DISPLAY),
    ]
    session = Session(display=False)
    problems = []
    try:
        for args, status, out, err in cases:
            process = session.start([launcher, *args])
            got_out, got_err = process.communicate(timeout=20)
            name = " ".join(args)
            if process.returncode != status:
                problems.append(f"{name}: status {process.returncode}, wanted {status}")
            if isinstance(out, list):
                missing = [line for line in out
                           if not any(seen.startswith(line) for seen in got_out.splitlines())]
                if missing:
                    problems.append(f"{name}: standard output {got_out!r} lacks {missing}")
            elif got_out != out:
                problems.append(f"{name}: standard output {got_out!r}, wanted {out!r}")
            if got_err != err:
                problems.append(f"{name}: standard error {got_err!r}, wanted {err!r}")
            # Nothing of a window's start-up ran: no web process, nothing written under HOME.
            written = [os.path.join(root, f) for root, _, files in os.walk(session.home)
                       for f in files]
            if written:
                problems.append(f"{name}: wrote {written}")
            print(f"{name}: {process.returncode}")
    finally:
        session.close()
    if problems:
        raise Failure("\n".join(problems))


if __name__ == "__main__":
    run_test("command line", main, sys.argv[1:])
