#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The ticker under KWin (kwin_x11 with its Breeze frames) on Xvfb, in a D-Bus session of
# its own, as KWin wants one. KWin frames a new window in steps, and a frame measured too
# early made the Log window twice its size now and then: so the program is started 20
# times, and each time the Log window, shown from the menu, has the outer size 504 x 423,
# centred on the screen, and keeps it when shown again. Settings belongs to no hidden
# window and opens on the workspace shown, and the strip's size hints fix its size.
#   kwin.sh QUARVEL INSTALL-DEPS
set -u
quarvel=$1
install_deps=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"
source "$(dirname "$0")/windows.sh"

require_packages KWin kwin-x11 kwin-style-breeze

use_home kwin
# Four workspaces in a row; no compositing, which a virtual screen gains nothing from.
printf '[Desktops]\nNumber=4\nRows=1\n' >"$XDG_CONFIG_HOME/kwinrc"
export KWIN_COMPOSE=N
start_display 1024x768
# What the bus starts for KWin (its global shortcuts) needs the display too.
dbus-update-activation-environment DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME XDG_RUNTIME_DIR HOME
# KWin 6 takes its shortcuts (the window switcher's Alt+Tab among them) from kglobalacceld,
# which a Plasma session starts beside it; the bus starts KWin 5's by itself.
shortcuts_served() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.kde.kglobalaccel | grep -q 'boolean true'
}
for daemon in /usr/lib/*/libexec/kglobalacceld; do
    [ -x "$daemon" ] || continue
    "$daemon" >"$here/kglobalacceld.log" 2>&1 &
    pids+=($!)
    wait_for shortcuts_served || bail "kglobalacceld did not start: $(tail -n 3 "$here/kglobalacceld.log")"
done
start_window_manager KWin kwin_x11
check "KWin manages the screen" "KWin" "$(wm_name)"

# --- the Log window, 20 first showings ---------------------------------------------------------
# 504 x 423 with its frame, centred on the 1024 x 768 screen: (1024 - 504) / 2, (768 - 423) / 2.
centred="260 172 504 423"
shown_as=()
for run in $(seq 20); do
    start_ticker
    settle "808 728 216 40" >/dev/null
    open_menu || bail "the menu did not open"
    choose_item "Show log"
    wait_for log_shown || bail "the Log window did not appear in run $run"
    settle_log "$centred" >/dev/null
    # The frame's fitting is over once KWin, the ticker and KWin again have handled all that
    # came before: what it left is what counts.
    caught_up
    first=$(log_outer)
    [ "$run" = 1 ] && frame=$(log_frame_width)
    if [ "$first" != "$centred" ]; then
        # A window that large may cover the strip and its menu: the runs end here.
        shown_as+=("$first in run $run")
        stop_ticker
        break
    fi
    wmctrl -i -c "$(log_id)"
    wait_for window_hidden Log
    open_menu || bail "the menu did not open"
    choose_item "Show log"
    wait_for log_shown
    again=$(settle_log "$first")
    shown_as+=("$first / $again")
    stop_ticker
done
check "in 20 runs the Log window first showed at $centred with its frame, and so again" \
    "20 x $centred / $centred" \
    "$(printf '%s\n' "${shown_as[@]}" | sort | uniq -c | awk '{ c = $1; $1 = ""; print c " x" $0 }' | paste -sd ';')"
check "KWin framed the Log window" "yes" "$([ "${frame:-0}" -gt 0 ] && echo yes || echo "no: ${frame:-none}")"

# --- Settings and the strip ---------------------------------------------------------------------
# Another program's window has the keyboard when the ticker starts: KWin neither gives the
# strip the keyboard nor marks it as asking for attention, not even for a moment (Plasma's
# taskbar would flash it), and its window switcher still reaches it.
start_other_window
start_ticker_watched
settle "808 728 216 40" >/dev/null
check_keyboard_at_start KWin
check "the strip's size hints hold it at 216 x 40 (minimum = maximum)" "216 40 216 40" "$(size_limits "$id")"
check "KWin offers no resizing of the strip" "no" \
    "$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_RESIZE && echo yes || echo no)"
double_click 988 738
check "a double-click opens the full view" "808 182 216 586" "$(settle "808 182 216 586")"
check "in the full view its size hints hold it at 216 x 586" "216 586 216 586" "$(size_limits "$id")"
double_click 988 192
check "a double-click returns to the minimum view" "808 727 216 41" "$(settle "808 727 216 41")"

# KWin puts a window that belongs to one on all workspaces on all of them too, and one that
# belongs to a hidden window on all of them as well.
settings_on_workspaces ", not on all of them"

finish
