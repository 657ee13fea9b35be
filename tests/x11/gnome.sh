#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The strip on GNOME Shell's Wayland session, headless, through XWayland: GNOME's top bar
# takes the top 32 rows of the screen, and the strip stands on the work area's bottom, which
# is the screen's, in both views; on one monitor and on the primary one of two. GNOME Shell
# runs inside a session bus of its own (dbus-run-session) and talks to a private stand-in
# for the system bus.
#   gnome.sh QUARVEL
set -u
quarvel=$1

# Mutter puts XWayland's sockets in /tmp/.X11-unix and refuses a folder there that not every
# user may write to (as any desktop system has it). Where a container made it otherwise, the
# test runs in a mount namespace of its own with a private folder there. Mutter 48 also
# refuses to make a missing one, which a fresh /tmp lacks: it is made as an X server makes it.
[ -e /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix 2>/dev/null
if [ -z "${QUARVEL_GNOME_PRIVATE_X11_UNIX:-}" ] && [ -d /tmp/.X11-unix ] &&
    [ "$(stat -c %a /tmp/.X11-unix)" != 1777 ]; then
    if ! unshare --mount --propagation private true 2>/dev/null; then
        echo "Bail out! /tmp/.X11-unix is not writable for all users, and no private one can" \
            "be made (unshare --mount is not allowed): run as root, or chmod 1777 /tmp/.X11-unix"
        exit 1
    fi
    export QUARVEL_GNOME_PRIVATE_X11_UNIX=1
    exec unshare --mount --propagation private bash "$0" "$@"
fi
if [ -n "${QUARVEL_GNOME_PRIVATE_X11_UNIX:-}" ]; then
    mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix ||
        { echo "Bail out! no private /tmp/.X11-unix could be mounted"; exit 1; }
fi

source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"
source "$(dirname "$0")/windows.sh"

use_home gnome # a runtime folder of its own, where GNOME puts its sockets and X authority

start_system_bus

# The X display GNOME Shell's XWayland offers, as its log names it.
shell_x_display() {
    sed -n 's/.*Using public X11 display \(:[0-9][0-9]*\).*/\1/p' "$here/gnome-shell.log" | head -n 1
}
shell_x_display_known() { [ -n "$(shell_x_display)" ]; }
shell_pid() { pgrep -P "$session" -x gnome-shell; }
# The work areas of the first workspace, one per monitor, as GNOME's window manager gives them
# (_GTK_WORKAREAS_D0): "X Y W H" for each, in a row.
monitor_workareas() { xprop -root _GTK_WORKAREAS_D0 2>/dev/null | sed -n 's/^.* = //p' | tr -d ,; }
monitor_workareas_are() { [ "$(monitor_workareas)" = "$*" ]; } # monitor_workareas_are X Y W H...
# Whether GNOME Shell's X display answers, within 5 s: an XWayland whose compositor hangs takes
# the connection and never answers.
x_answers() { timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1; }

# GNOME Shell with the virtual monitors given (WIDTHxHEIGHT each, the first the primary),
# and the display set for X clients as GNOME sets it up. Now and then, on a busy machine, a
# process GNOME Shell forks while it starts XWayland hangs before it runs anything, and GNOME
# Shell waits for it for ever: one whose X display does not answer within half a minute is
# ended and started once more.
start_gnome() {
    start_gnome_once "$@" && return 0
    echo "# GNOME Shell's X display did not answer within 30 s: GNOME Shell started again"
    kill -KILL "$shell" $(pgrep -P "$shell") 2>/dev/null
    wait "$session" 2>/dev/null
    start_gnome_once "$@" || bail "GNOME Shell's X display $DISPLAY did not answer within 30 s:" \
        "$(tail -n 3 "$here/gnome-shell.log")"
}
start_gnome_once() {
    local monitors=()
    for size in "$@"; do monitors+=(--virtual-monitor "$size"); done
    dbus-run-session -- gnome-shell --headless --wayland "${monitors[@]}" \
        >"$here/gnome-shell.log" 2>&1 &
    session=$!
    # GNOME Shell is stopped; its session bus then ends by itself.
    wait_for shell_pid || bail "GNOME Shell did not start: $(tail -n 3 "$here/gnome-shell.log")"
    shell=$(shell_pid)
    pids+=("$shell")
    for _ in 1 2 3; do wait_for shell_x_display_known && break; done
    shell_x_display_known ||
        bail "GNOME Shell offered no X display: $(tail -n 3 "$here/gnome-shell.log")"
    # A Wayland session as GNOME sets it up; the ticker picks X11 through XWayland itself.
    export DISPLAY="$(shell_x_display)" WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland
    XAUTHORITY="$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)"
    export XAUTHORITY
    [ -n "$XAUTHORITY" ] || bail "GNOME Shell left no X authority file in $XDG_RUNTIME_DIR"
    local until=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$until" ]; do
        x_answers && return 0
        sleep 0.2
    done
    return 1
}
stop_gnome() {
    stop_ticker
    kill "$shell"
    # How GNOME Shell ends is not this test's: one that does not end on SIGTERM is killed.
    wait_until_ended "$session" || kill -KILL "$shell" 2>/dev/null
    wait "$session" 2>/dev/null
}

# --- one monitor ------------------------------------------------------------------------------
start_gnome 1280x800
for _ in 1 2 3; do wait_for workarea_is 0 32 1280 768 && break; done
workarea_is 0 32 1280 768 ||
    bail "GNOME Shell's top bar reserved no work area: $(xprop -root _NET_WORKAREA 2>&1)"

start_ticker
check "under GNOME's top bar the strip stands on the work area's bottom" "1064 760 216 40" \
    "$(settle "1064 760 216 40")"
double_click $((1064 + 180)) $((760 + 10))
check "the full view stands on it too" "1064 214 216 586" "$(settle "1064 214 216 586")"
double_click $((1064 + 180)) $((214 + 10))
check "back to the minimum view on it" "1064 759 216 41" "$(settle "1064 759 216 41")"

# Settings under GNOME's window manager: on the screen, with a close offered, which hides it.
# (The program's own window, settings_id: GNOME 48 frames it with a window of another client
# that takes its name.)
open_menu && choose_item Settings
wait_for settings_shown || bail "Settings did not show"
check "Settings: its window manager offers to close it" "yes" \
    "$(offers_close "$(settings_id)" && echo yes || echo no)"
check "Settings: it lies on the screen" "yes" \
    "$(window_box "$(settings_id)" | awk '{ x = $1; y = $2; w = $3; h = $4
        print (x >= 0 && y >= 0 && x + w <= 1280 && y + h <= 800) ? "yes" : "no: " x "," y " " w "x" h }')"
wmctrl -c Settings
check "Settings: the close hides it" "yes" "$(wait_for settings_hidden && echo yes || echo no)"

check_ticker_running
stop_gnome

# --- two monitors -----------------------------------------------------------------------------
# The top bar stands on the primary monitor alone; GNOME's window manager says so per monitor
# (_GTK_WORKAREAS_D0), its _NET_WORKAREA is one rectangle over both.
use_home gnome-two
start_gnome 1280x800 1024x768
two_areas="0 32 1280 768 1280 0 1024 768"
for _ in 1 2 3; do wait_for monitor_workareas_are "$two_areas" && break; done
monitor_workareas_are "$two_areas" ||
    bail "GNOME Shell gave no work areas per monitor: $(xprop -root _GTK_WORKAREAS_D0 2>&1)"
start_ticker
check "two monitors: the strip stands on the primary's work area's bottom" "1064 760 216 40" \
    "$(settle "1064 760 216 40")"
double_click $((1064 + 180)) $((760 + 10))
check "two monitors: the full view stands on it too" "1064 214 216 586" \
    "$(settle "1064 214 216 586")"
check_ticker_running

finish
