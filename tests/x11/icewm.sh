#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The ticker under IceWM on Xvfb. IceWM gives every new window that takes input the keyboard,
# whatever user time it asks for: the strip, mapped taking none, leaves the keyboard and the
# active window where they were and is still reached with Alt+Tab. IceWM's taskbar is no
# managed window and reserves no strut; only its _NET_WORKAREA tells of it. On two RandR
# monitors, with the taskbar on the primary one on the left and then on the right, the strip
# stands above it.
#   icewm.sh QUARVEL INSTALL-DEPS
set -u
quarvel=$1
install_deps=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"

require_packages IceWM icewm

# Whether IceWM's single work area is lower than the screen, once its taskbar has taken its
# part of it (SCREEN-HEIGHT is the monitor's, which the work area then falls short of).
taskbar_shown() { [ "$(workarea_height)" -lt "$1" ] 2>/dev/null; } # taskbar_shown SCREEN-HEIGHT

start_icewm() { # start_icewm [PREFERENCES-LINE]
    mkdir -p "$HOME/.icewm"
    printf '%s\n' "${1:-}" >"$HOME/.icewm/preferences"
    start_window_manager IceWM icewm
}

# --- the keyboard at start --------------------------------------------------------------------
use_home icewm
start_display 1024x768
start_icewm
wait_for taskbar_shown 768 || bail "IceWM's taskbar reserved no work area"
start_other_window
start_ticker_watched
bottom=$(workarea_height)
check "the strip stands above IceWM's taskbar" "808 $((bottom - 40)) 216 40" \
    "$(settle "808 $((bottom - 40)) 216 40")"
check_keyboard_at_start IceWM
stop_all

# --- two monitors -----------------------------------------------------------------------------
# The primary monitor 1280 x 800 and another 1024 x 768 side by side on a 2304 x 800 screen;
# IceWM's taskbar stands on the primary one (its XineramaPrimaryScreen is that monitor's
# number). Its single work area is cut where the taskbar's top is, or higher.
on_two_monitors() { # on_two_monitors left|right
    local output left_x right_x primary_x number
    use_home "icewm-$1"
    start_display 2304x800
    find_output
    if [ "$1" = left ]; then
        xrandr --setmonitor quarvel-primary 1280/338x800/211+0+0 "$output" >/dev/null &&
            xrandr --setmonitor quarvel-other 1024/271x768/203+1280+0 none >/dev/null ||
            bail "RandR took no monitors"
        primary_x=0 number=0
    else
        xrandr --setmonitor quarvel-other 1024/271x768/203+0+0 none >/dev/null &&
            xrandr --setmonitor quarvel-primary 1280/338x800/211+1024+0 "$output" >/dev/null ||
            bail "RandR took no monitors"
        primary_x=1024 number=1
    fi
    xrandr --output "$output" --primary >/dev/null || bail "RandR took no primary output"
    start_icewm "XineramaPrimaryScreen=$number"
    wait_for taskbar_shown 800 || bail "IceWM's taskbar reserved no work area"
    start_ticker
    bottom=$(workarea_height)
    x=$((primary_x + 1280 - 216))
    check "two monitors, the primary on the $1: the strip stands above IceWM's taskbar" \
        "$x $((bottom - 40)) 216 40" "$(settle "$x $((bottom - 40)) 216 40")"
    double_click $((x + 180)) $((bottom - 30))
    check "two monitors, the primary on the $1: the full view stands above it too" \
        "$x $((bottom - 586)) 216 586" "$(settle "$x $((bottom - 586)) 216 586")"
    stop_all
}
on_two_monitors left
on_two_monitors right

finish
