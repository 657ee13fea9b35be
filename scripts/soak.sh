#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# A longer soak than the test command's: the soak test of the normal build (build/) run for
# SECONDS (default 900) of checks every 40 ms, about 22,000 checks in 15 minutes, with its
# figures at the end. It is run directly, not through ctest, so no test time limit cuts it
# short; QtTest's own watchdog follows SECONDS.
#   scripts/soak.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-900}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/soak.sh [SECONDS]   (a whole number of seconds)" >&2
    exit 2
fi
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_WERROR=ON
cmake --build "$root/build" --target tst_soak
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" QUARVEL_SOAK_SECONDS="$seconds" \
    "$root/build/tests/ui/tst_soak"
