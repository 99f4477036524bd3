"""The desktop's session services: a private session bus, the desktop entry that names the
launcher there, and the accessibility bus with pyatspi reading the launcher's accessible tree."""
import os
import re
import subprocess

from .scenario import APP_ID, check, read


# The bus starts no service but those a test names: what else a test needs there, it starts
# itself.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>{services}
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_bus(session, services=()):
    """A private session bus for this session's programs; its address is in their environment.
    It starts the `services`, (name, program) pairs, when asked for them, as a desktop's bus
    starts its own."""
    folder = session.path("services")
    os.makedirs(folder, exist_ok=True)
    for name, program in services:
        with open(os.path.join(folder, f"{name}.service"), "w") as f:
            f.write(f"[D-BUS Service]\nName={name}\nExec={program}\n")
    config = session.path("bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG.format(dir=session.dir,
                                  services=f"\n  <servicedir>{folder}</servicedir>"))
    bus = session.start(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address"])
    session.bus = bus
    address = bus.stdout.readline().strip()
    check(address.startswith("unix:"), f"dbus-daemon gave no address: {address!r}")
    session.extra_env["DBUS_SESSION_BUS_ADDRESS"] = address
    return address


def activations(session, name):
    """The pids of the programs that had the session's bus start the service `name`."""
    log = session.bus.errors()
    return [int(pid) for pid in re.findall(
        rf"Activating service name='{re.escape(name)}' requested by '[^']*' \(uid=\d+ pid=(\d+)",
        log)]


def desktop_entry(path):
    """The desktop entry's id (its file name) and its [Desktop Entry] keys."""
    keys = {}
    for line in read(path).split("\n[")[0].splitlines():
        if "=" in line:
            name, value = line.split("=", 1)
            keys[name] = value
    return os.path.basename(path)[:-len(".desktop")], keys


def accessible_env(session):
    """The session's environment with GTK's and WebKit's accessibility bridge on."""
    env = session.env()
    del env["NO_AT_BRIDGE"]
    return env


def start_accessible(session, program, *args):
    """The program with the accessibility bus of this session's bus, and pyatspi connected to it
    (once a process: pyatspi finds its bus when it is first imported)."""
    start_bus(session)
    session.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                  start_new_session=True)
    app = session.start([program, *args], env=accessible_env(session),
                        stdout=subprocess.DEVNULL)
    os.environ.update({"DBUS_SESSION_BUS_ADDRESS": session.extra_env["DBUS_SESSION_BUS_ADDRESS"],
                       "DISPLAY": session.display})
    import pyatspi
    return app, pyatspi


def accessible_nodes(pyatspi, role=None, app_name=APP_ID):
    """The nodes of the application's accessible tree (of one role), in document order. Nodes of
    a program that has gone are skipped."""
    found = []

    def walk(node):
        try:
            if role is None or node.getRole() == role:
                found.append(node)
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:  # noqa: BLE001 (a defunct node raises GLib's errors)
            return
        for child in children:
            if child is not None:
                walk(child)

    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        if application is not None and application.name == app_name:
            walk(application)
    return found
