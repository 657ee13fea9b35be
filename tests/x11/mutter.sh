#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The keyboard at the strip's start under GNOME's window manager on X11: mutter alone
# (mutter --x11) or GNOME Shell (gnome-shell --x11), each on Xvfb. Mutter takes a new window
# in (WM_STATE) some milliseconds before it maps it, and gives it the keyboard if it takes
# input by the time it maps it. Five fresh desktops in turn, as at five logins with the
# ticker starting on its own: another program's window has the keyboard, the ticker starts,
# and once the strip stands on the screen, keys typed reach that window, not the strip; the
# strip never becomes the active window nor asks for attention; the window switcher
# (Alt+Tab) still gives it the keyboard and Escape gives it back.
#   mutter.sh QUARVEL X11-KEYS INSTALL-DEPS mutter|gnome-shell
set -u
quarvel=$1
keys=$2
install_deps=$3
desktop=$4
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"

case $desktop in
mutter)
    require_packages mutter mutter gsettings-desktop-schemas
    name="mutter"
    command=(mutter --x11 --replace --sm-disable)
    ;;
gnome-shell)
    require_packages "GNOME Shell" gnome-shell gsettings-desktop-schemas dbus
    name="GNOME Shell on X11"
    command=(gnome-shell --x11 --replace --sm-disable)
    ;;
*) bail "no such desktop: $desktop (mutter or gnome-shell)" ;;
esac

# GNOME Shell opens its overview once it has started, and holds the keyboard there until the
# user leaves it, as a person does with Escape.
overview() { # "true" or "false"; nothing while GNOME Shell does not answer on the bus
    dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell \
        org.freedesktop.DBus.Properties.Get string:org.gnome.Shell string:OverviewActive \
        2>/dev/null | sed -n 's/.*boolean //p'
}
overview_open() { [ "$(overview)" = true ]; }
overview_closed() { [ "$(overview)" = false ]; }
leave_overview() {
    wait_for overview_open || bail "GNOME Shell did not open its overview: '$(overview)'"
    for _ in 1 2 3; do
        overview_closed && return 0
        xdotool key Escape
        wait_for overview_closed && return 0
    done
    bail "GNOME Shell's overview did not close"
}

# The window the user types in, which records each key it gets ($here/typed); given the
# keyboard. Sets `other`.
start_typing_window() {
    : >"$here/typed"
    "$keys" quarvel-other >"$here/typed" 2>"$here/keys.log" &
    pids+=($!)
    # Its own window, which it names: mutter 48 gives the frame it draws the same name.
    wait_for grep -q '^ready ' "$here/typed" ||
        bail "the window to type in did not appear: $(cat "$here/keys.log")"
    other=$(sed -n 's/^ready //p' "$here/typed" | head -n 1)
    # Where the window manager did not give it the keyboard as it appeared: activated, or
    # clicked into as a person does.
    for _ in 1 2 3; do
        has_focus "$other" && break
        xdotool windowactivate "$other" 2>/dev/null
        wait_for has_focus "$other" && break
        xdotool mousemove --window "$other" 200 100 click 1
        wait_for has_focus "$other" && break
    done
    has_focus "$other" || bail "the window to type in did not take the keyboard: it is on" \
        "$(xdotool getwindowfocus), the window is $other"
}
typed() { grep -v '^ready ' "$here/typed" | paste -sd ' '; }
typed_is() { [ "$(typed)" = "$1" ]; }

# Whether the strip stands on the screen where it docks, taking keyboard input when given it:
# from then on the window manager has done with its showing.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
strip_settled() {
    viewable "$id" && [ "$(geometry)" = "$docked" ] && takes_input "$id"
}

runs=5
keys_reached=0 stayed=0 never_active=0 no_attention=0 switched=0 given_back=0 menus=0
for run in $(seq "$runs"); do
    use_home "$desktop-$run"
    start_display 1280x800
    # What the bus starts for the window manager (its settings) needs the display too.
    dbus-update-activation-environment DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME XDG_RUNTIME_DIR HOME
    if [ "$desktop" = gnome-shell ]; then
        start_system_bus
        start_window_manager "$name" "${command[@]}"
        leave_overview
    else
        start_window_manager "$name" "${command[@]}"
    fi
    start_typing_window
    start_ticker_watched
    # Mutter's work area is the screen's; GNOME Shell's top bar takes its top rows.
    docked="1064 760 216 40"
    wait_for strip_settled ||
        bail "run $run: the strip did not settle at $docked taking input: $(geometry)," \
            "$(input_hint "$id")"
    # What a person types into the window they are in right after the strip appeared.
    xdotool key l s Return
    wait_for typed_is "l s Return" && keys_reached=$((keys_reached + 1)) ||
        echo "# run $run: the window the user is in got '$(typed)'; the keyboard is on $(xdotool getwindowfocus)"
    menu_closed && menus=$((menus + 1))
    has_focus "$other" && stayed=$((stayed + 1))
    [ "$(active_windows_seen)" = "$(hex "$other")" ] && never_active=$((never_active + 1))
    grep -q _NET_WM_STATE_DEMANDS_ATTENTION "$here/states-seen" || no_attention=$((no_attention + 1))
    if alt_tab_to_strip; then
        switched=$((switched + 1))
        # GNOME Shell's switcher may still be closing and take the first Escape: another
        # one goes to the strip as long as the strip has the keyboard.
        for _ in 1 2 3; do
            xdotool key Escape
            wait_for sh -c "! xdotool getwindowfocus | grep -qx '$id'" && break
        done
        wait_for has_focus "$other" && given_back=$((given_back + 1)) ||
            echo "# run $run: after Escape the keyboard is on $(xdotool getwindowfocus)"
    else
        echo "# run $run: Alt+Tab left the keyboard on $(xdotool getwindowfocus), the strip is $id"
    fi
    kill -0 "$ticker" 2>/dev/null || echo "# run $run: the ticker ended: $(tail -n 3 "$here/quarvel.log")"
    stop_all
done

check "under $name, keys typed after the strip appeared reached the window the user is in" \
    "$runs of $runs" "$keys_reached of $runs"
check "under $name, the strip opened no menu from them" "$runs of $runs" "$menus of $runs"
check "under $name, the keyboard stayed with that window" "$runs of $runs" "$stayed of $runs"
check "under $name, the active window stayed that window" "$runs of $runs" "$never_active of $runs"
check "under $name, the strip never asked for attention" "$runs of $runs" "$no_attention of $runs"
check "under $name, the window switcher (Alt+Tab) gave the strip the keyboard" "$runs of $runs" \
    "$switched of $runs"
check "under $name, Escape gave the keyboard back to the window the user is in" \
    "$runs of $runs" "$given_back of $runs"

finish
