# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""docs/performance.md and the ratios printed at the end."""

import os
import platform
import statistics
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The page's copyright and licence lines, as every file of the tree has them (reuse lint
# checks it). The tags are split so that reuse does not read these lines as this file's own,
# with the rest of the line as their value.
LICENCE_LINES = ("<!--\n"
                 "SPDX-" "FileCopyrightText: 2026 The Quarvel developers\n"
                 "SPDX-" "License-Identifier: GPL-3.0-or-later\n"
                 "-->\n")


def stats(values):
    return statistics.median(values), min(values), max(values)


def fmt_spread(values, digits):
    median, low, high = stats(values)
    return f"{median:.{digits}f} ({low:.{digits}f}–{high:.{digits}f})"


def machine_description():
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    versions = []
    for package in ("libqt6core6", "xvfb", "openbox", "tickr", "conky-std", "chromium",
                    "valgrind"):
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                                 capture_output=True, text=True).stdout.strip()
        if version:
            versions.append(f"{package} {version}")
    return (f"{os.cpu_count()} × {cpu}, "
            f"{os.sysconf('SC_PAGE_SIZE') * os.sysconf('SC_PHYS_PAGES') // 2**30} GiB, "
            f"{platform.system()} {platform.release()}; Debian packages: " + ", ".join(versions))


def med(results, name, key):
    values = results.get(name, {}).get(key) or []
    return statistics.median(values) if values else None


def ratio(a, b):
    return f"{a / b:.2f}" if a is not None and b else "n/a"


def ratios_text(results, steps, passes):
    """Each ratio of this run's medians beside its target."""
    q, f = "quarvel-min", "floor"
    lines = ["Ratios (medians of this run):"]

    def add(label, a, b, target):
        lines.append(f"  {label:<46} {ratio(a, b):>6}   target {target}")

    add("CPU: ticker / floor", med(results, q, "cpu"), med(results, f, "cpu"), "≤ 1")
    add("CPU: ticker / Tickr", med(results, q, "cpu"), med(results, "tickr", "cpu"), "< 1")
    add("CPU: ticker / Conky", med(results, q, "cpu"), med(results, "conky", "cpu"), "≤ 1.2")
    add("CPU: full view / minimum view", med(results, "quarvel-full", "cpu"),
        med(results, q, "cpu"), "≤ 1.1")
    add("USS: ticker / floor", med(results, q, "uss"), med(results, f, "uss"), "≤ 1.1")
    add("USS: ticker / floor on Qt Widgets", med(results, q, "uss"),
        med(results, "floor-widgets", "uss"), "(for the record)")
    add("PSS: browser page / ticker", med(results, "chromium", "pss"), med(results, q, "pss"),
        "≥ 10")
    add("First paint: ticker / floor", med(results, q, "paint"), med(results, f, "paint"),
        "≤ 1.2")
    add("First paint: ticker / floor on Qt Widgets", med(results, q, "paint"),
        med(results, "floor-widgets", "paint"), "≤ 1.1")
    if q in steps:
        lines.append(f"  {'Instructions per step: ticker':<46} {steps[q][0]:>6.0f}   target ≤ 40000")
    if f in steps and q in steps:
        add("Instructions per step: ticker / floor", steps[q][0], steps[f][0], "≤ 1")
    idle = [float(p[1]) for p in passes if p[0] == "idle"]
    if idle:
        worst = max(abs(t - 20.1) / 20.1 for t in idle)
        lines.append(f"  {'Idle pass: worst deviation from 20.1 s':<46} {100 * worst:>5.2f} %   target ≤ 1 %")
    return "\n".join(lines)


def without_licence_lines(text):
    """TEXT without the comment of copyright and licence lines it starts with."""
    if text.startswith("<!--"):
        end = text.find("-->")
        if end != -1 and "SPDX-" in text[:end]:
            return text[end + len("-->"):].lstrip("\n")
    return text


def write_report(args, targets, results, steps, micro_rows, passes, started, width, shift):
    """The whole of docs/performance.md, findings included."""
    out = [LICENCE_LINES]
    out.append("# Performance: the ticker beside the floor, two desktop tickers and a browser\n")
    out.append(f"Measured {started:%Y-%m-%d %H:%M} UTC on {machine_description()}.\n")
    out.append(f"Command: `{args.command}` (this run: `bench/run.py --window {args.window:g} "
               f"--warmup {args.warmup:g} --repeats {args.repeats} --paints {args.paints}`).\n")
    out.append(
        "Every program runs alone on the same Xvfb screen (1024 × 768, 24 bit) with openbox, "
        "its strip at the bottom right, in an order rotated every round. CPU is the time on CPU "
        "of all the program's threads and processes over the window, as a share of one core; "
        "the X server's own CPU over the same window is given beside it. USS and PSS are summed "
        "over the program's processes at the end of the window. First paint is the time from "
        "the start of the process until anything changes on the screen inside the strip's "
        "216 × 40 box, polled every millisecond. Figures are medians, with the lowest and the "
        "highest of the repeats in brackets.\n")
    out.append(f"The line is the sample file's scrolling line, {width} pixels wide in the "
               f"ticker's font; Tickr shifts {shift} pixels every 100 ms, Conky scrolls one "
               "character every 0.1 s, the browser page moves the line in 201 steps of 100 ms "
               "(`steps(201)` over 20.1 s). The ticker and the floor draw it with a bold segment; "
               "Tickr and Conky draw it plain.\n")
    out.append("## Running costs\n")
    out.append("| program | CPU % of one core | X server CPU % | USS MiB | PSS MiB | processes | first paint ms |")
    out.append("|---|---|---|---|---|---|---|")
    for p in targets:
        r = results[p.name]
        paint = fmt_spread(r["paint"], 0) if r["paint"] else "—"
        still = f" ({r['still']} of {len(r['cpu'])} runs did not move)" if r.get("still") else ""
        out.append(f"| {p.title}{still} | {fmt_spread(r['cpu'], 3)} | {fmt_spread(r['server_cpu'], 3)} | "
                   f"{fmt_spread([v / 1024 for v in r['uss']], 1)} | "
                   f"{fmt_spread([v / 1024 for v in r['pss']], 1)} | {r.get('processes', '')} | {paint} |")
    out.append("")
    out.append("## Instructions per scroll step (callgrind)\n")
    out.append("Every instruction of the program, all threads, over 20.1 s after a 10 s warm-up, "
               "divided by the number of steps in that time (calls of the step function). "
               "Counts, not seconds: they repeat on a busy machine.\n")
    out.append("| program | instructions per step | steps | instructions |")
    out.append("|---|---|---|---|")
    titles = {p.name: p.title for p in targets}
    for name, (per, calls, total) in steps.items():
        out.append(f"| {titles.get(name, name)} | {per:,.0f} | {calls} | {total:,} |")
    out.append("")
    out.append("## Micro-benchmarks (Google Benchmark, offscreen)\n")
    out.append("| benchmark | time per iteration | iterations |")
    out.append("|---|---|---|")
    for name, value, iterations in micro_rows:
        out.append(f"| `{name}` | {value} | {iterations} |")
    out.append("")
    out.append("## Step timing\n")
    out.append("A pass is 201 steps of 100 ms: 20.1 s. Measured on the ticker window from the "
               "frame that draws step 1 to the next one; the last pass runs while a check waits "
               "for a server that sends its answer a byte every 100 ms.\n")
    out.append("| pass | seconds | deviation | steps drawn |")
    out.append("|---|---|---|---|")
    for kind, seconds, drawn in passes:
        t = float(seconds)
        out.append(f"| {kind} | {t:.4f} | {100 * (t - 20.1) / 20.1:+.3f} % | {drawn} |")
    out.append("")
    out.append("## Ratios\n")
    out.append("```")
    out.append(ratios_text(results, steps, passes))
    out.append("```")
    out.append("")
    notes = os.path.join(ROOT, "bench", "findings.md")
    if os.path.exists(notes):
        with open(notes) as f:
            # The page has the lines already.
            out.append(without_licence_lines(f.read()))
    return "\n".join(out) + "\n"
