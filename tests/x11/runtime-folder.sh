#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# One ticker per display also when one start has XDG_RUNTIME_DIR and the other not (a login
# session's start and one from `su -` or ssh): the real ticker on Xvfb with openbox, in a
# mount namespace of the test's own where /run is a fresh tmpfs holding the user's login
# runtime folder /run/user/UID (mode 0700), as a login session has it. Started with the
# variable pointing there, then without it: the second start hands over and ends with 0;
# and the other way round.
#   runtime-folder.sh QUARVEL
set -u
quarvel=$1
if [ -z "${QUARVEL_RUNTIME_NAMESPACE:-}" ]; then
    if ! unshare --mount true 2>/dev/null; then
        echo "skipped: no mount namespace can be made here (run the tests as root)"
        exit 77
    fi
    exec env QUARVEL_RUNTIME_NAMESPACE=1 unshare --mount --propagation private bash "$0" "$@"
fi
port=9 info=/dev/null
source "$(dirname "$0")/lib.sh"

mount -t tmpfs -o mode=0755 tmpfs /run || bail "/run cannot be replaced in the namespace"
login="/run/user/$(id -u)"
mkdir -p "$login" && chmod 700 "$login"

use_home home
start_desktop

for order in "with,without" "without,with"; do
    first=${order%,*}
    second=${order#*,}
    start() { # start with|without: the ticker, with XDG_RUNTIME_DIR or without it
        if [ "$1" = with ]; then
            XDG_RUNTIME_DIR=$login exec "$quarvel"
        else
            exec env -u XDG_RUNTIME_DIR "$quarvel"
        fi
    }
    start "$first" >"$here/first.log" 2>&1 &
    ticker=$!
    pids+=($ticker)
    wait_for strip_shown || bail "the strip did not appear ($first the variable)"
    timeout 20 bash -c "$(declare -f start); login=$login quarvel=$quarvel; start $second" \
        >"$here/second.log" 2>&1
    check "started $first the variable, then $second it: the second start ends with 0" "0" "$?"
    check "started $first the variable, then $second it: one strip" "1" "$(strips)"
    check "started $first the variable, then $second it: the first ticker still runs" "running" \
        "$(running "$ticker")"
    kill -TERM "$ticker" 2>/dev/null
    wait "$ticker" 2>/dev/null
    check "started $first the variable: SIGTERM ends the first ticker with 0" "0" "$?"
    wait_for window_hidden Quarvel
done
finish
