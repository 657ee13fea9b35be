#!/usr/bin/env bash
# A longer fuzzing run than the test command's: each libFuzzer target for SECONDS
# (default 600), keeping what it learns in build-fuzz/fuzz/corpus. A crash or hang leaves
# its input in build-fuzz/fuzz/artifacts; once fixed, copy it to fuzz/regressions/TARGET/.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
seconds=${1:-600}
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUARVEL_FUZZ_SECONDS="$seconds"
cmake --build "$root/build-fuzz"
cd "$root/build-fuzz" && ctest --output-on-failure --timeout $((seconds * 2 + 60))
