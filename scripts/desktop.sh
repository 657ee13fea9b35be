# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the scripts that run a ticker away from the user's own desktop: a virtual
# desktop and a file server on the loopback interface. Every process a function starts is
# appended to the caller's `pids` array, for the caller to stop when it ends. On failure a
# function returns 1 and leaves the reason in `why`.
#
#   start_virtual_desktop WIDTHxHEIGHT [OPENBOX-OPTION...]
#       Xvfb on a display it picks itself, with a 24-bit screen of that size, and openbox on
#       it. Exports DISPLAY, sets `xvfb_pid`, and returns once openbox has announced itself
#       (see wm_announced): from then on it manages every window that is mapped.
#   start_xvfb WIDTHxHEIGHT
#       The same Xvfb alone, without a window manager.
#   serve_folder FOLDER LOG [PORT]
#       Python's HTTP/1.0 server for FOLDER on 127.0.0.1, its messages in LOG, on PORT or by
#       default on a port the system picks. Returns once it listens, with `port` set.
#   stop_all
#       Stops every process in `pids` and waits until they have ended, so that the next
#       desktop or server never meets one that is still going away.
# shellcheck disable=SC2034 # why, xvfb_pid and port are for the caller

pids=()

stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
}

# Waits up to ~60 s for COMMAND to succeed, and gives up early once process PID has ended:
# a server that starts while many others start (X servers wait for each other's lock files,
# seconds at a time) is given long, one that has failed is not waited for.
wait_while_running() { # wait_while_running PID COMMAND...
    local pid=$1
    shift
    for _ in $(seq 600); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# True once a window manager has announced itself as EWMH asks: the root window's
# _NET_SUPPORTING_WM_CHECK names a window that carries the manager's _NET_WM_NAME. openbox
# sets both only after it has taken the screen over, so windows mapped from then on are its.
# (xprop answers 0 even for a property that is missing, so its output is what counts.)
wm_announced() {
    local check
    check=$(wm_check_window)
    [ -n "$check" ] && xprop -id "$check" -notype _NET_WM_NAME 2>/dev/null | grep -q '= "'
}
# The window the manager names there, as xprop writes its id; nothing before it has.
wm_check_window() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
        sed -n 's/.*window id # *\(0x[0-9a-fA-F]*\).*/\1/p'
}

start_xvfb() { # start_xvfb WIDTHxHEIGHT
    local display
    # Xvfb writes the number of the display it took to descriptor 3 once it accepts clients.
    # Without -noreset it starts over whenever its last client leaves: a probe that connects
    # and leaves before a window manager has connected would reset the server under it, which
    # then gives up; and the modes made with xrandr would go.
    # In a session of its own (setsid), so that a Ctrl-C in the terminal, which reaches every
    # process of the terminal's session, does not take the display away from the programs
    # on it before the script has stopped them.
    display=$(mktemp)
    setsid Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$display" >/dev/null 2>&1 &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    if ! wait_while_running "$xvfb_pid" test -s "$display"; then
        rm -f "$display"
        why="Xvfb did not start"
        return 1
    fi
    DISPLAY=":$(head -n 1 "$display")"
    export DISPLAY
    rm -f "$display"
}

start_virtual_desktop() { # start_virtual_desktop WIDTHxHEIGHT [OPENBOX-OPTION...]
    local size=$1
    shift
    start_xvfb "$size" || return 1

    local said
    said=$(mktemp)
    setsid openbox "$@" >"$said" 2>&1 &
    local openbox_pid=$!
    pids+=("$openbox_pid")
    if ! wait_while_running "$openbox_pid" wm_announced; then
        why="openbox did not start on $DISPLAY: $(tail -n 2 "$said" | tr '\n' ' ')"
        rm -f "$said"
        return 1
    fi
    rm -f "$said"
}

# Sets `port` from the server's first line ("Serving HTTP on 127.0.0.1 port N ..."), which
# it prints once its socket listens.
listening_port() { # listening_port LOG
    port=$(sed -n 's/.* port \([0-9][0-9]*\).*/\1/p' "$1" | head -n 1)
    [ -n "$port" ]
}

serve_folder() { # serve_folder FOLDER LOG [PORT]
    python3 -u -m http.server "${3:-0}" --bind 127.0.0.1 --directory "$1" >"$2" 2>&1 &
    local server=$!
    pids+=("$server")
    wait_while_running "$server" listening_port "$2" ||
        { why="the file server did not start${3:+ on port $3}: $(tail -n 1 "$2")"; return 1; }
}
