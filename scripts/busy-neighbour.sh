#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Another desktop session on the same machine, as busy as it gets, for trying the test suite
# beside it: every few seconds it starts a session bus daemon, an X server, a process named
# orca and, where a build is named, that build's end-to-end ticker on its X server with a file
# server on the ticker's built-in port; then it ends them again. The tests must neither see
# nor end any of it, nor be disturbed by it.
#   scripts/busy-neighbour.sh [BUILD-FOLDER]
# e.g. scripts/busy-neighbour.sh build & (cd build && ctest -j 8); kill %1
# It runs until it is stopped (SIGTERM or Ctrl-C), and then ends everything it started.
set -u
build=${1:-}
work=$(mktemp -d)
pids=()
bus=""
stop() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    [ -n "$bus" ] && kill "$bus" 2>/dev/null
    wait 2>/dev/null
    pids=()
    bus=""
}
trap 'stop; rm -rf "$work"; exit 0' EXIT INT TERM

# A program whose process name is "orca", which does nothing but wait.
mkdir -p "$work/bin"
cp "$(command -v sleep)" "$work/bin/orca"

port=""
if [ -n "$build" ]; then
    port=$(sed -n 's/^QUARVEL_E2E_PORT:STRING=//p' "$build/CMakeCache.txt")
    [ -n "$port" ] || { echo "busy-neighbour.sh: $build has no end-to-end port" >&2; exit 2; }
    mkdir -p "$work/www" "$work/home"
    printf '[Main]\r\nContent1=The neighbour\r\nScrollingInfo=Not the tests'"'"' file\r\n' >"$work/www/info.txt"
fi

round=0
while :; do
    round=$((round + 1))
    # The bus daemon forks into the background, as a session's does: not a child of this script.
    dbus-daemon --session --fork --print-pid=3 3>"$work/bus.pid" >/dev/null 2>&1
    bus=$(cat "$work/bus.pid" 2>/dev/null)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    "$work/bin/orca" 600 &
    pids+=($!)
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    if [ -n "$port" ] && [ -s "$work/display" ]; then
        python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/www" >/dev/null 2>&1 &
        pids+=($!)
        env HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
            DISPLAY=":$(head -n 1 "$work/display")" "$build/tests/quarvel-e2e" >/dev/null 2>&1 &
        pids+=($!)
    fi
    echo "busy-neighbour: round $round${bus:+, bus daemon $bus}${port:+, serving port $port}"
    sleep 4
    stop
    rm -f "$work/display" "$work/bus.pid"
    sleep 1
done
