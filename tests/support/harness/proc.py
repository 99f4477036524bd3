"""The processes as /proc shows them, read from outside: their state, parents, descriptors and
WebKit's web processes; and ending what a launcher left behind."""
import os
import re
import signal

from .scenario import read, wait_for


def process_stat(pid):
    """(name, parent pid, state letter) of a process from /proc, or None once it is reaped."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    end = stat.rfind(")")
    state, parent = stat[end + 2:].split()[:2]
    return stat[stat.find("(") + 1:end], int(parent), state


def process_table():
    """Every process now: {pid: (name, parent pid, state letter)}."""
    table = {}
    for pid in map(int, filter(str.isdigit, os.listdir("/proc"))):
        stat = process_stat(pid)
        if stat:
            table[pid] = stat
    return table


def process_state(pid):
    """The state letter (R, S, Z...), or None once the process is gone and reaped."""
    stat = process_stat(pid)
    return stat[2] if stat else None


def running(pid):
    return process_state(pid) not in (None, "Z")


def children(parent):
    return [pid for pid, (_, up, _) in process_table().items() if up == parent]


def web_processes(ancestor):
    """Pids of WebKit web processes below `ancestor` (inside the sandbox too)."""
    table = process_table()
    found = []
    for pid, (name, up, state) in table.items():
        if not name.startswith("WebKitWebProces") or state == "Z":
            continue
        while up and up != ancestor:
            up = table.get(up, (None, None))[1]
        if up == ancestor:
            found.append(pid)
    return found


def descriptors(pid):
    """The open descriptors of a process, as {number: target}, read from outside it."""
    fd_dir = f"/proc/{pid}/fd"
    found = {}
    for name in os.listdir(fd_dir):
        try:
            found[int(name)] = os.readlink(os.path.join(fd_dir, name))
        except FileNotFoundError:
            pass
    return found


def listed_descriptors(path):
    """Parses `ls -l /proc/PID/fd` output into {number: target}."""
    found = {}
    for line in read(path).splitlines():
        match = re.search(r" (\d+) -> (.*)$", line)
        if match:
            found[int(match.group(1))] = match.group(2)
    return found


def kill(pid, group=False):
    """Ends a process that the launcher left running (or, with `group`, its whole process group),
    if there is one."""
    if pid:
        try:
            (os.killpg if group else os.kill)(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def with_home(home):
    """The processes whose environment has HOME=`home`: a session's, including the daemons its
    programs left in a session of their own (GNUstep starts its notification server so)."""
    found = []
    for pid in map(int, filter(str.isdigit, os.listdir("/proc"))):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if b"HOME=" + home.encode() in environ:
            found.append(pid)
    return found


def pid_in(path, timeout=20):
    """The process id a stand-in tool writes to `path` once it runs."""
    return int(wait_for(f"a process id in {os.path.basename(path)}",
                        lambda: read(path).split()[:1], timeout)[0])
