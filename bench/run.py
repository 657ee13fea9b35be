#!/usr/bin/env python3
"""Measures what the ticker costs beside the floor program, two desktop tickers and a browser.

On a virtual desktop of its own (Xvfb with openbox), it runs each program in turn, in an
order rotated every round so that drift hits all alike, and measures CPU over a window after
a warm-up, unique (USS) and proportional (PSS) memory summed over the program's processes,
and start to first paint. It counts instructions per scroll step with callgrind, runs the
micro-benchmarks and the step timing, writes docs/performance.md and prints the ratios last.
Every server it starts listens on 127.0.0.1 only.
"""

import argparse
import datetime
import json
import os
import platform
import pwd
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCREEN = (1024, 768)
BOX = (SCREEN[0] - 216, SCREEN[1] - 40, 216, 40)  # where every program's strip stands
LINE_HTML = ("<b>This week:</b> spruce studs down 4 % -- plywood steady -- "
             "<b>Saturday:</b> yard open 8 to 14")
LINE_TEXT = re.sub(r"</?b>", "", LINE_HTML)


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
# The programs


class Program:
    def __init__(self, name, title, argv, env=None, setup=None, after_start=None, warmup=None):
        self.name = name
        self.title = title
        self.argv = argv
        self.env = env or {}
        self.setup = setup  # called before each start: a fresh home, files...
        self.after_start = after_start  # called once its window shows
        self.warmup = warmup

    def environment(self, base):
        env = dict(base)
        env.update(self.env)
        return env


def fresh_home(path):
    shutil.rmtree(path, ignore_errors=True)
    for sub in ("data", "config", "runtime"):
        os.makedirs(os.path.join(path, sub))
    os.chmod(os.path.join(path, "runtime"), 0o700)
    return {
        "HOME": path,
        "XDG_DATA_HOME": os.path.join(path, "data"),
        "XDG_CONFIG_HOME": os.path.join(path, "config"),
        "XDG_RUNTIME_DIR": os.path.join(path, "runtime"),
        "XDG_CACHE_HOME": os.path.join(path, "cache"),
    }


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=False, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def full_view():
    # A double-click on the title strip, then the pointer away from every window.
    xdotool("mousemove", str(BOX[0] + 120), str(BOX[1] + 8))
    xdotool("click", "--repeat", "2", "--delay", "80", "1")
    xdotool("mousemove", "0", "0")


def quarvel_program(name, title, build, work, served, full):
    home = os.path.join(work, "home-" + name)
    env = fresh_home(home)

    def setup():
        # The info file it already has, as after its first day.
        os.makedirs(os.path.join(env["XDG_DATA_HOME"], "Quarvel"), exist_ok=True)
        shutil.copy(os.path.join(served, "info.txt"),
                    os.path.join(env["XDG_DATA_HOME"], "Quarvel", "info.txt"))

    return Program(name, title, [os.path.join(build, "src", "quarvel")], env, setup,
                   full_view if full else None)


TICKR_INSTANCE = "87"  # Tickr keeps its files in the passwd home; an instance of its own


def tickr_files():
    return os.path.join(pwd.getpwuid(os.getuid()).pw_dir, ".tickr")


def tickr_program(work, port, shift):
    env = fresh_home(os.path.join(work, "home-tickr"))
    url = f"http://127.0.0.1:{port}/feed.xml"
    options = [f"-delay=100", f"-shiftsize={shift}", "-fontname=DejaVu Sans",
               f"-win_x={BOX[0]}", f"-win_y={BOX[1]}", f"-win_w={BOX[2]}", f"-win_h={BOX[3]}",
               "-windec=n", "-alwaysontop=y", "-iconintaskbar=n", "-clock=n",
               "-setgradientbg=y", "-bgcolor=#F4F7FBff", "-bgcolor2=#B8C8DCff",
               "-fgcolor=#000000ff", "-disablepopups=y", "-feedtitle=n", "-itemdescription=n",
               "-shadow=n", "-pauseonmouseover=n", "-rssrefresh=1"]

    def setup():
        # A configuration and a feed list of its own, so that it starts without asking.
        folder = tickr_files()
        os.makedirs(folder, mode=0o700, exist_ok=True)
        with open(os.path.join(folder, "tickr-conf" + TICKR_INSTANCE), "w") as f:
            f.write("\n".join(options) + "\n")
        with open(os.path.join(folder, "tickr-url-list" + TICKR_INSTANCE), "w") as f:
            f.write(f"*  1{url}\n")

    argv = ["tickr", f"-instance-id={TICKR_INSTANCE}", "-no-ui", *options, url]
    return Program("tickr", "Tickr 0.7.1 (GTK)", argv, env, setup)


def forget_tickr_files():
    folder = tickr_files()
    if not os.path.isdir(folder):
        return
    for name in os.listdir(folder):
        if name.endswith(TICKR_INSTANCE):
            os.remove(os.path.join(folder, name))
    if not os.listdir(folder):
        os.rmdir(folder)


def conky_program(work):
    env = fresh_home(os.path.join(work, "home-conky"))
    config = os.path.join(work, "conky.conf")
    with open(config, "w") as f:
        f.write(f"""conky.config = {{
    out_to_x = true, out_to_console = false, background = false,
    own_window = true, own_window_type = 'normal', own_window_title = 'bench-conky',
    own_window_hints = 'undecorated,above,sticky,skip_taskbar,skip_pager',
    own_window_colour = 'D0DCE8', own_window_transparent = false,
    alignment = 'bottom_right', gap_x = 0, gap_y = 0,
    minimum_width = {BOX[2]}, maximum_width = {BOX[2]}, minimum_height = {BOX[3]},
    update_interval = 0.1, total_run_times = 0, double_buffer = true,
    use_xft = true, font = 'DejaVu Sans:pixelsize=11', default_color = '000000',
    border_width = 0, border_inner_margin = 0, border_outer_margin = 0,
    draw_borders = false, draw_outline = false, draw_shades = false,
    no_buffers = true, cpu_avg_samples = 1, net_avg_samples = 1,
}}
conky.text = [[
${{scroll 36 1 {LINE_TEXT}      }}
]]
""")
    return Program("conky", "Conky 1.18 `${scroll}`", ["conky", "-c", config], env)


def chromium_program(work, page):
    env = fresh_home(os.path.join(work, "home-chromium"))
    profile = os.path.join(work, "chromium-profile")

    def setup():
        shutil.rmtree(profile, ignore_errors=True)

    argv = ["chromium", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--no-first-run", "--test-type",
            f"--user-data-dir={profile}", f"--window-position={BOX[0]},{BOX[1]}",
            f"--window-size={BOX[2]},{BOX[3]}", f"--app=file://{page}"]
    return Program("chromium", "Chromium, CSS marquee", argv, env, setup, warmup=20)


# ---------------------------------------------------------------------------------------
# Files the peers are served


def write_served(folder, line_width):
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(ROOT, "examples", "info.txt"), os.path.join(folder, "info.txt"))
    with open(os.path.join(folder, "feed.xml"), "w") as f:
        f.write(f"""<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Timber yard</title><link>http://127.0.0.1/</link>
<description>Timber yard</description><ttl>1</ttl>
<item><title>{LINE_TEXT}</title><link>http://127.0.0.1/</link><description></description></item>
</channel></rss>
""")
    page = os.path.join(folder, "marquee.html")
    with open(page, "w") as f:
        # The same line moved (width + 200) pixels in 201 steps of 100 ms.
        f.write(f"""<!DOCTYPE html><html><head><meta charset="utf-8"><style>
html, body {{ margin: 0; width: 216px; height: 40px; overflow: hidden; }}
body {{ background: linear-gradient(#F4F7FB, #B8C8DC); }}
#area {{ position: absolute; left: 8px; top: 21px; width: 200px; height: 20px; overflow: hidden; }}
#line {{ position: absolute; left: 0; top: 3px; white-space: nowrap;
        font: 11px "DejaVu Sans"; animation: pass 20.1s steps(201) infinite; }}
@keyframes pass {{ from {{ transform: translateX(200px); }}
                  to {{ transform: translateX(-{line_width}px); }} }}
</style></head><body><div id="area"><div id="line">{LINE_HTML}</div></div></body></html>
""")
    return page


# ---------------------------------------------------------------------------------------
# The desktop


def start_desktop(work, base_env):
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                             f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write)
    number = os.read(read, 32).decode().strip()
    os.close(read)
    if not number:
        sys.exit("bench: Xvfb did not start")
    base_env["DISPLAY"] = ":" + number
    # The browser's window gets no frame and stands where the strips stand, so that its
    # page (not the window manager's frame) is what the strip's box shows.
    config = os.path.join(work, "openbox.xml")
    with open(config, "w") as f:
        f.write(f"""<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><keepBorder>no</keepBorder></theme>
  <applications>
    <application class="Chromium*">
      <decor>no</decor>
      <position force="yes"><x>{BOX[0]}</x><y>{BOX[1]}</y></position>
    </application>
  </applications>
</openbox_config>
""")
    openbox = subprocess.Popen(["openbox", "--config-file", config], env=base_env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    for _ in range(100):
        if subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=base_env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            break
        time.sleep(0.1)
    time.sleep(2)  # openbox takes over the screen before any program starts
    return xvfb, openbox


# ---------------------------------------------------------------------------------------
# Measurements


def measure_running(program, base_env, xvfb_pid, warmup, window, shots):
    if program.setup:
        program.setup()
    process = subprocess.Popen(program.argv, env=program.environment(base_env),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        time.sleep(3)
        if program.after_start:
            program.after_start()
        time.sleep(max(0, (program.warmup or warmup) - 3))
        if process.poll() is not None:
            raise RuntimeError(f"{program.name} ended during the warm-up")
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
            log(f"  warning: nothing moves in {program.name}'s box")
        if shots:
            subprocess.run(["import", "-window", "root", "-crop",
                            f"{BOX[2]}x{586 if 'full' in program.name else BOX[3]}"
                            f"+{BOX[0]}+{SCREEN[1] - (586 if 'full' in program.name else BOX[3])}",
                            os.path.join(shots, program.name + ".png")],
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


def measure_first_paint(program, base_env, firstpaint):
    if program.setup:
        program.setup()
    x, y, w, h = BOX
    out = subprocess.run([firstpaint, str(x), str(y), str(w), str(h), "30", "--", *program.argv],
                         env=program.environment(base_env), capture_output=True, text=True)
    time.sleep(0.5)
    if out.returncode != 0:
        raise RuntimeError(f"{program.name}: {out.stderr.strip()}")
    return float(out.stdout.strip())


def callgrind_per_step(program, base_env, function, work, warmup=10, window=20.1):
    """Instructions of the whole program (every thread) per call of `function`."""
    if program.setup:
        program.setup()
    out = os.path.join(work, f"callgrind.{program.name}.out")
    for old in [f for f in os.listdir(work) if f.startswith(f"callgrind.{program.name}.out")]:
        os.remove(os.path.join(work, old))
    process = subprocess.Popen(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                                *program.argv], env=program.environment(base_env),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        time.sleep(warmup / 2)
        if program.after_start:
            program.after_start()
        time.sleep(warmup / 2)
        subprocess.run(["callgrind_control", "--zero", str(process.pid)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        time.sleep(window)
        subprocess.run(["callgrind_control", "--dump", str(process.pid)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    finally:
        end_group(process)
    dumps = sorted(f for f in os.listdir(work) if f.startswith(f"callgrind.{program.name}.out."))
    if not dumps:
        raise RuntimeError(f"callgrind wrote no dump for {program.name}")
    return parse_callgrind(os.path.join(work, dumps[0]), function)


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
# Report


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
    base_env.update(fresh_home(os.path.join(work, "home")))
    xvfb, openbox = start_desktop(work, base_env)
    started = datetime.datetime.now(datetime.timezone.utc)
    try:
        return run(args, work, shots, base_env, xvfb, started)
    finally:
        for process in (openbox, xvfb):
            end_group(process)
        forget_tickr_files()
        shutil.rmtree(work, ignore_errors=True)


def line_width(build, base_env):
    out = subprocess.run([os.path.join(build, "bench", "bench-micro"), "--line-width"],
                         env=dict(base_env, QT_QPA_PLATFORM="offscreen"), capture_output=True,
                         text=True)
    if out.returncode != 0:
        sys.exit(f"bench: cannot measure the line: {out.stderr.strip()}")
    return int(out.stdout.strip())


def run(args, work, shots, base_env, xvfb, started):
    build = args.build
    served = args.served
    width = line_width(build, base_env)
    page = write_served(served, width)
    shift = max(1, round((width + 200) / 200))
    skip = set(filter(None, args.skip.split(",")))

    programs = [
        Program("floor", "floor (QtGui, `QRasterWindow`)", [os.path.join(build, "bench", "bench-floor")]),
        Program("floor-widgets", "floor (Qt Widgets, `QWidget`)",
                [os.path.join(build, "bench", "bench-floor-widgets")]),
        quarvel_program("quarvel-min", "Quarvel, minimum view", build, work, served, False),
        quarvel_program("quarvel-full", "Quarvel, full view", build, work, served, True),
        tickr_program(work, args.port, shift),
        conky_program(work),
    ]
    if shutil.which("chromium"):
        programs.append(chromium_program(work, page))
    else:
        log("Chromium is not installed: the browser page is left out")
    programs = [p for p in programs if p.name not in skip]
    missing = [p.name for p in programs if not shutil.which(p.argv[0])]
    if missing:
        sys.exit(f"bench: not installed: {', '.join(missing)}")

    results = {p.name: {"cpu": [], "server_cpu": [], "uss": [], "pss": [], "paint": []}
               for p in programs}
    for round_ in range(args.repeats):
        order = programs[round_ % len(programs):] + programs[:round_ % len(programs)]
        for program in order:
            log(f"round {round_ + 1}/{args.repeats}: {program.name}")
            r = measure_running(program, base_env, xvfb.pid, args.warmup, args.window,
                                shots if round_ == 0 else None)
            for key in ("cpu", "server_cpu", "uss", "pss"):
                results[program.name][key].append(r[key])
            results[program.name]["processes"] = r["processes"]
            if not r["scrolling"]:
                results[program.name]["still"] = results[program.name].get("still", 0) + 1
            log(f"  CPU {r['cpu']:.3f} %, X server {r['server_cpu']:.3f} %, "
                f"USS {r['uss']} KiB, PSS {r['pss']} KiB, {r['processes']} processes")

    firstpaint = os.path.join(build, "bench", "bench-firstpaint")
    for i in range(args.paints):
        for program in programs:
            if program.name == "quarvel-full":
                continue  # it starts in the minimum view
            ms = measure_first_paint(program, base_env, firstpaint)
            results[program.name]["paint"].append(ms)
        log(f"first paint {i + 1}/{args.paints}: " + ", ".join(
            f"{p.name} {results[p.name]['paint'][-1]:.0f} ms" for p in programs
            if results[p.name]["paint"]))

    steps = {}
    for name, function in (("floor", "Floor::step"), ("floor-widgets", "Floor::step"),
                           ("quarvel-min", "quarvel::scroll::advance"),
                           ("quarvel-full", "quarvel::scroll::advance")):
        program = next((p for p in programs if p.name == name), None)
        if program:
            log(f"callgrind: {name}")
            steps[name] = callgrind_per_step(program, base_env, function, work)
            log(f"  {steps[name][0]:.0f} instructions per step over {steps[name][1]} steps")

    log("micro-benchmarks")
    micro = subprocess.run([os.path.join(build, "bench", "bench-micro"),
                            "--benchmark_format=json", "--benchmark_min_time=0.5"],
                           env=dict(base_env, QT_QPA_PLATFORM="offscreen"),
                           capture_output=True, text=True)
    micro_rows = []
    if micro.returncode == 0:
        for b in json.loads(micro.stdout)["benchmarks"]:
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") not in ("BigO", "RMS"):
                continue
            if b.get("aggregate_name") == "BigO":
                micro_rows.append((b["name"], f"fit: {b.get('big_o', '')}", ""))
            elif b.get("aggregate_name") == "RMS":
                micro_rows.append((b["name"], f"{100 * b['rms']:.0f} % RMS from the fit", ""))
            else:
                unit = b.get("time_unit", "ns")
                micro_rows.append((b["name"], f"{b['real_time']:.2f} {unit}", str(b["iterations"])))
    else:
        log("bench-micro failed: " + micro.stderr[-500:])

    log("step timing (about 100 s)")
    timing = subprocess.run([os.path.join(build, "bench", "bench-steps"), "3"], env=base_env,
                            capture_output=True, text=True, timeout=300)
    passes = [line.split() for line in timing.stdout.splitlines() if line.strip()]

    report = write_report(args, programs, results, steps, micro_rows, passes, started, width, shift)
    with open(args.report, "w") as f:
        f.write(report)
    log(f"report written to {os.path.relpath(args.report, ROOT)}; screenshots in {shots}")
    print()
    print(ratios_text(results, steps, passes))
    return 0


def med(results, name, key):
    values = results.get(name, {}).get(key) or []
    return statistics.median(values) if values else None


def ratio(a, b):
    return f"{a / b:.2f}" if a is not None and b else "n/a"


def ratios_text(results, steps, passes):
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
        med(results, "floor-widgets", "paint"), "(for the record)")
    if q in steps:
        lines.append(f"  {'Instructions per step: ticker':<46} {steps[q][0]:>6.0f}   target ≤ 40000")
    if f in steps and q in steps:
        add("Instructions per step: ticker / floor", steps[q][0], steps[f][0], "(for the record)")
    idle = [float(p[1]) for p in passes if p[0] == "idle"]
    if idle:
        worst = max(abs(t - 20.1) / 20.1 for t in idle)
        lines.append(f"  {'Idle pass: worst deviation from 20.1 s':<46} {100 * worst:>5.2f} %   target ≤ 1 %")
    return "\n".join(lines)


def write_report(args, programs, results, steps, micro_rows, passes, started, width, shift):
    out = []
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
    for p in programs:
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
    titles = {p.name: p.title for p in programs}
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
            out.append(f.read())
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    sys.exit(main())
