#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The strip while the screen changes under it, on Xvfb with openbox: the resolution drops
# and comes back (RandR modes), a stand-in taskbar comes and goes, in both views and for a
# strip dragged elsewhere; then a primary screen that stands right of another one (RandR
# monitors), and a change of the primary screen.
#   screens.sh QUARVEL X11-DOCK
set -u
quarvel=$1
dock=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"

# Xvfb with a frame buffer wide enough for two screens side by side, openbox, once it has
# taken the screen over, and the modes the tests switch between.
start_wide_desktop() {
    start_display 1824x768
    start_openbox
    add_modes 1024x768 800x600
    set_mode 1024x768
}

taskbar_on() { # taskbar_on bottom|top WIDTH HEIGHT: a 30 px taskbar; the work area it leaves
    "$dock" "$1" 30 >/dev/null &
    taskbar=$!
    pids+=($taskbar)
    local y=0
    [ "$1" = top ] && y=30
    wait_for workarea_is 0 "$y" "$2" $(($3 - 30)) || bail "the taskbar reserved no work area"
}
taskbar_off() { # taskbar_off WIDTH HEIGHT
    kill "$taskbar"
    wait "$taskbar" 2>/dev/null
    wait_for workarea_is 0 0 "$1" "$2" || bail "the work area did not come back"
}

use_home screens
start_wide_desktop
start_ticker

# --- a docked strip follows the screen and the work area, in either view ------------------
check "docked at start" "808 728 216 40" "$(settle "808 728 216 40")"
set_mode 800x600
check "the resolution drops: it stays in the corner" "584 560 216 40" "$(settle "584 560 216 40")"
taskbar_on bottom 800 600
check "a taskbar appears: it stands on it" "584 530 216 40" "$(settle "584 530 216 40")"
set_mode 1024x768
check "the resolution comes back: the corner above the taskbar" "808 698 216 40" \
    "$(settle "808 698 216 40")"
double_click 988 708
check "the full view on the dock line" "808 152 216 586" "$(settle "808 152 216 586")"
taskbar_off 1024 768
check "the taskbar goes: the full view stays docked" "808 182 216 586" "$(settle "808 182 216 586")"
set_mode 800x600
check "the resolution drops: the full view docks in the smaller corner" "584 14 216 586" \
    "$(settle "584 14 216 586")"
set_mode 1024x768
taskbar_on top 1024 768
check "a taskbar at the top: the full view stays on the screen's bottom" "808 182 216 586" \
    "$(settle "808 182 216 586")"
set_mode 800x600
# 570 rows are left: the full view, taller, stands on the work area's top, below the taskbar.
check "the resolution drops under the top taskbar: the full view docks on its top" \
    "584 30 216 586" "$(settle "584 30 216 586")"
set_mode 1024x768
taskbar_off 1024 768
check "the top taskbar goes: the full view follows" "808 182 216 586" "$(settle "808 182 216 586")"
double_click 988 192
check "back to the minimum view, docked" "808 727 216 41" "$(settle "808 727 216 41")"

# --- a dragged strip stays where the user put it, while it can be reached ---------------------
drag 988 737 688 437
check "dragged away" "508 427 216 41" "$(settle "508 427 216 41")"
taskbar_on bottom 1024 768
set_mode 800x600
caught_up # openbox and the ticker have both seen the smaller screen and done what they do
check "a taskbar and a smaller screen leave a dragged strip in reach where it is" "508 427 216 41" \
    "$(geometry)"
set_mode 1024x768
taskbar_off 1024 768
drag 688 437 880 660
check "dragged near the bottom right corner" "700 650 216 41" "$(settle "700 650 216 41")"
set_mode 800x600
check "the resolution drops and leaves its title out of reach: it docks again" "584 559 216 41" \
    "$(settle "584 559 216 41")"
set_mode 1024x768
check "docked again, it follows the screen back" "808 727 216 41" "$(settle "808 727 216 41")"
drag 988 737 580 758
check "dragged low, 20 rows of its title left on the screen" "400 748 216 41" \
    "$(settle "400 748 216 41")"
taskbar_on bottom 1024 768
check "a taskbar covers its title: it docks again above the taskbar" "808 697 216 41" \
    "$(settle "808 697 216 41")"
taskbar_off 1024 768
stop_ticker

# --- a primary screen right of another, lower down ------------------------------------------
xrandr --output "$output" --mode 1824x768 &&
    xrandr --setmonitor quarvel-left 1024/271x768/203+0+0 none >/dev/null &&
    xrandr --setmonitor quarvel-right 800/211x600/159+1024+100 "$output" >/dev/null &&
    xrandr --output "$output" --primary >/dev/null || bail "RandR took no monitors"
start_ticker
check "docked in the primary screen's own corner, not on its neighbour" "1608 660 216 40" \
    "$(settle "1608 660 216 40")"
double_click 1788 670
check "the full view on the primary screen's dock line" "1608 114 216 586" \
    "$(settle "1608 114 216 586")"
double_click 1788 124
check "back to the minimum view on it" "1608 659 216 41" "$(settle "1608 659 216 41")"
xrandr --delmonitor quarvel-right || bail "RandR kept the monitor"
check "the primary screen changes to the whole output: it follows" "1608 727 216 41" \
    "$(settle "1608 727 216 41")"
check_ticker_running

finish
