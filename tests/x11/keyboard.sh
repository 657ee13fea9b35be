# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What the scripts that check the keyboard at the strip's start share: the window the user is
# in, a record of what becomes the active window and of every state the strip's windows take
# from the moment they exist, and the window switcher's way to the strip. Source it after
# lib.sh and displays.sh.

hex() { printf '0x%x' "$1"; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *\(0x[0-9a-f]*\).*/\1/p'; }
is_active() { [ "$(active_window)" = "$(hex "$1")" ]; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Another program's window, given the keyboard: the window the user is in. Sets `other`.
start_other_window() {
    xmessage -title quarvel-other -geometry +100+100 "the window the user is in" >/dev/null 2>&1 &
    pids+=($!)
    wait_for xdotool search --onlyvisible --name '^quarvel-other$' || bail "the other window did not appear"
    other=$(xdotool search --onlyvisible --name '^quarvel-other$' | head -n 1)
    xdotool windowactivate "$other" 2>/dev/null
    wait_for has_focus "$other" || bail "the other window did not take the keyboard"
}

# Starts the ticker as start_ticker does, and notes from then on every window that becomes the
# active one ($here/active-seen) and every _NET_WM_STATE that the program's windows named
# Quarvel take, from the moment each exists, before the window manager has seen it
# ($here/states-seen).
start_ticker_watched() {
    : >"$here/states-seen"
    xprop -spy -root _NET_ACTIVE_WINDOW >"$here/active-seen" 2>/dev/null &
    pids+=($!)
    "$quarvel" >>"$here/quarvel.log" 2>&1 &
    ticker=$!
    pids+=($ticker)
    local seen="" window
    for _ in $(seq 500); do
        for window in $(xdotool search --name '^Quarvel$' 2>/dev/null); do
            case " $seen " in
            *" $window "*) ;;
            *)
                seen="$seen $window"
                xprop -spy -id "$window" _NET_WM_STATE >>"$here/states-seen" 2>/dev/null &
                pids+=($!)
                ;;
            esac
        done
        strip_shown && break
        sleep 0.02
    done
    strip_shown || bail "the strip did not appear"
    id=$(strip_id)
}

# The window switcher's key (Alt+Tab) until the strip has the keyboard, at most three times:
# a desktop may still be setting up its shortcuts when the first comes.
alt_tab_to_strip() {
    for _ in 1 2 3; do
        xdotool key alt+Tab
        for _ in $(seq 30); do
            has_focus "$id" && return 0
            sleep 0.1
        done
    done
    return 1
}

# The checks of the keyboard at start, with the ticker started by start_ticker_watched while
# `other` had the keyboard, under the window manager NAME: it neither takes the keyboard nor is
# made the active window nor asks for attention, it takes the keyboard when the window switcher
# gives it, and Escape gives it back.
check_keyboard_at_start() { # check_keyboard_at_start NAME
    wait_for sh -c "xprop -id '$id' WM_HINTS | grep -q 'input focus: True'"
    # Nothing may happen from here on: IceWM and Fluxbox moved the keyboard about 250 ms after
    # the strip was mapped, KWin's attention mark came and went within 0.2 s. The window
    # manager has handled the strip taking input, the ticker what came of it, and the window
    # manager what the ticker asked then.
    caught_up
    check "under $1 the strip leaves the keyboard where it was" "$other" "$(xdotool getwindowfocus)"
    check "under $1 the active window stays the one the user is in" "$(hex "$other")" \
        "$(sed -n 's/.*# *\(0x[0-9a-f]*\).*/\1/p' "$here/active-seen" | sort -u | paste -sd ' ')"
    check "under $1 the strip never asks for attention" "0" \
        "$(grep -c _NET_WM_STATE_DEMANDS_ATTENTION "$here/states-seen")"
    check "under $1 the strip takes keyboard input when given it (ICCCM WM_HINTS)" "True" \
        "$(xprop -id "$id" WM_HINTS | sed -n 's/.*input focus: *//p')"
    alt_tab_to_strip
    check "under $1 the window switcher (Alt+Tab) gives the strip the keyboard" "$id" \
        "$(xdotool getwindowfocus)"
    xdotool key Escape
    wait_for has_focus "$other"
    check "under $1 Escape gives the keyboard back to the window the user was in" "$other" \
        "$(xdotool getwindowfocus)"
}
