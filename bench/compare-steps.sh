#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Instructions per scroll step of two ticker programs, run side by side under callgrind on
# one virtual desktop (Xvfb with openbox), so that both see the same machine: the sample
# info file on disk, the minimum view, counted over 30.1 s (one and a half passes) after
# 12 s of warm-up. For telling whether a change made the step dearer:
#   bench/compare-steps.sh BEFORE AFTER
# BEFORE and AFTER are ticker programs, e.g. two builds' tests/quarvel-e2e (whose info
# address is a loopback port: nothing leaves the machine). Prints one line for each:
# "before|after INSTRUCTIONS-PER-STEP STEPS INSTRUCTIONS".
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: bench/compare-steps.sh BEFORE AFTER" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"' EXIT
source "$root/scripts/desktop.sh"
start_virtual_desktop 1280x800 || { echo "compare-steps.sh: $why" >&2; exit 1; }

run() { # run NAME PROGRAM: prints the process id of callgrind running PROGRAM
    local home=$work/$1
    # A runtime folder each: the second ticker on a display would otherwise hand over to
    # the first and end.
    mkdir -p "$home/data/Quarvel" "$home/config" "$home/runtime"
    chmod 700 "$home/runtime"
    cp "$root/examples/info.txt" "$home/data/Quarvel/info.txt"
    XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config HOME=$home XDG_RUNTIME_DIR=$home/runtime \
        valgrind --tool=callgrind --callgrind-out-file="$work/cg.$1" "$2" >/dev/null 2>&1 &
    echo $!
}
before=$(run before "$1")
after=$(run after "$2")
pids+=("$before" "$after")
sleep 12
callgrind_control --zero "$before" >/dev/null 2>&1
callgrind_control --zero "$after" >/dev/null 2>&1
sleep 30.1
callgrind_control --dump "$before" >/dev/null 2>&1
callgrind_control --dump "$after" >/dev/null 2>&1
sleep 1
for name in before after; do
    dump=$(ls "$work/cg.$name".* | head -n 1)
    (cd "$root/bench" && python3 -c "import measure, sys
per, steps, total = measure.parse_callgrind(sys.argv[1], 'quarvel::scroll::advance')
print(sys.argv[2], round(per), steps, total)" "$dump" "$name")
done
