#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Measures what the ticker costs beside a floor program (the least a Qt 6 program can do
# for the same strip), Tickr, Conky and, where Debian's Chromium is installed, a browser
# page with a CSS marquee, on a virtual desktop of its own. Takes about 35 minutes with the
# defaults; writes docs/performance.md and prints the ratios last. Options are passed on to
# bench/run.py (--window SECONDS, --repeats N, --paints N, --skip NAME,...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/install-deps.sh" tickr conky-std valgrind

source "$root/scripts/desktop.sh"
work=$(mktemp -d)
cleanup() {
    stop_all
    rm -rf "$work"
}
trap cleanup EXIT

# The files every program is served, on a port the system picks; the ticker is built with
# that address, so that its checks run as they do in real use.
mkdir -p "$work/served"
serve_folder "$work/served" "$work/server.log" || { echo "bench.sh: $why" >&2; exit 1; }

build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUARVEL_INFO_URL="http://127.0.0.1:$port/info.txt" >/dev/null
cmake --build "$build" --target quarvel bench-floor bench-floor-widgets bench-firstpaint \
    bench-micro bench-steps
python3 "$root/bench/run.py" --build "$build" --port "$port" --served "$work/served" \
    --command "scripts/bench.sh${*:+ $*}" "$@"
