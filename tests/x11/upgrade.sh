#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# A package upgrade under a running ticker, as dpkg makes it: the program file is written
# anew beside the old one and renamed over it, and the running ticker goes on with the old
# program (and its built-in address). A start from the menu then takes over: the old ticker
# ends as on SIGTERM, with 0, and the new one shows the strip. The same program started twice
# still hands over to the running one. The real ticker on Xvfb with openbox, copied into a
# folder of the test's own as if installed there.
#   upgrade.sh QUARVEL PORT INFO-FILE
set -u
built=$1
port=$2
info=$3
source "$(dirname "$0")/lib.sh"

use_home home
start_desktop
serve_info
mkdir -p "$here/bin"
cp "$built" "$here/bin/quarvel-e2e"
quarvel="$here/bin/quarvel-e2e"

# The process whose strip is shown (the window's _NET_WM_PID), or "none".
strip_owner() {
    local shown
    shown=$(strip_id)
    [ -n "$shown" ] && xdotool getwindowpid "$shown" 2>/dev/null || echo none
}
strip_of() { [ "$(strip_owner)" = "$1" ]; }
runs_deleted_file() { [[ $(readlink "/proc/$1/exe") == *" (deleted)" ]]; }

start_ticker
old=$ticker
check "the installed ticker shows its strip" "$old" "$(strip_owner)"

# Started again from the same file: it comes forward, as it always has.
timeout 20 "$quarvel" >"$here/again.log" 2>&1
check "the same program started again ends with 0" "0" "$?"
check "the same program started again leaves the running ticker" "running" "$(running "$old")"
check "the same program started again leaves its strip" "1 $old" "$(strips) $(strip_owner)"

# The upgrade.
cp "$built" "$here/bin/quarvel-e2e.dpkg-new" && mv "$here/bin/quarvel-e2e.dpkg-new" "$quarvel"
check "after the upgrade the running ticker runs a file that is gone" "yes" \
    "$(runs_deleted_file "$old" && echo yes || echo "no: $(readlink "/proc/$old/exe")")"

"$quarvel" >>"$here/new.log" 2>&1 &
new=$!
pids+=($new)
wait_until_ended "$old" || bail "the old ticker did not end after the upgraded start"
wait "$old"
check "the old ticker ends with exit code 0" "0" "$?"
wait_for strip_of "$new"
check "the upgraded start shows its strip" "$new" "$(strip_owner)"
check "one strip is shown" "1" "$(strips)"
check "the upgraded ticker keeps running" "running" "$(running "$new")"
ticker=$new
check "its strip stands docked" "808 728 216 40" "$(settle "808 728 216 40")"
check "the upgraded start says what it took over" "yes" \
    "$(grep -q "ran another program file ($quarvel (deleted)); it ended" "$here/new.log" && echo yes ||
        echo "no: $(cat "$here/new.log")")"

# And the upgraded program started again hands over to itself.
timeout 20 "$quarvel" >"$here/again.log" 2>&1
check "the upgraded program started again ends with 0" "0" "$?"
check "the upgraded program started again leaves its strip" "1 $new" "$(strips) $(strip_owner)"

stop_ticker
check "SIGTERM ends the upgraded ticker with exit code 0" "0" "$?"
finish
