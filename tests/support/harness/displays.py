"""The displays a scenario draws on and the desktops around them: an Xvfb, the windows seen
through X11's command-line tools (whose exit statuses are checked, see Session.x), and the
window managers and compositors: openbox on X11, weston and sway on Wayland."""
import os
import re
import subprocess
import time

from .scenario import check, wait_for


def start_xvfb(session, screen):
    """An Xvfb of `screen` (width, height), ended with the session; answers its display name."""
    read_end, write_end = os.pipe()
    session.processes.append(subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen[0]}x{screen[1]}x24",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 15
    while not number.endswith(b"\n"):
        check(time.monotonic() < deadline, "Xvfb did not report its display")
        chunk = os.read(read_end, 16)
        check(chunk, "Xvfb exited before reporting its display")
        number += chunk
    os.close(read_end)
    return ":" + number.decode().strip()


# --- X11 through its tools ---------------------------------------------------------------------

def kova_windows(session):
    """The visible windows titled Kova (xdotool answers 1 when there is none)."""
    return session.x("xdotool", "search", "--onlyvisible", "--name", "^Kova$",
                     allowed=(0, 1)).split()


def find_window(session, timeout=45):
    return wait_for("the window titled Kova", lambda: (kova_windows(session) or [None])[0],
                    timeout)


def window_geometry(session, window):
    info = session.x("xwininfo", "-id", window)

    def field(name):
        return int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
            field("Width"), field("Height"))


def click(session, window, left, top, button="1"):
    """A pointer click at (left, top) inside the window."""
    x, y, _, _ = window_geometry(session, window)
    session.x("xdotool", "mousemove", str(int(x + left)), str(int(y + top)), "click", button)


def active_window(session):
    match = re.search(r"window id # (0x[0-9a-f]+)",
                      session.x("xprop", "-root", "_NET_ACTIVE_WINDOW"))
    return int(match.group(1), 16) if match else None


def comes_forward(session, window):
    """True once `window` is the only Kova window shown and the active one."""
    return kova_windows(session) == [window] and active_window(session) == int(window)


# --- window managers and compositors -----------------------------------------------------------

def start_openbox(session):
    session.start(["openbox", "--sm-disable"])
    wait_for("openbox to manage the screen",
             lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in session.x("xprop", "-root",
                                                                    "_NET_SUPPORTING_WM_CHECK"),
             15)


def start_weston(session, socket_name, *extra):
    """weston drawing into memory, with the session's XDG_RUNTIME_DIR; its log is weston.log."""
    session.start(["weston", "--backend=headless-backend.so", "--use-pixman",
                   f"--socket={socket_name}", "--idle-time=0", "--width=800", "--height=700",
                   *extra], stdout=open(session.path("weston.log"), "w"))
    wait_for("weston's socket",
             lambda: os.path.exists(os.path.join(session.runtime, socket_name)), 20)


def start_sway(session):
    """sway drawing into memory (it implements xdg-activation), with input only from programs
    that make virtual devices (wtype). sway refuses to run as root: it runs as nobody, in a
    runtime folder of its own that the session's programs share. Answers their environment."""
    runtime = session.path("sway")
    os.makedirs(runtime)
    os.chmod(session.dir, 0o711)
    os.chmod(runtime, 0o777)
    config = session.path("sway.conf")
    with open(config, "w") as f:
        f.write("xwayland disable\noutput HEADLESS-1 resolution 1280x800 position 0,0\n")
    os.chmod(config, 0o644)
    env = dict(session.env(), XDG_RUNTIME_DIR=runtime, WLR_BACKENDS="headless",
               WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
    session.start(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "sway",
                   "-c", config], env=env, stdout=open(session.path("sway.log"), "w"))
    socket_name = wait_for("sway's socket", lambda: [name for name in os.listdir(runtime)
                                                     if re.fullmatch(r"wayland-\d+", name)], 20)
    return {"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": socket_name[0],
            "GDK_BACKEND": "wayland"}
