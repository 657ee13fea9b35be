# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The programs measured, how each is started and configured, and the files they are served.

Every program shows the same line in a strip of the same size at the same place: the bottom
right corner of the virtual screen. `targets` is the one table of them.
"""

import dataclasses
import os
import pwd
import re
import shutil
import subprocess
from typing import Callable, Optional

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCREEN = (1024, 768)
BOX = (SCREEN[0] - 216, SCREEN[1] - 40, 216, 40)  # where every program's strip stands
FULL_VIEW_HEIGHT = 586  # the ticker's full view, which grows up from the strip's bottom
LINE_HTML = ("<b>This week:</b> spruce studs down 4 % -- plywood steady -- "
             "<b>Saturday:</b> yard open 8 to 14")
LINE_TEXT = re.sub(r"</?b>", "", LINE_HTML)


@dataclasses.dataclass
class Target:
    name: str  # short name, for --skip and the log
    title: str  # as the report shows it
    argv: list
    env: dict = dataclasses.field(default_factory=dict)  # on top of the bench's own
    setup: Optional[Callable[[], None]] = None  # before each start: files it finds...
    after_start: Optional[Callable[[], None]] = None  # once its window shows
    warmup: Optional[float] = None  # seconds before CPU is measured; None: --warmup
    height: int = BOX[3]  # of its window, standing on the screen's bottom edge
    first_paint: bool = True  # False: what it shows first is measured as another target
    step: Optional[str] = None  # its scroll step function, counted with callgrind
    optional: bool = False  # left out, with a word, where it is not installed

    def environment(self, base):
        env = dict(base)
        env.update(self.env)
        return env


def targets(build, work, served, port, shift, page):
    """Every program measured, in the order of the report."""
    bench = os.path.join(build, "bench")
    quarvel = os.path.join(build, "src", "quarvel")
    scroll_step = "quarvel::scroll::advance"
    return [
        Target("floor", "floor (QtGui, `QRasterWindow`)", [os.path.join(bench, "bench-floor")],
               step="Floor::step"),
        Target("floor-widgets", "floor (Qt Widgets, `QWidget`)",
               [os.path.join(bench, "bench-floor-widgets")], step="Floor::step"),
        Target("quarvel-min", "Quarvel, minimum view", [quarvel],
               **quarvel_home(work, "quarvel-min", served), step=scroll_step),
        Target("quarvel-full", "Quarvel, full view", [quarvel],
               **quarvel_home(work, "quarvel-full", served), after_start=full_view,
               height=FULL_VIEW_HEIGHT, first_paint=False, step=scroll_step),
        Target("tickr", "Tickr 0.7.1 (GTK)", **tickr(work, port, shift)),
        Target("conky", "Conky 1.18 `${scroll}`", ["conky", "-c", conky_config(work)],
               env=fresh_home(os.path.join(work, "home-conky"))),
        Target("chromium", "Chromium, CSS marquee", **chromium(work, page), warmup=20,
               optional=True),
    ]


def tickr_shift(line_width):
    """Tickr's pixels per 100 ms step, so that its line passes in about 20 s as the others do."""
    return max(1, round((line_width + 200) / 200))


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


# ---------------------------------------------------------------------------------------
# The ticker


def quarvel_home(work, name, served):
    env = fresh_home(os.path.join(work, "home-" + name))

    def setup():
        # The info file it already has, as after its first day.
        os.makedirs(os.path.join(env["XDG_DATA_HOME"], "Quarvel"), exist_ok=True)
        shutil.copy(os.path.join(served, "info.txt"),
                    os.path.join(env["XDG_DATA_HOME"], "Quarvel", "info.txt"))

    return {"env": env, "setup": setup}


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=False, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def full_view():
    # A double-click on the title strip, then the pointer away from every window.
    xdotool("mousemove", str(BOX[0] + 120), str(BOX[1] + 8))
    xdotool("click", "--repeat", "2", "--delay", "80", "1")
    xdotool("mousemove", "0", "0")


# ---------------------------------------------------------------------------------------
# Tickr


TICKR_INSTANCE = "87"  # Tickr keeps its files in the passwd home; an instance of its own


def tickr_files():
    return os.path.join(pwd.getpwuid(os.getuid()).pw_dir, ".tickr")


def tickr(work, port, shift):
    env = fresh_home(os.path.join(work, "home-tickr"))
    url = f"http://127.0.0.1:{port}/feed.xml"
    options = ["-delay=100", f"-shiftsize={shift}", "-fontname=DejaVu Sans",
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
    return {"argv": argv, "env": env, "setup": setup}


def forget_tickr_files():
    folder = tickr_files()
    if not os.path.isdir(folder):
        return
    for name in os.listdir(folder):
        if name.endswith(TICKR_INSTANCE):
            os.remove(os.path.join(folder, name))
    if not os.listdir(folder):
        os.rmdir(folder)


# ---------------------------------------------------------------------------------------
# Conky


def conky_config(work):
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
    return config


# ---------------------------------------------------------------------------------------
# The browser


def chromium(work, page):
    env = fresh_home(os.path.join(work, "home-chromium"))
    profile = os.path.join(work, "chromium-profile")

    def setup():
        shutil.rmtree(profile, ignore_errors=True)

    argv = ["chromium", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--no-first-run", "--test-type",
            f"--user-data-dir={profile}", f"--window-position={BOX[0]},{BOX[1]}",
            f"--window-size={BOX[2]},{BOX[3]}", f"--app=file://{page}"]
    return {"argv": argv, "env": env, "setup": setup}


def openbox_config():
    # The browser's window gets no frame and stands where the strips stand, so that its
    # page (not the window manager's frame) is what the strip's box shows.
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><keepBorder>no</keepBorder></theme>
  <applications>
    <application class="Chromium*">
      <decor>no</decor>
      <position force="yes"><x>{BOX[0]}</x><y>{BOX[1]}</y></position>
    </application>
  </applications>
</openbox_config>
"""


# ---------------------------------------------------------------------------------------
# Files the peers are served


def write_served(folder, line_width):
    """Writes what the programs fetch into the served folder; returns the browser's page."""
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
