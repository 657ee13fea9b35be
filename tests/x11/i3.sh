#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The ticker under i3, a tiling window manager, with its bar (i3bar) along the bottom of a
# 1280 x 800 screen on Xvfb. i3 sets no work area of its own (no _NET_WORKAREA) and lists no
# docks; the bar reserves its rows with a strut, and the strip stands on the bar's top edge.
# The strip says in its size hints that its size is fixed, and i3 floats such a window by
# itself. With the lines the README gives an i3 user, it is sticky, 216 x 40, leaves the
# keyboard with the window the user is in, and a double-click switches it to the full view
# (its title in the work area) and back. Where a rule of the user's centres it, the strip asks
# i3 through its command channel to put it where it docks.
#   i3.sh QUARVEL INSTALL-DEPS
set -u
quarvel=$1
install_deps=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"

require_packages i3 i3-wm

# The bar's colour, which no part of the strip has.
bar_colour="#336699"
write_config() { # write_config [LINE...]: the configuration, with the user's lines after it
    {
        echo "# i3 config file (v4)"
        echo "font pango:DejaVu Sans 10"
        echo "bar {"
        echo "    position bottom"
        echo "    colors {"
        echo "        background $bar_colour"
        echo "    }"
        echo "}"
        printf '%s\n' "$@"
    } >"$here/i3-config"
}

# i3's command channel, which it names on the root window.
i3_socket() { xprop -root I3_SOCKET_PATH 2>/dev/null | sed -n 's/.* = "\(.*\)"$/\1/p'; }
i3_answers() { [ -n "$(i3_socket)" ] && i3-msg -s "$(i3_socket)" -t get_version >/dev/null 2>&1; }
i3_command() { i3-msg -s "$(i3_socket)" "$@" >/dev/null; }

# The bar's window, and the top row of the bar, where its strut begins.
bar_id() { xdotool search --class '^i3bar$' 2>/dev/null | head -n 1; }
bar_top() {
    local id
    id=$(bar_id)
    [ -n "$id" ] || return 1
    strut_of "$id" | awk '{ if ($4 > 0) print 800 - $4; else exit 1 }'
}
bar_reserves() { [ -n "$(bar_top)" ]; }

start_i3() {
    start_window_manager i3 i3 -c "$here/i3-config"
    wait_for i3_answers || bail "i3 offered no command channel: $(tail -n 3 "$here/i3.log")"
    wait_for bar_reserves || bail "i3bar reserved no rows: $(tail -n 3 "$here/i3.log")"
    top=$(bar_top)
}

# The strip's window in i3's tree (see strip_in_tree), and the window i3 has given the
# keyboard, as "NAME WINDOW".
i3_tree() { i3-msg -s "$(i3_socket)" -t get_tree 2>/dev/null; }
strip_in_i3() { i3_tree | strip_in_tree; }
strip_tiling_in_i3() { strip_in_i3 | cut -d' ' -f1; }
focused_in_i3() { i3_tree | focused_in_tree; }

# --- no rule of the user's ----------------------------------------------------------------
use_home i3
start_display 1280x800
write_config
start_i3
start_ticker_process
check "with no rule of the user's, i3 floats the strip rather than tile it" "floating" \
    "$(settle_on strip_tiling_in_i3 floating)"
stop_all

# --- the README's lines -------------------------------------------------------------------
use_home i3-readme
start_display 1280x800
# What the README asks an i3 user to add to the configuration: without the first line i3
# makes every floating window at least 50 px tall; without the last, i3 gives the strip the
# keyboard as it appears, whatever the strip asks for.
readme=('floating_minimum_size 1 x 1'
    'for_window [class="Quarvel"] floating enable, sticky enable, border none'
    'no_focus [class="Quarvel"]')
write_config "${readme[@]}"
start_i3
check "i3 sets no work area of its own" "" "$(workarea)"
# The window the user is in, which has the keyboard when the ticker starts.
open_user_window
other_focused_in_i3() { [ "$(focused_in_i3 | cut -d' ' -f1)" = quarvel-other ]; }
wait_for other_focused_in_i3 || bail "the other window did not take the keyboard: $(focused_in_i3)"
other=$(focused_in_i3)
start_ticker
x=$((1280 - 216))
check "the strip floats, sticky, on the bar's top edge at the right" \
    "floating 216 40 at $x $((top - 40)) sticky" \
    "$(settle_on strip_in_i3 "floating 216 40 at $x $((top - 40)) sticky")"
check "and X11 sees it there" "$x $((top - 40)) 216 40" "$(settle "$x $((top - 40)) 216 40")"
check "the bar shows whole below the strip" "$bar_colour" \
    "$(colours "$x" "$top" 216 $((800 - top)) | tr 'A-F' 'a-f' | paste -sd ' ')"
check "the strip's last row stands above the bar" "no" \
    "$(colours "$x" $((top - 1)) 216 1 | tr 'A-F' 'a-f' | grep -qx "$bar_colour" && echo yes || echo no)"
check "i3 leaves the keyboard with the window the user is in" "$other" "$(focused_in_i3)"

double_click $((x + 180)) $((top - 30))
check "a double-click opens the full view, standing on the bar" \
    "floating 216 586 at $x $((top - 586)) sticky" \
    "$(settle_on strip_in_i3 "floating 216 586 at $x $((top - 586)) sticky")"
check "and X11 sees it there" "$x $((top - 586)) 216 586" "$(settle "$x $((top - 586)) 216 586")"
check "its title lies in the work area" "yes" \
    "$([ $((top - 586)) -ge 0 ] && [ $((top - 586 + 41)) -le "$top" ] && echo yes || echo no)"
double_click $((x + 180)) $((top - 586 + 10))
check "a double-click on the title returns to the minimum view on the bar" \
    "$x $((top - 41)) 216 41" "$(settle "$x $((top - 41)) 216 41")"
check_ticker_running
stop_ticker

# --- a rule of the user's that centres floating windows -------------------------------------
# i3 keeps a window where a rule put it and takes no place the window asks for later: the
# strip asks i3 itself, through the command channel that i3 names on the root window.
write_config "${readme[@]}" 'for_window [floating] move position center'
i3_command reload
start_ticker
check "centred by a rule of the user's, the strip has i3 put it where it docks" \
    "floating 216 40 at $x $((top - 40)) sticky" \
    "$(settle_on strip_in_i3 "floating 216 40 at $x $((top - 40)) sticky")"
check "and X11 sees it there" "$x $((top - 40)) 216 40" "$(settle "$x $((top - 40)) 216 40")"
stop_ticker

finish
