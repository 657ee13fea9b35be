#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The strip as a caching client meets it: a screen reader reads a window once and then keeps
# what the events tell it, it does not ask again. The real ticker on Xvfb with openbox, over
# the desktop's accessibility bus on a session bus of its own: a listener reads the strip,
# the view is switched, and what the listener then holds must be what the strip shows.
#   a11y-cache.sh QUARVEL PORT INFO-FILE AT-SPI-BUS-LAUNCHER
set -u
quarvel=$1
port=$2
info=$3
launcher=$4
source "$(dirname "$0")/lib.sh"

# held COMMAND: what a caching client that read the strip before COMMAND holds after it,
# one line per child: role|name|held states|states a fresh read finds.
held() { atspi held bash -c "$1"; }
count_held() { # count_held STATES LINES: children held with STATES ("showing visible")
    awk -F'|' -v states="$1" '$3 == states' <<<"$2" | wc -l
}
stale() { # how many children are held in states a fresh read does not find, and the first
    awk -F'|' '$3 != $4 { n++; if (n == 1) first = $2 " (held " $3 ", read " $4 ")" }
        END { if (n) print n " children, first " first }' <<<"$1"
}

use_home home
start_a11y_desktop "$launcher"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_ticker
check "the strip stands docked" "808 728 216 40" "$(settle "808 728 216 40")"
wait_for_headline_read

# --- read in the minimum view; the full view from the menu ------------------------------------
# The menu button's action and the menu's first item, on which the menu opens.
lines=$(held "/usr/bin/python3 '$a11y_py' press Menu && wait_for menu_open && xdotool key Return")
check "the listener read the strip and heard the switch" "41" "$(wc -l <<<"$lines")"
check "Full View opens the full view" "808 182 216 586" "$(settle "808 182 216 586")"
check "after the switch the client holds every child as showing and visible" "41" \
    "$(count_held "showing visible" "$lines")"
check "what the client holds is what a fresh read finds" "" "$(stale "$lines")"

# --- read in the full view; back to the minimum view with a double-click on the title ---------
lines=$(held "double_click 900 192")
check "a double-click on the title returns to the minimum view" "808 727 216 41" \
    "$(settle "808 727 216 41")"
check "after the switch back the client holds the title strip as showing and visible" "3" \
    "$(count_held "showing visible" "$lines")"
check "and the body as neither showing nor visible" "38" "$(count_held "hidden invisible" "$lines")"
check "what the client holds is what a fresh read finds, again" "" "$(stale "$lines")"

finish
