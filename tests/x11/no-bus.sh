#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Started without a session bus (from ssh or a bare X session): libdbus would autolaunch a
# bus daemon of its own for the ticker through dbus-launch, and that daemon would outlive
# it. The real ticker on Xvfb with openbox, dbus-launch installed, no bus in the
# environment or in the runtime folder: no new bus daemon while it runs or after it ends.
#   no-bus.sh QUARVEL INSTALL-DEPS
set -u
quarvel=$1
install_deps=$2
port=9 info=/dev/null
source "$(dirname "$0")/lib.sh"

require_packages dbus-launch dbus-x11

use_home home
unset DBUS_SESSION_BUS_ADDRESS
start_desktop
# The bus daemons autolaunched for this test's own display and home, by their PIDs, as
# dbus-launch records them: on a window of the display (_DBUS_SESSION_BUS_PID, beside the
# address the next client reads) and in the home's ~/.dbus/session-bus files. Only those
# still running count; daemons of other sessions on the machine are never looked at.
autolaunched() {
    local window
    for window in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ { print $1 }'); do
        xprop -id "$window" _DBUS_SESSION_BUS_PID 2>/dev/null | sed -n 's/.* = \([0-9][0-9]*\)$/\1/p'
    done
    cat "$HOME"/.dbus/session-bus/* 2>/dev/null | sed -n 's/^DBUS_SESSION_BUS_PID=\([0-9][0-9]*\).*/\1/p'
}
buses() {
    local pid
    for pid in $(autolaunched | sort -u); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = dbus-daemon ] && echo "$pid"
    done
}
# The test can tell: here a plain client of the session bus has libdbus autolaunch one.
dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId \
    >/dev/null 2>&1
launched=$(buses)
check "without the ticker's care a bus daemon is autolaunched here" "yes" \
    "$([ -n "$launched" ] && echo yes || echo no)"
for pid in $launched; do kill "$pid" 2>/dev/null; done
wait_for test -z "$(buses)"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_ticker
# The first check's outcome, said on standard error about a second after start, comes after
# the accessibility set-up and the rest of the start: a bus launched by them is there by then.
wait_for grep -q "the check for new info" "$here/quarvel.log" ||
    bail "the ticker said nothing of its first check: $(tail -n 3 "$here/quarvel.log")"
check "no bus daemon is started while the ticker runs" "" "$(buses)"
kill -TERM "$ticker"
wait "$ticker"
check "the ticker ends with 0" "0" "$?"
check "no bus daemon is left behind" "" "$(buses)"
finish
