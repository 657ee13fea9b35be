#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The whole program as a user meets it: the real ticker on Xvfb with openbox, built to
# fetch its info file from 127.0.0.1:PORT, where this script serves INFO-FILE. The menu
# button, the menu's commands, the Log window, a link and Exit, driven with xdotool.
#   session.sh QUARVEL PORT INFO-FILE
set -u
quarvel=$1
port=$2
info=$3
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"

count() { grep -c -- "$1" <<<"$2"; }

# --- a desktop of our own ---------------------------------------------------------------------
use_home home
install_recording_browser

start_desktop
serve_info

# --- the session ------------------------------------------------------------------------------
start_ticker
check "the strip stands docked" "808 728 216 40" "$(settle "808 728 216 40")"
wait_for same_file "$here/served/info.txt" "$XDG_DATA_HOME/Quarvel/info.txt"
check "the first check stores the served file" "same" \
    "$(same_file "$here/served/info.txt" "$XDG_DATA_HOME/Quarvel/info.txt" && echo same || echo different)"
check "the first start wrote the autostart entry" "yes" \
    "$([ -f "$XDG_CONFIG_HOME/autostart/Tolvane.desktop" ] && echo yes || echo no)"

# Up from the screen's edge, so that the menu has room below the pointer.
drag 988 738 988 338 4
check "the strip was dragged up" "808 328 216 40" "$(settle "808 328 216 40")"

open_menu 818 338 || bail "the menu did not open"
check "a click on the menu button opens the menu at the pointer" "+818+338" "$(menu_geometry | cut -d+ -f2- | sed 's/^/+/')"
choose_item "Full View"
check "Full View opens the full view, standing on the dock line" "808 182 216 586" "$(settle "808 182 216 586")"

open_menu 818 192 || bail "the menu did not open"
choose_item "Show log"
wait_for log_shown
check "Show log shows the Log window" "yes" "$(log_shown && echo yes || echo no)"
# 504 x 423 with its frame, centred on the 1024 x 768 screen: (1024 - 504) / 2, (768 - 423) / 2.
check "the Log window is 504 x 423 outside its frame, centred on the screen" "260 172 504 423" \
    "$(settle_log "260 172 504 423")"
check "the window manager framed the Log window" "yes" \
    "$([ "$(log_frame_width)" -gt 0 ] 2>/dev/null && echo yes || echo no)"
text=$(log_text)
checking=$(count " : checking for new info" "$text")
check "the log has a checking line" "yes" "$([ "$checking" -ge 1 ] && echo yes || echo "no: $text")"
check "the log has a displaying line" "yes" \
    "$([ "$(count " : displaying new info" "$text")" -ge 1 ] && echo yes || echo "no: $text")"

open_menu 818 192 || bail "the menu did not open"
choose_item "Check for new info"
# The check's first line comes as it starts.
checked() { [ "$(count " : checking for new info" "$(log_text)")" -gt "$checking" ]; }
wait_for checked
text=$(log_text)
check "Check for new info adds a checking line" "$((checking + 1))" "$(count " : checking for new info" "$text")"

# Moved, closed with the window manager's Alt+F4 and shown again: where and as large as
# it was when closed, not centred again.
xdotool windowmove --sync "$(log_id)" 120 90
left=$(log_outer)
check "the Log window was moved" "yes" "$([ "$left" != "260 172 504 423" ] && [ "${left#* * }" = "504 423" ] && echo yes || echo "no: $left")"
xdotool windowactivate --sync "$(log_id)" 2>/dev/null
xdotool key alt+F4
wait_for window_hidden Log
check "closing the Log window hides it" "no" "$(log_shown && echo yes || echo no)"
open_menu 818 192 || bail "the menu did not open"
choose_item "Show log"
wait_for log_shown
check "the Log window shows again where and as large as it was" "$left" "$(settle_log "$left")"

# The first link of the full view, "Full price list", at (10, 296) in the strip.
click $((808 + 14)) $((182 + 296 + 6))
wait_for test -s "$here/opened"
check "a link label hands its target to the default browser" "https://www.quarvel.example/prices" \
    "$(head -n 1 "$here/opened" 2>/dev/null)"

open_menu 818 192 || bail "the menu did not open"
choose_item Exit
wait_until_ended "$ticker"
wait "$ticker"
check "Exit ends the program with exit code 0" "0" "$?"

# Closed by the window manager, as a taskbar's or a window list's close does: the same as
# Exit (WM_DELETE_WINDOW through _NET_CLOSE_WINDOW).
start_ticker_process
wait_for strip_shown || bail "the strip did not appear again"
wmctrl -i -c "$(strip_id)"
wait_until_ended "$ticker"
kill -0 "$ticker" 2>/dev/null && check "the window manager's close ends the program" "ended" "running"
wait "$ticker"
check "the window manager's close ends the program with exit code 0" "0" "$?"

# One ticker per display: a second start, as from the menu while the autostart copy runs,
# hands over to the running ticker and ends with 0 without touching a file; a ticker killed
# outright leaves no lock that stops the next start.
files() { find "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" -type f -printf '%p %s %T@\n' | sort; }
# When the autostart entry was last written.
entry_written() { stat -c %y "$XDG_CONFIG_HOME/autostart/Tolvane.desktop" 2>/dev/null; }
checks_before=$(checks_served)
entry_before=$(entry_written)
entry_written_anew() { [ "$(entry_written)" != "$entry_before" ]; }
check_answered() { [ "$(checks_served)" -gt "$checks_before" ]; }
start_ticker_process
wait_for strip_shown || bail "the strip did not appear for the second-start test"
id=$(strip_id)
# The start's own writes are over before the files are taken down: the autostart entry,
# written anew once the strip has shown, and the first check, a second after start, which
# fetches the file held already and so writes nothing. That check is over once the server
# has answered it and the ticker has caught up: it reads the answer before it handles the
# pings that come after it.
wait_for entry_written_anew
wait_for check_answered
ticker_caught_up
before=$(files)
timeout 20 "$quarvel" >"$here/second.log" 2>&1
check "a second start ends with exit code 0" "0" "$?"
# The running ticker has handled the hand-over: it says it is done before it comes forward,
# and answers the pings only after that; openbox has done what it asked then.
caught_up
check "a second start leaves one strip" "1" "$(strips)"
check "a second start leaves the first ticker running" "running" "$(running "$ticker")"
check "a second start touches no file" "$before" "$(files)"
kill -KILL "$ticker"
wait "$ticker" 2>/dev/null
wait_for window_hidden Quarvel
checks_before=$(checks_served)
start_ticker_process
wait_for strip_shown
id=$(strip_id)
check "after a ticker was killed, the next start shows its strip" "1" "$(strips)"
# Running on once it has been through its first check: the server has answered it and the
# ticker has handled the answer.
wait_for check_answered
ticker_caught_up
check "after a ticker was killed, the next start keeps running" "running" "$(running "$ticker")"

# Ended by a signal, as a session's end or a terminal's Ctrl-C does: the way Exit ends it.
kill -TERM "$ticker"
wait_until_ended "$ticker"
wait "$ticker"
check "SIGTERM ends the program with exit code 0" "0" "$?"
check "a ticker that ended leaves no strip" "0" "$(strips)"

# The terminal it was started from closes: SIGHUP ends it the same way.
start_ticker_process
wait_for strip_shown || bail "the strip did not appear for the hang-up test"
kill -HUP "$ticker"
wait_until_ended "$ticker"
wait "$ticker"
check "SIGHUP ends the program with exit code 0" "0" "$?"
check "after SIGHUP no strip is left" "0" "$(strips)"

finish
