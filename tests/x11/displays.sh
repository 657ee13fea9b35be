# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What the scripts that change the desktop under a running strip share: a display of their
# own with or without openbox or with another window manager, and RandR's output and modes.
# Source it after lib.sh.

# Xvfb alone, on a display it picks itself, with a frame buffer of SIZE (WIDTHxHEIGHT).
start_display() { start_xvfb "$1" || bail "$why"; } # start_display SIZE

start_openbox() {
    openbox >/dev/null 2>&1 &
    pids+=($!)
    wait_for wm_announced || bail "openbox did not start"
}

# Another window manager, NAME, started as COMMAND...; its messages go to $here/name.log (NAME
# in lower case), whose last lines tell why when it does not take the screen over.
start_window_manager() { # start_window_manager NAME COMMAND...
    local name=$1 log="$here/${1,,}.log"
    shift
    "$@" >"$log" 2>&1 &
    pids+=($!)
    wait_for wm_announced || bail "$name did not start: $(tail -n 3 "$log" | tr '\n' ' ')"
}

# The RandR output that Xvfb's screen is on, where modes and monitors are set; sets `output`.
find_output() {
    output=$(xrandr | awk '$2 == "connected" { print $1; exit }')
    [ -n "$output" ] || bail "Xvfb offers no RandR output"
}

# Modes of SIZE... (WIDTHxHEIGHT each) on the output, for set_mode: Xvfb's output has only
# its frame buffer's own. Sets `output`.
add_modes() { # add_modes SIZE...
    local size w h
    find_output
    for size in "$@"; do
        w=${size%x*} h=${size#*x}
        xrandr --newmode "q$size" 60 "$w" $((w + 8)) $((w + 16)) $((w + 32)) \
            "$h" $((h + 1)) $((h + 2)) $((h + 3)) &&
            xrandr --addmode "$output" "q$size" || bail "Xvfb took no mode $size"
    done
}
screen_is() { xrandr | grep -q "current $1 x $2,"; } # screen_is WIDTH HEIGHT
set_mode() { # set_mode WIDTHxHEIGHT: one of the modes add_modes made
    xrandr --output "$output" --mode "q$1" && wait_for screen_is "${1%x*}" "${1#*x}" ||
        bail "the screen did not change to $1"
}
