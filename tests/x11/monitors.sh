#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The strip on two monitors of one X screen (RandR monitors on Xvfb, with openbox), where the
# window manager's single work area says nothing about each monitor: a stand-in taskbar
# reserves a strut on one monitor alone, and the strip stands above it when it is on the
# primary one, follows when it goes, and docks again when left under it.
#   monitors.sh QUARVEL X11-DOCK
set -u
quarvel=$1
dock=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"

# A taskbar along part of a monitor's edge, known by NAME:
# monitor_taskbar_on NAME bottom|top HEIGHT X WIDTH EDGE [whole]
monitor_taskbar_on() {
    local name=$1
    shift
    "$dock" "$@" >"$here/$name.out" &
    pids+=($!)
    eval "$name=$!"
    wait_for grep -q ready "$here/$name.out" || bail "the taskbar $name did not appear"
}
monitor_taskbar_off() { # monitor_taskbar_off NAME
    local pid=${!1}
    kill "$pid"
    wait "$pid" 2>/dev/null
}

use_home monitors
# 1824 × 768: the primary monitor 1024 × 768 on the left, a second one of 800 × 600 right of
# it, tops aligned.
start_display 1824x768
find_output
xrandr --setmonitor quarvel-left 1024/271x768/203+0+0 "$output" >/dev/null &&
    xrandr --setmonitor quarvel-right 800/211x600/159+1024+0 none >/dev/null &&
    xrandr --output "$output" --primary >/dev/null || bail "RandR took no monitors"
start_openbox
start_ticker
check "docked in the primary monitor's corner" "808 728 216 40" "$(settle "808 728 216 40")"

# --- a taskbar on the primary monitor alone ---------------------------------------------------
monitor_taskbar_on primary_bar bottom 30 0 1024
check "a taskbar on the primary monitor: the strip stands above it" "808 698 216 40" \
    "$(settle "808 698 216 40")"
double_click 988 708
check "the full view stands above it" "808 152 216 586" "$(settle "808 152 216 586")"
double_click 988 162
check "back to the minimum view above it" "808 697 216 41" "$(settle "808 697 216 41")"
xdotool windowmove "$id" 400 745
check "placed under that taskbar, it docks again above it" "808 697 216 41" \
    "$(settle "808 697 216 41")"
monitor_taskbar_off primary_bar
check "the taskbar goes: the strip follows to the monitor's bottom" "808 727 216 41" \
    "$(settle "808 727 216 41")"

# --- the older whole-edge strut ---------------------------------------------------------------
monitor_taskbar_on old_bar bottom 40 0 1024 768 whole
check "a taskbar with only the older strut: the strip stands above it" "808 687 216 41" \
    "$(settle "808 687 216 41")"
monitor_taskbar_off old_bar
check "it goes: the strip follows" "808 727 216 41" "$(settle "808 727 216 41")"

# --- a bar at the top of the primary monitor --------------------------------------------------
monitor_taskbar_on top_bar top 32 0 1024
# openbox has taken the bar in and the ticker has seen its strut and done what it does about it.
caught_up
check "a bar at the top: the strip stays on the monitor's bottom" "808 727 216 41" "$(geometry)"
xdotool windowmove "$id" 400 10
check "placed under the top bar, it docks again" "808 727 216 41" "$(settle "808 727 216 41")"
monitor_taskbar_off top_bar

# --- a taskbar on the other monitor -----------------------------------------------------------
# Struts count from the screen's edges: on the right monitor, whose bottom lies 168 rows
# above the screen's, a 30 px taskbar reserves 198 rows of those columns. The window
# manager's single work area then ends 198 rows above the screen's bottom on every monitor;
# the primary monitor's own work area is untouched.
monitor_taskbar_on right_bar bottom 30 1024 800 600
caught_up # the bar taken in, its strut seen and answered
check "a taskbar on the other monitor leaves the docked strip where it is" "808 727 216 41" \
    "$(geometry)"
xdotool windowmove "$id" 1300 580
check "placed under the other monitor's taskbar, it docks again on the primary" \
    "808 727 216 41" "$(settle "808 727 216 41")"
xdotool windowmove "$id" 1300 400
settle "1300 400 216 41" >/dev/null # moved; then nothing may move it
caught_up # the ticker has looked at its new place, and openbox has done what it asked
check "placed in the open on the other monitor, it stays" "1300 400 216 41" "$(geometry)"
monitor_taskbar_off right_bar
check_ticker_running

finish
