#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is needed, builds Quarvel and runs it with the sample info file
# (examples/info.txt) served from a local server on 127.0.0.1. Without a display it starts
# a virtual one (Xvfb with openbox) and saves a screenshot. Ctrl-C stops everything.
# The ticker keeps its files (info file, settings, autostart entry) in build-run/home, so
# that trying it out adds nothing to your own login.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

source "$root/scripts/desktop.sh"
work=$(mktemp -d)
quarvel=""
cleanup() {
    trap - EXIT INT TERM
    # The ticker first, while its display is still there: on SIGTERM it ends as its Exit
    # command ends it, with exit code 0. Then the display and the server.
    if [ -n "$quarvel" ] && kill -0 "$quarvel" 2>/dev/null; then
        kill -TERM "$quarvel"
        for _ in $(seq 100); do kill -0 "$quarvel" 2>/dev/null || break; sleep 0.1; done
        local status=0
        wait "$quarvel" || status=$?
        echo "Quarvel ended with exit code $status."
    fi
    stop_all
    rm -rf "$work"
}
trap cleanup EXIT
trap 'cleanup; exit 130' INT TERM

# The sample info file, served over HTTP/1.0 on a port the system picks.
serve_folder "$root/examples" "$work/server.log" || { echo "run.sh: $why" >&2; exit 1; }
url="http://127.0.0.1:$port/info.txt"

build="$root/build-run"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARVEL_INFO_URL="$url" >/dev/null
cmake --build "$build" --target quarvel

virtual=""
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    start_virtual_desktop 1280x800 || { echo "run.sh: $why" >&2; exit 1; }
    virtual=yes
fi

echo "Serving examples/info.txt at $url"
export XDG_DATA_HOME="$build/home/data" XDG_CONFIG_HOME="$build/home/config"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
# The virtual session's own runtime folder (the ticker's lock and socket), as a login has
# one; also where there is none at all.
if [ -n "$virtual" ] || [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
"$build/src/quarvel" &
quarvel=$!
pids+=($quarvel)

if [ -n "$virtual" ]; then
    sleep 4
    shot="$build/screenshot.png"
    if import -window root "$shot" 2>/dev/null; then
        echo "Quarvel runs on the virtual display $DISPLAY; screenshot saved to $shot"
    else
        echo "Quarvel runs on the virtual display $DISPLAY; the screenshot could not be taken"
    fi
fi
echo "Press Ctrl-C to stop."
wait "$quarvel" || true
quarvel="" # it ended by itself (Exit)
