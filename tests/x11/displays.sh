# What the scripts that change the desktop under a running strip share: a display of their
# own with or without openbox or with another window manager, RandR's output, and the
# pointer's gestures on the strip. Source it after lib.sh.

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

# Drags with the left button from X,Y to X2,Y2 in small steps.
drag() { # drag X Y X2 Y2
    spaced xdotool mousemove "$1" "$2" mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $(($1 + ($3 - $1) * step / 8)) $(($2 + ($4 - $2) * step / 8))
        sleep 0.05
    done
    xdotool mouseup 1
}
