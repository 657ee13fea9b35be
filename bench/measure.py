# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""What a program costs: CPU, memory, start to first paint, instructions per scroll step;
and the ticker's own micro-benchmarks and step timing."""

import json
import os
import re
import signal
import subprocess
import sys
import time

from peers import BOX, SCREEN


def log(message):
    print(f"[bench] {message}", flush=True)


# ---------------------------------------------------------------------------------------
# Processes and what they cost


def process_table():
    """pid -> (ppid, session) for every process."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        table[int(name)] = (int(fields[1]), int(fields[3]))
    return table


def family(root):
    """The root process, its descendants and everything in its session."""
    table = process_table()
    if root not in table:
        return []
    members = {root}
    session = table[root][1]
    changed = True
    while changed:
        changed = False
        for pid, (ppid, sid) in table.items():
            if pid not in members and (ppid in members or (sid == session and sid == root)):
                members.add(pid)
                changed = True
    return sorted(members)


def cpu_ns(pids):
    """Time on CPU of every thread of these processes, in nanoseconds, by pid."""
    times = {}
    for pid in pids:
        total = 0
        try:
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
        except OSError:
            continue
        times[pid] = total
    return times


def memory_kib(pids):
    """(USS, PSS) in KiB summed over these processes."""
    uss = pss = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    key, _, rest = line.partition(":")
                    if key in ("Private_Clean", "Private_Dirty", "Private_Hugetlb"):
                        uss += int(rest.split()[0])
                    elif key == "Pss":
                        pss += int(rest.split()[0])
        except OSError:
            continue
    return uss, pss


def end_group(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()
    time.sleep(0.5)  # let the X server forget the window before the next program


# ---------------------------------------------------------------------------------------
# A program on the desktop


def measure_running(target, base_env, xvfb_pid, warmup, window, shots):
    """CPU over the window after the warm-up, the X server's CPU over the same window, and
    memory at its end; a screenshot of the target's window into `shots` where given."""
    if target.setup:
        target.setup()
    process = subprocess.Popen(target.argv, env=target.environment(base_env),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        time.sleep(3)
        if target.after_start:
            target.after_start()
        time.sleep(max(0, (target.warmup or warmup) - 3))
        if process.poll() is not None:
            raise RuntimeError(f"{target.name} ended during the warm-up")
        pids = family(process.pid)
        before = cpu_ns(pids)
        server_before = cpu_ns([xvfb_pid])[xvfb_pid]
        start = time.monotonic()
        time.sleep(window)
        elapsed = time.monotonic() - start
        pids = family(process.pid)
        after = cpu_ns(pids)
        server_after = cpu_ns([xvfb_pid])[xvfb_pid]
        used = sum(after[pid] - before.get(pid, 0) for pid in after)
        uss, pss = memory_kib(pids)
        scrolling = box_changes(base_env)
        if not scrolling:
            log(f"  warning: nothing moves in {target.name}'s box")
        if shots:
            subprocess.run(["import", "-window", "root", "-crop",
                            f"{BOX[2]}x{target.height}+{BOX[0]}+{SCREEN[1] - target.height}",
                            os.path.join(shots, target.name + ".png")],
                           env=base_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return {
            "cpu": 100.0 * used / (elapsed * 1e9),
            "server_cpu": 100.0 * (server_after - server_before) / (elapsed * 1e9),
            "uss": uss, "pss": pss, "processes": len(pids), "scrolling": scrolling,
        }
    finally:
        end_group(process)


def box_changes(base_env):
    """True when the strip's box changes within about a second and a half: the line moves."""
    def shot():
        return subprocess.run(["import", "-window", "root", "-crop",
                               f"{BOX[2]}x{BOX[3]}+{BOX[0]}+{BOX[1]}", "rgb:-"],
                              env=base_env, capture_output=True).stdout
    first = shot()
    for _ in range(5):
        time.sleep(0.3)
        if first and shot() != first:
            return True
    return False


def measure_first_paint(target, base_env, firstpaint):
    """Milliseconds from the start of the process to the first change in the strip's box."""
    if target.setup:
        target.setup()
    x, y, w, h = BOX
    out = subprocess.run([firstpaint, str(x), str(y), str(w), str(h), "30", "--", *target.argv],
                         env=target.environment(base_env), capture_output=True, text=True)
    time.sleep(0.5)
    if out.returncode != 0:
        raise RuntimeError(f"{target.name}: {out.stderr.strip()}")
    return float(out.stdout.strip())


def callgrind_per_step(target, base_env, work, warmup=10, window=20.1):
    """Instructions of the whole program (every thread) per call of its step function:
    (instructions per step, steps, instructions)."""
    if target.setup:
        target.setup()
    out = os.path.join(work, f"callgrind.{target.name}.out")
    for old in [f for f in os.listdir(work) if f.startswith(f"callgrind.{target.name}.out")]:
        os.remove(os.path.join(work, old))
    process = subprocess.Popen(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                                *target.argv], env=target.environment(base_env),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        time.sleep(warmup / 2)
        if target.after_start:
            target.after_start()
        time.sleep(warmup / 2)
        subprocess.run(["callgrind_control", "--zero", str(process.pid)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        time.sleep(window)
        subprocess.run(["callgrind_control", "--dump", str(process.pid)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    finally:
        end_group(process)
    dumps = sorted(f for f in os.listdir(work) if f.startswith(f"callgrind.{target.name}.out."))
    if not dumps:
        raise RuntimeError(f"callgrind wrote no dump for {target.name}")
    return parse_callgrind(os.path.join(work, dumps[0]), target.step)


def parse_callgrind(path, function):
    names = {}
    total = None
    calls = 0
    current_callee = None
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith(("fn=", "cfn=")):
                m = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line.rstrip("\n"))
                if m:
                    if m.group(2):
                        names[m.group(1)] = m.group(2)
                    name = names.get(m.group(1), "")
                else:
                    name = line.split("=", 1)[1].strip()
                current_callee = name if line.startswith("cfn=") else None
            elif line.startswith("calls=") and current_callee and function in current_callee:
                calls += int(line.split("=")[1].split()[0])
            elif line.startswith(("summary:", "totals:")):
                total = int(line.split(":")[1].split()[0])
    if not total or not calls:
        raise RuntimeError(f"{path}: no total or no calls of {function}")
    return total / calls, calls, total


# ---------------------------------------------------------------------------------------
# The ticker's own programs


def line_width(build, base_env):
    """The sample line's width in pixels, in the ticker's font."""
    out = subprocess.run([os.path.join(build, "bench", "bench-micro"), "--line-width"],
                         env=dict(base_env, QT_QPA_PLATFORM="offscreen"), capture_output=True,
                         text=True)
    if out.returncode != 0:
        sys.exit(f"bench: cannot measure the line: {out.stderr.strip()}")
    return int(out.stdout.strip())


def micro_benchmarks(build, base_env):
    """Rows of (benchmark, time per iteration or fit, iterations) from bench-micro."""
    micro = subprocess.run([os.path.join(build, "bench", "bench-micro"),
                            "--benchmark_format=json", "--benchmark_min_time=0.5"],
                           env=dict(base_env, QT_QPA_PLATFORM="offscreen"),
                           capture_output=True, text=True)
    rows = []
    if micro.returncode != 0:
        log("bench-micro failed: " + micro.stderr[-500:])
        return rows
    for b in json.loads(micro.stdout)["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") not in ("BigO", "RMS"):
            continue
        if b.get("aggregate_name") == "BigO":
            rows.append((b["name"], f"fit: {b.get('big_o', '')}", ""))
        elif b.get("aggregate_name") == "RMS":
            rows.append((b["name"], f"{100 * b['rms']:.0f} % RMS from the fit", ""))
        else:
            unit = b.get("time_unit", "ns")
            rows.append((b["name"], f"{b['real_time']:.2f} {unit}", str(b["iterations"])))
    return rows


def step_timing(build, base_env):
    """bench-steps' passes, each [kind, seconds, steps drawn]."""
    timing = subprocess.run([os.path.join(build, "bench", "bench-steps"), "3"], env=base_env,
                            capture_output=True, text=True, timeout=300)
    return [line.split() for line in timing.stdout.splitlines() if line.strip()]
