#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Every file of the tree says its copyright and licence, or .reuse/dep5 says them for it:
# reuse lint over the checkout. reuse takes the tree's files from git (what is tracked, and
# what is new and not ignored), which leaves out build folders (each holds a .gitignore of
# its own, written by CMake) and the Debian 13 root in build-debian13/. An unpacked source
# archive has no git to tell them apart: there the test is skipped.
#   tests/layout/licences.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd -P)
for tool in reuse git; do
    if ! command -v "$tool" >/dev/null; then
        echo "licences.sh: $tool is missing. Install it: scripts/install-deps.sh --tests" >&2
        exit 1
    fi
done
top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null) || top=""
if [ -z "$top" ] || [ "$(cd "$top" && pwd -P)" != "$source" ]; then
    echo "licences.sh: $source is not a git checkout of its own, so there is no telling its files" \
        "from others; reuse lint is not run (skipped)."
    exit 77
fi
echo "$(reuse --version | sed -n 1p), over $source"
exec reuse --root "$source" lint
