#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Every .cpp file of the source tree through clang-tidy, with the checks of the tree's
# .clang-tidy, side by side: prints each finding and fails when there is any. The compile
# commands are the build's (compile_commands.json); a file the build does not compile (the Qt
# half of src/ui/platform where the build has the X11 half, say) takes those of its
# neighbours. Findings in headers count for the tree's own headers only, never for Qt's or for
# what moc, uic and rcc write into the build folder. Run by CTest (the test clang_tidy):
#   clang-tidy.sh CLANG_TIDY BUILD_DIR SOURCE_DIR
# QUARVEL_TIDY_JOBS files at a time (by default as many as the machine has cores), niced, so
# that the tests running beside it keep their pace.
set -euo pipefail
tidy=$1 build=$2 src=$(cd "$3" && pwd -P)

if ! command -v "$tidy" >/dev/null; then
    echo "clang-tidy ($tidy) is missing: scripts/install-deps.sh --tests installs it" >&2
    exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
    echo "$build/compile_commands.json is missing: configure the build with CMake first" >&2
    exit 1
fi

mapfile -t files < <(find "$src" -name '*.cpp' | LC_ALL=C sort)
[ ${#files[@]} -gt 0 ] || {
    echo "no .cpp file under $src" >&2
    exit 1
}
jobs=${QUARVEL_TIDY_JOBS:-$(nproc)}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The header filter is this checkout's src/ folder, written out as a regular expression.
headers="^$(printf '%s' "$src/" | sed 's/[][\.*^$+?(){}|]/\\&/g')"
started=$(date +%s)
# Each file's findings into a file of its own, so that files checked at the same time do
# not mix their lines; "N warnings generated." is clang's count of Qt's, which no one sees.
export tidy build headers out
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" bash -c '
    name=$(printf "%s" "$1" | tr / _)
    nice -n 10 "$tidy" -p "$build" --quiet --header-filter="$headers" "$1" >"$out/$name.out" 2>&1
    echo $? >"$out/$name.rc"
    sed -i -E "/^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$/d" "$out/$name.out"
' tidy-one

failed=0
findings=0
for file in "${files[@]}"; do
    name=$(printf '%s' "$file" | tr / _)
    rc=$(cat "$out/$name.rc" 2>/dev/null || echo "no result")
    count=$(grep -cE '^[^ ].*: (warning|error): ' "$out/$name.out" || true)
    if [ "$rc" != 0 ] || [ "$count" -gt 0 ]; then
        failed=$((failed + 1))
        findings=$((findings + count))
        echo "== ${file#"$src"/} (clang-tidy's exit status: $rc)"
        cat "$out/$name.out"
    fi
done
took=$(($(date +%s) - started))
version=$("$tidy" --version | sed -n 's/.*version \([0-9.]*\).*/\1/p' | head -n 1)
if [ "$failed" -gt 0 ]; then
    echo "clang-tidy $version: $findings findings in $failed of ${#files[@]} files (${took} s)." \
        "Mend them, or where the code is right as it stands, say why on the line:" \
        "// NOLINT(check-name): reason"
    exit 1
fi
echo "clang-tidy $version: no finding in ${#files[@]} files (${took} s)"
