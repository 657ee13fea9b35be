#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The ticker in a real Xfce session (xfce4-session with xfwm4 on Xvfb), whose session manager
# saves the session at logout and restores it at the next login. The ticker must come back
# through its autostart entry alone: once per login and docked with autostart on, not at all
# with it off; and an entry that the desktop's startup settings turned off (Hidden=true) is
# not started by the session's autostart runner.
#   xfce-session.sh QUARVEL-E2E
set -uo pipefail
quarvel=$1
# The session manager starts the tickers, not the script: they are counted among the
# processes of a PID namespace of the script's own, where no other test's ticker is seen.
own_processes=yes
source "$(dirname "$0")/lib.sh"
use_home xfce
export XDG_CACHE_HOME="$HOME/.cache"
command -v xfce4-session >/dev/null && command -v xfwm4 >/dev/null ||
    bail "xfce4-session and xfwm4 are needed"

# The session: only xfwm4 (the failsafe session's other clients are not installed), saved
# at every logout without asking, as Xfce does by default.
channel="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
mkdir -p "$channel"
cat >"$channel/xfce4-session.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-session" version="1.0">
  <property name="general" type="empty">
    <property name="FailsafeSessionName" type="string" value="Failsafe"/>
    <property name="SaveOnExit" type="bool" value="true"/>
    <property name="AutoSave" type="bool" value="false"/>
    <property name="PromptOnLogout" type="bool" value="false"/>
  </property>
  <property name="sessions" type="empty">
    <property name="Failsafe" type="empty">
      <property name="IsFailsafe" type="bool" value="true"/>
      <property name="Count" type="int" value="1"/>
      <property name="Client0_Command" type="array">
        <value type="string" value="xfwm4"/>
      </property>
      <property name="Client0_Priority" type="int" value="15"/>
      <property name="Client0_PerScreen" type="bool" value="false"/>
    </property>
  </property>
</channel>
XML
entry="$XDG_CONFIG_HOME/autostart/Tolvane.desktop"
settings="$XDG_DATA_HOME/Quarvel/ticker.ini"

# An X server of its own, without a window manager: the session brings xfwm4.
start_xvfb 1024x768 || bail "$why"

session_pid=""
bus_pid=""
login() { # login NAME: a session bus and xfce4-session, as a display manager starts them
    dbus-daemon --session --nofork --print-address=3 3>"$here/bus-$1" >/dev/null 2>&1 &
    bus_pid=$!
    pids+=($bus_pid)
    wait_for test -s "$here/bus-$1" || bail "no session bus"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$here/bus-$1") xfce4-session >"$here/session-$1.log" 2>&1 &
    session_pid=$!
    pids+=($session_pid)
    wait_for wm_announced || bail "xfce4-session did not start xfwm4 ($1): $(tail -n 3 "$here/session-$1.log")"
}
logout() { # logout NAME: the user logs out; the session is saved
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$here/bus-$1") xfce4-session-logout --logout
    wait_up_to 30 ended "$session_pid" || bail "the session did not end ($1)"
    kill "$bus_pid" 2>/dev/null
    wait "$session_pid" "$bus_pid" 2>/dev/null
    wait_for no_tickers
}
# Ticker processes on this display (in the script's own PID namespace: see above).
tickers() {
    local count=0 pid
    for pid in $(pgrep -f -- "$quarvel"); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qE "^DISPLAY=$DISPLAY(\.0)?$" &&
            count=$((count + 1))
    done
    echo "$count"
}
no_tickers() { [ "$(tickers)" = 0 ]; }
# The most ticker processes seen at once over about SECONDS seconds (a second start lives
# only until the first one answers it, so it is looked for often).
most_tickers() { # most_tickers SECONDS
    local most=0 now
    for _ in $(seq $(($1 * 20))); do
        now=$(tickers)
        [ "$now" -gt "$most" ] && most=$now
        sleep 0.05
    done
    echo "$most"
}
saved_session() { cat "$XDG_CACHE_HOME"/sessions/xfce4-session-* 2>/dev/null; }

write_entry() { # write_entry [EXTRA-LINE]: the entry as the ticker writes it
    mkdir -p "$(dirname "$entry")"
    printf '[Desktop Entry]\nType=Application\nName=Quarvel\nExec="%s"\nTryExec=%s\nTerminal=false\nX-GNOME-Autostart-enabled=true\n%s' \
        "$quarvel" "$quarvel" "${1:+$1$'\n'}" >"$entry"
}

# 1. Autostart on: started once at login, by the entry, docked; the saved session does not
#    name the ticker, so the next login starts it once again, by the entry alone.
write_entry
login on1
wait_for strip_shown || bail "the autostart entry did not start the ticker"
check "login 1, autostart on: one ticker" "1" "$(most_tickers 3)"
check "login 1: the strip stands docked" "808 728 216 40" "$(geometry)"
logout on1
check "the session was saved (xfwm4 in it)" "yes" "$(saved_session | grep -q xfwm4 && echo yes || echo no)"
check "the saved session does not name the ticker" "no" \
    "$(saved_session | grep -qi quarvel && echo yes || echo no)"
login on2
wait_for strip_shown || bail "the ticker did not start at the second login"
check "login 2 after a saved session: one ticker" "1" "$(most_tickers 5)"
check "login 2: the strip stands docked" "808 728 216 40" "$(geometry)"
check "login 2: one strip" "1" "$(strips)"

# 2. Autostart turned off while the ticker runs (as the Settings box does): the saved
#    session does not bring it back.
rm -f "$entry"
mkdir -p "$(dirname "$settings")" && printf '[Main]\r\nAlwaysAutorun=0\r\n' >"$settings"
logout on2
check "the saved session does not name the ticker (autostart off)" "no" \
    "$(saved_session | grep -qi quarvel && echo yes || echo no)"
login off
check "login with autostart off: no ticker" "0" "$(most_tickers 5)"
logout off

# 3. An entry that the desktop's startup settings turned off: the runner skips it.
rm -f "$settings"
write_entry "Hidden=true"
command -v desktop-file-validate >/dev/null &&
    check "the switched-off entry is valid" "" "$(desktop-file-validate "$entry" 2>&1)"
login hidden
check "login with Hidden=true: no ticker" "0" "$(most_tickers 5)"
logout hidden

finish
