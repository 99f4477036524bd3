#!/usr/bin/env python3
"""Measures the launcher against the bare WebKit floor, side by side in one run. The floor loads
the launcher's own page, as WebKit leaves it and with the web-process sandbox on, as the launcher
runs; the trivial floor of earlier figures (a blank page, sandboxed, WebKit's defaults) runs
beside them, to show what the page itself costs.

Run under a display that does not reset when its last client leaves, which happens between
any two programs here:
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" python3 bench/measure.py --build build/bench \
        [--runs 31] [--idle-seconds 60]

All of it on one private session bus, as on a desktop (no services are started on it).

start   exec until the first health request reaches the fake gateway (the launcher's first
        status report; the floor's one bridge call), observed from outside the process; also
        the median of each round's ratio to the sandboxed floor
paint   exec until the window shows the page's first frame with its logo and status pill, read
        from the X server's copy of the window by first_paint (not for the trivial page)
memory  PSS of the process and all its descendants (WebKit's web and network processes) once settled
idle    CPU of the whole process tree over --idle-seconds of normal polling, gateway up
second  a later start in the same session, exec to exit, handed to the running first over a
        private session bus, against a bare GtkApplication's (--pairs interleaved pairs)
version --version, exec to exit, against a bare GtkApplication's --version
status  get_status down/up and a bare loopback GET (Google Benchmark)
size    the stripped executable (the launcher's with its window module)
"""
import argparse
import atexit
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def stat_fields(pid):
    """The fields of /proc/PID/stat after the command's name (state first); None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit() and (fields := stat_fields(entry)):
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def cpu_ticks(pids):
    total = 0
    for pid in pids:
        if fields := stat_fields(pid):
            total += int(fields[11]) + int(fields[12])  # utime, stime
    return total


class Gateway:
    def __init__(self, fake, folder):
        self.log = os.path.join(folder, "requests.log")
        ready = os.path.join(folder, "ready")
        self.proc = subprocess.Popen([fake, "--log-file", self.log, "--log-times", "--ready-file", ready])
        deadline = time.monotonic() + 5
        while not os.path.exists(ready):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                sys.exit("the fake gateway did not start (is 127.0.0.1:18792 free?)")
            time.sleep(0.01)

    def first_request_ns(self, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                with open(self.log) as f:
                    line = f.readline()
                if line.endswith("\n"):
                    return int(line.split()[0])
            except FileNotFoundError:
                pass
            time.sleep(0.002)
        return None

    def stop(self):
        self.proc.kill()
        self.proc.wait()


class PaintWatch:
    """first_paint, listening on the display before the program under test is started."""

    def __init__(self, helper, env):
        self.proc = subprocess.Popen([helper, "--timeout-ms", "20000"], env=env,
                                     stdout=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != "ready":
            sys.exit(f"{helper} did not start (is there a display? an X server without -noreset "
                     "may be resetting as its last client left)")

    def painted_ns(self, timeout):
        """When the page's first frame showed; None if it did not show by then."""
        try:
            out, _ = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None
        return int(out) if self.proc.returncode == 0 and out.strip() else None


def one_run(program, args, fake, env, settle, idle_seconds, paint_helper=None):
    with tempfile.TemporaryDirectory() as folder:
        gateway = Gateway(fake, folder)
        watch = proc = None
        try:
            watch = PaintWatch(paint_helper, env) if paint_helper else None
            start = time.monotonic_ns()
            proc = subprocess.Popen([program, *args], env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            first = gateway.first_request_ns(30)
            if first is None:
                sys.exit(f"{program}: no request reached the gateway within 30 s")
            time.sleep(settle)
            tree = descendants(proc.pid)
            result = {"start_ms": (first - start) / 1e6, "pss_mib": pss_kib(tree) / 1024,
                      "processes": len(tree)}
            if watch:
                # By now the page has long been drawn; a watch still waiting has missed it.
                painted = watch.painted_ns(1)
                if painted is None:
                    sys.exit(f"{program}: the page's logo and status pill never showed")
                result["paint_ms"] = (painted - start) / 1e6
            if idle_seconds:
                before = cpu_ticks(descendants(proc.pid))
                time.sleep(idle_seconds)
                used = cpu_ticks(descendants(proc.pid)) - before
                result["idle_cpu_pct"] = 100 * used / os.sysconf("SC_CLK_TCK") / idle_seconds
            return result
        finally:
            # Also when the run gives up: nothing of it may slow the next, or outlive the script.
            if proc:
                end_tree(proc)
            if watch and watch.proc.poll() is None:
                watch.proc.kill()
                watch.proc.wait()
            gateway.stop()


def end_tree(proc):
    tree = descendants(proc.pid)
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    wait_gone(tree)


def wait_gone(pids, timeout=5):
    """Until none of `pids` runs any more: a tree still tearing down would slow the next start."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not any((fields := stat_fields(pid)) and fields[0] != "Z" for pid in pids):
            return
        time.sleep(0.005)


def exec_to_exit_ms(argv, env):
    start = time.monotonic_ns()
    done = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = (time.monotonic_ns() - start) / 1e6
    if done.returncode != 0:
        sys.exit(f"{' '.join(argv)} ended with {done.returncode}")
    return took


def start_bus(folder):
    """A private session bus; answers the daemon and its address."""
    config = os.path.join(folder, "bus.conf")
    with open(config, "w") as f:
        f.write(f"""<busconfig><type>session</type><listen>unix:dir={folder}</listen>
<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>""")
    bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork",
                            "--print-address"], stdout=subprocess.PIPE, text=True)
    return bus, bus.stdout.readline().strip()


def later_starts(launcher, bare, fake, env, pairs):
    """Each program's first start runs in one private session; then `pairs` later starts of each,
    interleaved, each handed to its first over the bus. Answers {name: [ms, ...]}."""
    times = {"launcher": [], "bare": []}
    with tempfile.TemporaryDirectory() as folder:
        bus, address = start_bus(folder)
        env = dict(env, DBUS_SESSION_BUS_ADDRESS=address)
        gateway = Gateway(fake, folder)
        firsts = []
        try:
            # The first status report comes long after the launcher took its name on the bus.
            firsts.append(subprocess.Popen([launcher], env=env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
            if gateway.first_request_ns(30) is None:
                sys.exit(f"{launcher}: no request reached the gateway within 30 s")
            firsts.append(subprocess.Popen([bare], env=env, stdout=subprocess.PIPE,
                                           stderr=subprocess.DEVNULL, text=True))
            if firsts[-1].stdout.readline().strip() != "ready":
                sys.exit(f"{bare} did not start")
            for _ in range(pairs):
                times["launcher"].append(exec_to_exit_ms([launcher], env))
                times["bare"].append(exec_to_exit_ms([bare], env))
        finally:
            for first in firsts:
                first.kill()
                first.wait()
            gateway.stop()
            bus.kill()
            bus.wait()
    return times


def version_answers(launcher, bare, env, pairs):
    times = {"launcher": [], "bare": []}
    for _ in range(pairs):
        times["launcher"].append(exec_to_exit_ms([launcher, "--version"], env))
        times["bare"].append(exec_to_exit_ms([bare, "--version"], env))
    return times


def stripped_size(program):
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "stripped")
        shutil.copy(program, copy)
        subprocess.run(["strip", copy], check=True)
        return os.path.getsize(copy)


def status_bench(path):
    out = subprocess.run([path, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    figures = {}
    for bench in json.loads(out)["benchmarks"]:
        if bench.get("aggregate_name") == "median":
            figures[bench["run_name"]] = bench["real_time"] / 1000  # us -> ms
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/bench")
    # Single starts spread by about 20 % here: a median of fewer rounds moves with single starts.
    parser.add_argument("--runs", type=int, default=31)
    parser.add_argument("--idle-seconds", type=int, default=60)
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--pairs", type=int, default=9)
    options = parser.parse_args()
    launcher = os.path.join(options.build, "app", "dizi-zizeruva")
    floor = os.path.join(options.build, "bench", "webkit_floor")
    paint_helper = os.path.join(options.build, "bench", "first_paint")
    bare = os.path.join(options.build, "bench", "bare_application")
    fake = os.path.join(options.build, "tests", "fake_gateway")

    home = tempfile.mkdtemp(prefix="kova-bench-home-")
    atexit.register(shutil.rmtree, home, ignore_errors=True)
    env = {k: v for k, v in os.environ.items() if k in ("DISPLAY", "XAUTHORITY", "LANG",
                                                         "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS")}
    env.update({"HOME": home, "PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": home})
    # A desktop session has a bus: every program starts with one, as the launcher does on a
    # desktop (it registers there). Without one, each program would have dbus-launch start a bus
    # of its own through the X server, except the launcher, which starts none.
    bus, address = start_bus(home)
    env["DBUS_SESSION_BUS_ADDRESS"] = address

    # Name: program, its arguments, whether it shows the launcher's page.
    programs = {"launcher": (launcher, [], True), "floor": (floor, [], True),
                "sandboxed": (floor, ["--sandbox"], True),
                "trivial": (floor, ["--sandbox", "--trivial"], False)}
    results = {name: [] for name in programs}
    names = list(programs)
    try:
        for run in range(options.runs):
            idle = options.idle_seconds if run == 0 else 0
            # Each program takes each place in the round in turn: none always starts first, on
            # the first round's cold caches, or right after the same neighbour.
            for name in names[run % len(names):] + names[:run % len(names)]:
                program, args, page = programs[name]
                results[name].append(one_run(program, args, fake, env, options.settle, idle,
                                             paint_helper if page else None))
        del env["DBUS_SESSION_BUS_ADDRESS"]
    finally:
        bus.kill()
        bus.wait()
    later = later_starts(launcher, bare, fake, env, options.pairs)
    version = version_answers(launcher, bare, env, options.pairs)

    def median(name, key):
        values = [r[key] for r in results[name] if key in r]
        return statistics.median(values) if values else float("nan")

    # The launcher keeps the sandbox on, which costs start-up time; its start and first paint are
    # judged against the sandboxed floor with the same page, its memory against WebKit's default
    # floor with the same page. The trivial page's floor shows what the page costs a floor.
    print(f"{'figure':<28}{'launcher':>10}{'floor':>10}{'sandboxed':>10}{'trivial':>10}"
          f"{'/floor':>9}{'/sandboxed':>11}{'/trivial':>9}")
    for key, label in (("start_ms", "start (ms, median)"),
                       ("paint_ms", "first paint (ms, median)"),
                       ("pss_mib", "memory PSS (MiB, median)"),
                       ("idle_cpu_pct", f"idle CPU over {options.idle_seconds} s (%)")):
        if not any(key in r for r in results["launcher"]):
            continue
        ours, base, boxed, trivial = (median(name, key) for name in programs)
        ratio = lambda other: ours / other if other else float("nan")
        print(f"{label:<28}{ours:>10.2f}{base:>10.2f}{boxed:>10.2f}{trivial:>10.2f}"
              f"{ratio(base):>9.3f}{ratio(boxed):>11.3f}{ratio(trivial):>9.3f}")
    # Each round runs the programs back to back, so a round's ratio shares its moment's load; the
    # median of those ratios drifts less with the machine than the ratio of the medians.
    for key, label in (("start_ms", "start, paired by round"),
                       ("paint_ms", "first paint, paired")):
        paired = [ours[key] / boxed[key]
                  for ours, boxed in zip(results["launcher"], results["sandboxed"])]
        print(f"{label:<28}{'':>49}{statistics.median(paired):>11.3f}"
              f"   (rounds {min(paired):.3f} to {max(paired):.3f})")
    print(f"{'':<28}{'launcher':>10}{'bare app':>10}{'ratio':>9}")
    for label, times in (("later start (ms, median)", later), ("--version (ms, median)", version)):
        ours, base = statistics.median(times["launcher"]), statistics.median(times["bare"])
        print(f"{label:<28}{ours:>10.2f}{base:>10.2f}{ours / base:>9.3f}")
    print(f"{'processes in tree':<28}" +
          "".join(f"{results[name][0]['processes']:>10}" for name in programs))
    # The launcher's executable and the window module it loads, both stripped.
    module = os.path.join(options.build, "lib", "dizi-zizeruva", "kova-window.so")
    print(f"{'stripped size (KiB)':<28}"
          f"{(stripped_size(launcher) + stripped_size(module)) / 1024:>10.1f}"
          f"{stripped_size(floor) / 1024:>10.1f}")
    for name, ms in status_bench(os.path.join(options.build, "bench", "status_bench")).items():
        print(f"{name:<40}{ms:>10.3f} ms")
    print("raw:", json.dumps(dict(results, later_start=later, version=version)))


if __name__ == "__main__":
    main()
