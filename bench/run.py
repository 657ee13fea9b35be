#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Measures what the ticker costs beside the floor program, two desktop tickers and a browser.

On a virtual desktop of its own (Xvfb with openbox), it runs each program in turn, in an
order rotated every round so that drift hits all alike, and measures CPU over a window after
a warm-up, unique (USS) and proportional (PSS) memory summed over the program's processes,
and start to first paint. It counts instructions per scroll step with callgrind, runs the
micro-benchmarks and the step timing, writes docs/performance.md and prints the ratios last.
Every server it starts listens on 127.0.0.1 only.

The programs and their configurations are in peers.py, the measurements in measure.py and
the report in report.py; this file holds the command line and the rounds.
"""

import argparse
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

import measure
import peers
import report
from measure import log

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def start_desktop(work, base_env):
    """The virtual desktop of scripts/desktop.sh, run by a shell that stays to hold it: ending
    that shell's process group ends the desktop. Sets DISPLAY in base_env; returns the shell
    and the X server's process id."""
    config = os.path.join(work, "openbox.xml")
    with open(config, "w") as f:
        f.write(peers.openbox_config())
    script = ('source "$0" && start_virtual_desktop "$1" --config-file "$2" ||'
              ' { echo "bench: $why" >&2; exit 1; }; echo "$DISPLAY $xvfb_pid"; wait')
    shell = subprocess.Popen(["bash", "-c", script, os.path.join(ROOT, "scripts", "desktop.sh"),
                              f"{peers.SCREEN[0]}x{peers.SCREEN[1]}", config],
                             env=base_env, stdout=subprocess.PIPE, text=True,
                             start_new_session=True)
    started = shell.stdout.readline().split()
    if len(started) != 2:
        measure.end_group(shell)
        sys.exit(1)
    base_env["DISPLAY"] = started[0]
    return shell, int(started[1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--window", type=float, default=60, help="seconds of CPU measurement")
    parser.add_argument("--warmup", type=float, default=10)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--paints", type=int, default=10, help="starts for first paint")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--served", required=True)
    parser.add_argument("--report", default=os.path.join(ROOT, "docs", "performance.md"))
    parser.add_argument("--command", default="scripts/bench.sh")
    parser.add_argument("--skip", default="", help="comma-separated programs to leave out")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="quarvel-bench-")
    shots = os.path.join(args.build, "bench-shots")
    os.makedirs(shots, exist_ok=True)
    base_env = {k: v for k, v in os.environ.items()
                if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "BROWSER")}
    base_env.update(peers.fresh_home(os.path.join(work, "home")))
    desktop = None
    try:
        desktop, xvfb_pid = start_desktop(work, base_env)
        started = datetime.datetime.now(datetime.timezone.utc)
        return run(args, work, shots, base_env, xvfb_pid, started)
    finally:
        if desktop:
            measure.end_group(desktop)
        peers.forget_tickr_files()
        shutil.rmtree(work, ignore_errors=True)


def chosen_targets(args, work, page, shift):
    """The table's targets less those skipped; those left out as optional are said so."""
    skip = set(filter(None, args.skip.split(",")))
    chosen = []
    for target in peers.targets(args.build, work, args.served, args.port, shift, page):
        if target.name in skip:
            continue
        if target.optional and not shutil.which(target.argv[0]):
            log(f"{target.argv[0]} is not installed: {target.title} is left out")
            continue
        chosen.append(target)
    missing = [t.name for t in chosen if not shutil.which(t.argv[0])]
    if missing:
        sys.exit(f"bench: not installed: {', '.join(missing)}")
    return chosen


def run(args, work, shots, base_env, xvfb_pid, started):
    build = args.build
    width = measure.line_width(build, base_env)
    page = peers.write_served(args.served, width)
    shift = peers.tickr_shift(width)
    targets = chosen_targets(args, work, page, shift)

    results = {t.name: {"cpu": [], "server_cpu": [], "uss": [], "pss": [], "paint": []}
               for t in targets}
    for round_ in range(args.repeats):
        order = targets[round_ % len(targets):] + targets[:round_ % len(targets)]
        for target in order:
            log(f"round {round_ + 1}/{args.repeats}: {target.name}")
            r = measure.measure_running(target, base_env, xvfb_pid, args.warmup, args.window,
                                        shots if round_ == 0 else None)
            for key in ("cpu", "server_cpu", "uss", "pss"):
                results[target.name][key].append(r[key])
            results[target.name]["processes"] = r["processes"]
            if not r["scrolling"]:
                results[target.name]["still"] = results[target.name].get("still", 0) + 1
            log(f"  CPU {r['cpu']:.3f} %, X server {r['server_cpu']:.3f} %, "
                f"USS {r['uss']} KiB, PSS {r['pss']} KiB, {r['processes']} processes")

    firstpaint = os.path.join(build, "bench", "bench-firstpaint")
    for i in range(args.paints):
        for target in targets:
            if target.first_paint:
                ms = measure.measure_first_paint(target, base_env, firstpaint)
                results[target.name]["paint"].append(ms)
        log(f"first paint {i + 1}/{args.paints}: " + ", ".join(
            f"{t.name} {results[t.name]['paint'][-1]:.0f} ms" for t in targets
            if results[t.name]["paint"]))

    steps = {}
    for target in targets:
        if target.step:
            log(f"callgrind: {target.name}")
            steps[target.name] = measure.callgrind_per_step(target, base_env, work)
            log(f"  {steps[target.name][0]:.0f} instructions per step over "
                f"{steps[target.name][1]} steps")

    log("micro-benchmarks")
    micro_rows = measure.micro_benchmarks(build, base_env)

    log("step timing (about 100 s)")
    passes = measure.step_timing(build, base_env)

    text = report.write_report(args, targets, results, steps, micro_rows, passes, started,
                               width, shift)
    with open(args.report, "w") as f:
        f.write(text)
    log(f"report written to {os.path.relpath(args.report, ROOT)}; screenshots in {shots}")
    print()
    print(report.ratios_text(results, steps, passes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
