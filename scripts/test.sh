#!/usr/bin/env bash
# Installs what is needed, builds Quarvel with warnings as errors and runs every test:
# the unit and window tests in-process, the real program on Xvfb with openbox.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_WERROR=ON
cmake --build "$build"
cd "$build"
ctest --output-on-failure --timeout 600
