#!/usr/bin/env bash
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

echo "== normal build"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_WERROR=ON
cmake --build "$root/build"
(cd "$root/build" && ctest -j "$jobs" --output-on-failure --timeout 600)

echo "== Debian 13: the normal build"
debian13=(bash "$root/scripts/in-debian.sh" 13)
"${debian13[@]}" cmake -S "$root" -B "$root/build-debian13/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_WERROR=ON
"${debian13[@]}" cmake --build "$root/build-debian13/build"
(cd "$root/build-debian13/build" &&
    "${debian13[@]}" ctest -j "$jobs" --output-on-failure --timeout 600)
echo "== Debian 13: the package"
QUARVEL_PACKAGE_BUILD="$root/build-debian13/package" "${debian13[@]}" "$root/scripts/check-package.sh"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARVEL_SANITIZE=ON
cmake --build "$root/build-asan"
(cd "$root/build-asan" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    QUARVEL_SOAK_SECONDS=20 \
    ctest -j "$jobs" --output-on-failure --timeout 900)

echo "== fuzzing"
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUARVEL_FUZZ_SECONDS="${QUARVEL_FUZZ_SECONDS:-60}"
cmake --build "$root/build-fuzz"
(cd "$root/build-fuzz" && ctest -j "$jobs" --output-on-failure --timeout 900)
