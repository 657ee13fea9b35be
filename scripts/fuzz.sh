#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# A longer fuzzing run than the test command's: each libFuzzer target fuzzed for SECONDS
# (default 600), one after another, after a run over its kept regressions. It uses the fuzz
# build of scripts/test.sh (build-fuzz, the same configuration; only the length differs,
# which rebuilds nothing), and each fuzz test's time limit follows SECONDS. What the targets
# learn stays in build-fuzz/fuzz/corpus/TARGET; a crash or hang leaves its input in
# build-fuzz/fuzz/artifacts/TARGET/; once fixed, keep it in fuzz/regressions/TARGET/.
# At the end it prints libFuzzer's final figures for each target.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [SECONDS]   (a whole number of seconds per target)" >&2
    exit 2
fi
"$root/scripts/install-deps.sh"
build=$root/build-fuzz
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUARVEL_FUZZ_SECONDS="$seconds"
cmake --build "$build"

started=$(date +%s)
status=0
(cd "$build" && ctest --output-on-failure) || status=$?
finished=$(date +%s)

# libFuzzer's last status line and final stats, from the log ctest keeps of every test.
echo
echo "== fuzzing summary: scripts/fuzz.sh $seconds, $((finished - started)) s in all"
awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $3 }
    name ~ /^fuzz_/ && name !~ /_regressions$/ {
        if ($0 ~ /\tDONE / || $0 ~ /^Done [0-9]+ runs/ || $0 ~ /^stat::/ || $0 ~ /^Test time =/ ||
            $0 ~ /Test (Passed|Failed)/ || $0 ~ /^SUMMARY:/)
            print name ": " $0
    }
' "$build/Testing/Temporary/LastTest.log"
for target in "$build"/fuzz/corpus/*/; do
    echo "$(basename "$target"): $(find "$target" -type f | wc -l) inputs kept in build-fuzz/fuzz/corpus"
done
if compgen -G "$build/fuzz/artifacts/*/*" >/dev/null; then
    echo "Inputs that failed (keep each in fuzz/regressions/TARGET/ once fixed):"
    find "$build/fuzz/artifacts" -type f
fi
exit "$status"
