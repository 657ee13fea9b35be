#!/usr/bin/env bash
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
buses() { pgrep -x dbus-daemon | sort; }
before=$(buses)
# The test can tell: here a plain client of the session bus has libdbus autolaunch one.
dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId \
    >/dev/null 2>&1
launched=$(comm -13 <(echo "$before") <(buses))
check "without the ticker's care a bus daemon is autolaunched here" "yes" \
    "$([ -n "$launched" ] && echo yes || echo no)"
for pid in $launched; do kill "$pid" 2>/dev/null; done
wait_for test -z "$(comm -13 <(echo "$before") <(buses))"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_ticker
sleep 2 # accessibility and the rest of the start are over by then
check "no bus daemon is started while the ticker runs" "" "$(comm -13 <(echo "$before") <(buses))"
kill -TERM "$ticker"
wait "$ticker"
check "the ticker ends with 0" "0" "$?"
check "no bus daemon is left behind" "" "$(comm -13 <(echo "$before") <(buses))"
finish
