#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is needed, then builds Quarvel and runs every test, four times over:
#   1. the normal build (warnings as errors): unit, window, hostile-server, crash and soak
#      tests in-process or on Qt's offscreen platform, the real program on Xvfb;
#   2. the same build and suite on Debian 13, in the root that scripts/in-debian.sh makes
#      (and keeps) in build-debian13/, with Debian 13's Qt, desktops, screen reader and
#      libproxy; and there the Debian package built, installed, tried and removed
#      (scripts/check-package.sh), which the root allows without touching this machine;
#   3. the suite of stage 1 built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   4. the libFuzzer targets (clang), each over its kept regressions and then fuzzed for
#      QUARVEL_FUZZ_SECONDS (60 by default).
# Each stage runs its tests side by side, QUARVEL_TEST_JOBS at a time (by default as many as
# the machine has cores): every test has a display, buses, home and network of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${QUARVEL_TEST_JOBS:-$(nproc)}
"$root/scripts/install-deps.sh" --tests

# Each build is one of the tree's CMake presets (CMakePresets.json), so that the same builds
# and lanes can be made by hand: cmake --preset sanitize, ctest --preset fast ...
cd "$root"

echo "== normal build"
cmake --preset normal
cmake --build --preset normal
ctest --preset normal -j "$jobs"

echo "== Debian 13: the normal build"
debian13=(bash "$root/scripts/in-debian.sh" 13)
"${debian13[@]}" cmake --preset debian13
"${debian13[@]}" cmake --build --preset debian13
"${debian13[@]}" ctest --preset debian13 -j "$jobs"
echo "== Debian 13: the package"
QUARVEL_PACKAGE_BUILD="$root/build-debian13/package" "${debian13[@]}" "$root/scripts/check-package.sh"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize -j "$jobs"

echo "== fuzzing"
cmake --preset fuzz -DQUARVEL_FUZZ_SECONDS="${QUARVEL_FUZZ_SECONDS:-60}"
cmake --build --preset fuzz
ctest --preset fuzz -j "$jobs"
