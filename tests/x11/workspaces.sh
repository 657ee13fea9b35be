#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The strip among other windows on Xvfb with openbox (four workspaces): it leaves the
# keyboard focus where it was, stays on every workspace and is put back there when taken
# off, and docks again when it is placed where its title strip cannot be taken hold of.
# Then the same wishes on a display with no window manager at all. EWMH state is read with
# xprop and wmctrl.
#   workspaces.sh QUARVEL X11-DOCK
set -u
quarvel=$1
dock=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"
source "$(dirname "$0")/windows.sh"

# --- with a window manager --------------------------------------------------------------------
use_home workspaces
start_display 1024x768
start_openbox
"$dock" bottom 30 >/dev/null &
pids+=($!)
wait_for workarea_is 0 0 1024 738 || bail "the taskbar reserved no work area"
"$dock" normal 100 100 300 200 >/dev/null &
pids+=($!)
wait_for window_shown x11-normal || bail "the other window did not appear"
other=$(window_id x11-normal)
wait_for is_active "$other" || bail "the other window did not take the focus"

start_ticker
# openbox has taken the strip in, the ticker has seen it do so and done what it does once
# placed, and openbox has done what the ticker asked: the keyboard has had its chance to move.
caught_up
check "the strip leaves the active window as it was" "$(hex "$other")" "$(active_window)"
check "the strip leaves the keyboard focus where it was" "$other" "$(xdotool getwindowfocus)"
check "the strip takes keyboard input when given it (ICCCM WM_HINTS)" "True" \
    "$(input_hint "$id")"
check "the strip stands on the taskbar" "808 698 216 40" "$(settle "808 698 216 40")"
check "the strip asks for no attention" "" \
    "$(xprop -id "$id" _NET_WM_STATE | grep -o _NET_WM_STATE_DEMANDS_ATTENTION)"

# The keyboard, for a reader without the mouse: the window switcher (openbox's Alt+Tab)
# gives it to the strip, Escape gives it back to the window the user was in. openbox lists the
# strip in its switcher once it has heard the strip say it takes input, which the strip may say
# after the round trips above.
wait_for takes_input "$id"
wm_caught_up
xdotool key alt+Tab
wait_for is_active "$id"
check "Alt+Tab gives the strip the keyboard" "$(hex "$id")" "$(active_window)"
xdotool key shift+F10
wait_for menu_open
menu=$(menu_geometry) # WxH+X+Y
check "Shift+F10 opens the menu" "yes" "$([ -n "$menu" ] && echo yes || echo no)"
if [ -n "$menu" ]; then
    menu_top=${menu##*+}
    menu_height=${menu%%+*}
    menu_height=${menu_height#*x}
    check "the menu stands above the docked strip's button, not over it" "yes" \
        "$([ "$menu_top" -lt 698 ] && [ "$((menu_height + menu_top))" -le 699 ] && echo yes || echo "no: top $menu_top")"
    xdotool key Escape
    wait_for menu_closed
fi
wait_for is_active "$id"
xdotool key Escape
wait_for is_active "$other"
check "Escape gives the keyboard back to the window the user was in" "$(hex "$other")" "$(active_window)"

# Window managers bend moves: the strip may be left where its title cannot be reached.
xdotool windowmove "$id" 808 900
check "placed below the screen, it docks again" "808 698 216 40" "$(settle "808 698 216 40")"
xdotool windowmove "$id" 400 745
check "placed under the taskbar, it docks again" "808 698 216 40" "$(settle "808 698 216 40")"
xdotool windowmove "$id" 984 300
settle "984 300 216 40" >/dev/null # moved; then nothing may move it
caught_up # the ticker has looked at its new place, and openbox has done what it asked
check "placed with the menu button and 20 columns of its title on the screen, it stays" \
    "984 300 216 40" "$(geometry)"
# The menu button opens the menu and moves nothing: a strip showing little more is out of reach.
xdotool windowmove "$id" 1003 300
check "placed with the menu button and one column of its title on the screen, it docks again" \
    "808 698 216 40" "$(settle "808 698 216 40")"
xdotool windowmove "$id" 1014 300
check "asked to stand 10 columns from the right edge, it docks again" "808 698 216 40" \
    "$(settle "808 698 216 40")"
xdotool windowmove "$id" 400 300
check "placed in the open, it stays" "400 300 216 40" "$(settle "400 300 216 40")"
spaced xdotool mousemove 580 310 mousedown 1
for y in 400 500 600 700 767; do xdotool mousemove 580 "$y"; sleep 0.05; done
check "dragged below the work area, it waits for the button to be released" "400 757 216 40" \
    "$(settle "400 757 216 40")"
xdotool mouseup 1
check "released there, it docks again" "808 698 216 40" "$(settle "808 698 216 40")"
double_click 988 708
check "the full view, docked" "808 152 216 586" "$(settle "808 152 216 586")"
xdotool windowmove "$id" 1003 100
check "the full view with the button and one title column on the screen docks again" \
    "808 152 216 586" "$(settle "808 152 216 586")"
xdotool windowmove "$id" 984 100
settle "984 100 216 586" >/dev/null # moved; then nothing may move it
caught_up
check "the full view with the button and 20 title columns on the screen stays" \
    "984 100 216 586" "$(geometry)"
xdotool windowmove "$id" 808 152
double_click 988 162
check "back to the minimum view, docked" "808 697 216 41" "$(settle "808 697 216 41")"

check "the strip is on all desktops" "4294967295" "$(desktop_of "$id")"
check "wmctrl lists it on every desktop" "-1" \
    "$(wmctrl -l | awk -v id="$(printf '0x%08x' "$id")" '$1 == id { print $2 }')"
for desktop in 1 3 0; do
    wmctrl -s "$desktop" && wait_for desktop_shown "$desktop"
    # The window manager names the new workspace current before it maps what it shows there.
    check "on workspace $((desktop + 1)) the strip shows" "yes" \
        "$(wait_for strip_shown && echo yes || echo no)"
done
# The window manager moves the strip when it comes to wmctrl's request, so reading the
# property at once may still find it on all of them. A spy sees the move and the way back.
xprop -spy -id "$id" -notype _NET_WM_DESKTOP >"$here/desktops" 2>/dev/null &
pids+=($!)
desktops_seen() { sed -n 's/.*= *//p' "$here/desktops" | paste -sd' '; }
wait_for test -s "$here/desktops" || bail "xprop could not watch the strip's workspace"
wmctrl -i -r "$id" -t 2
went_back() { [ "$(desktops_seen)" = "4294967295 2 4294967295" ]; }
wait_for went_back
check "sent to one workspace, it goes back to all of them" "4294967295 2 4294967295" \
    "$(desktops_seen)"

# The Settings window belongs to no hidden window. Belonging to the strip would put it on
# every workspace along with the strip: it opens on the workspace the user is on.
settings_on_workspaces ""

# Its size hints fix the strip's size in each view, so that window managers offer no
# resizing and tiling ones float it. Back on the first workspace, where the taskbar is; the
# strip has been through the full view, so its minimum view is 41 high.
wmctrl -s 0 && wait_for desktop_shown 0
settle "808 697 216 41" >/dev/null
check "the strip's size hints hold it at its size (minimum = maximum)" "216 41 216 41" \
    "$(size_limits "$id")"
double_click 988 708
check "a double-click opens the full view" "808 152 216 586" "$(settle "808 152 216 586")"
check "in the full view its size hints hold it at 216 x 586" "216 586 216 586" "$(size_limits "$id")"
double_click 988 162
check "a double-click returns to the minimum view" "808 697 216 41" "$(settle "808 697 216 41")"
check "back in the minimum view its size hints hold it at 216 x 41" "216 41 216 41" \
    "$(size_limits "$id")"

# Settings has openbox's close button on the screen, and a click on it hides the window; at
# twice the scale too, where the place Settings is given at 96 dpi lies off the screen.
for scale in 1 2; do
    if [ "$scale" = 2 ]; then
        stop_ticker
        export QT_SCALE_FACTOR=2
        start_ticker
        unset QT_SCALE_FACTOR
    fi
    open_menu || bail "the menu did not open at scale $scale (strip: $(geometry))"
    choose_item Settings
    wait_for settings_shown || bail "the Settings window did not appear at scale $scale"
    settings=$(settings_id)
    check "at scale $scale, Settings with its frame lies on the screen" yes \
        "$(wait_for framed_on_screen "$settings" && echo yes || echo "no: $(outer_of "$settings")")"
    click_openbox_close "$settings"
    check "at scale $scale, a click on the close button of its frame hides Settings" yes \
        "$(wait_for settings_hidden && echo yes || echo no)"
done
stop_all

# --- no window manager ------------------------------------------------------------------------
# Nothing enforces stacking here: later windows may cover the strip. Its wishes stand on
# the window all the same, for a window manager that comes later.
use_home bare
start_display 1024x768
start_ticker
check "without a window manager it docks in the corner of the screen" "808 728 216 40" \
    "$(settle "808 728 216 40")"
check "it asks to be on all desktops" "4294967295" "$(desktop_of "$id")"
check "it asks to be sticky" "yes" \
    "$(xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_STICKY && echo yes || echo no)"
xdotool windowmove "$id" 808 900
check "placed below the screen, it docks again" "808 728 216 40" "$(settle "808 728 216 40")"
check_ticker_running

finish
