#!/usr/bin/env bash
# The strip as a screen reader meets it: the real ticker on Xvfb with openbox, seen over
# the desktop's accessibility bus (AT-SPI) on a session bus of its own. Reads the strip's
# children in both views, presses a link and the menu button through their actions, and
# hears a link's new name after a refresh.
#   a11y.sh QUARVEL PORT INFO-FILE AT-SPI-BUS-LAUNCHER
set -u
# A session bus of our own, gone when the script ends.
if [ -z "${QUARVEL_A11Y_BUS:-}" ]; then
    QUARVEL_A11Y_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
quarvel=$1
port=$2
info=$3
launcher=$4
source "$(dirname "$0")/lib.sh"

atspi() { /usr/bin/python3 "$(dirname "$0")/a11y.py" "$@"; }
tree_has() { atspi tree | grep -q -F -- "$1"; }
field() { # field N: the Nth |-separated field of each line
    cut -d'|' -f"$1"
}
count_of() { # count_of TEXT LINES: lines equal to TEXT
    grep -c -x -F -- "$1" <<<"$2"
}
box_of() { # box_of NAME LINES: "X Y H" of the child named NAME (its width is the font's)
    awk -F'|' -v name="$1" '$2 == name { split($4, b, " "); print b[1], b[2], b[4] }' <<<"$2"
}
showing_names() { # the names of the children that show, one line
    awk -F'|' '$3 == "showing" { print $2 }' <<<"$1" | paste -sd,
}

# --- a desktop of our own, with its accessibility bus ----------------------------------------
use_home home
install_recording_browser

start_desktop
start_a11y_bus "$launcher"
serve_info

# --- the strip, read ----------------------------------------------------------------------------
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$quarvel" >"$here/quarvel.log" 2>&1 &
pids+=($!)
wait_for strip_shown || bail "the strip did not appear"
check "the strip stands docked" "808 728 216 40" "$(settle "808 728 216 40")"
# About a second after start the served file is fetched and shown.
wait_for tree_has "|Weekly Prices|" || bail "the strip's headline was not read: $(atspi tree 2>&1 | head -n 3)"

tree=$(atspi tree)
roles=$(field 1 <<<"$tree")
check "one child per label, the menu button and the scrolling line" "41" "$(wc -l <<<"$tree")"
check "seven links" "7" "$(count_of link "$roles")"
check "one button" "1" "$(count_of "push button" "$roles")"
check "30 texts: the other labels and the scrolling line" "30" "$(count_of label "$roles")"
check "three headings" "3" "$(count_of heading "$roles")"
check "the headings are the section titles" "heading|Lumber Yard,heading|Exchange Rates,heading|Links" \
    "$(grep '^heading|' <<<"$tree" | field 1-2 | paste -sd,)"
check "the children in reading order: the menu button, the headline, the scrolling line" \
    "push button|Menu,label|Weekly Prices,label" "$(head -n 3 <<<"$tree" | field 1-2 | paste -sd, | sed 's/|[^,|]*$//')"
check "the menu button is named" "push button|Menu|showing|810 729 19 18" \
    "$(grep -F '|Menu|' <<<"$tree")"
check "the headline, with its box on the screen" "label|Weekly Prices|showing|864 731 16" \
    "$(grep -F '|Weekly Prices|' <<<"$tree" | field 1-3)|$(box_of "Weekly Prices" "$tree")"
check "the scrolling line is read whole, without its markers" \
    "label|This week: spruce studs down 4 % -- plywood steady -- Saturday: yard open 8 to 14|showing|816 749 200 20" \
    "$(sed -n 3p <<<"$tree")"
check "a link is named by its caption, the ampersand rule applied" "link|Delivery & pick-up|hidden" \
    "$(grep -F '|Delivery & pick-up|' <<<"$tree" | field 1-3)"
check "in the minimum view only the title strip shows" "Menu,Weekly Prices,$(sed -n 3p <<<"$tree" | field 2)" \
    "$(showing_names "$tree")"

# --- the menu button, pressed ---------------------------------------------------------------------
# Up from the screen's edge, so that the menu has room below the button.
spaced xdotool mousemove 988 738 mousedown 1
for step in 1 2 3 4; do xdotool mousemove 988 $((738 - 100 * step)); sleep 0.05; done
xdotool mouseup 1
check "the strip was dragged up" "808 328 216 40" "$(settle "808 328 216 40")"
xdotool mousemove 200 600 # the pointer far from the strip
check "the menu button's press action is taken" "0" "$(atspi press Menu; echo $?)"
wait_for menu_open
check "the menu opens below the button, not at the pointer" "+810+347" \
    "$(menu_geometry | cut -d+ -f2- | sed 's/^/+/')"
check "a screen reader hears the menu's first item, in the menu" \
    "menu item|Full View|popup menu|Full View,Check for new info,,Settings,Show log,Exit" \
    "$(atspi focus Down | head -n 1)"
xdotool key Return
wait_for menu_closed
check "Full View opens the full view, standing on the dock line" "808 182 216 586" \
    "$(settle "808 182 216 586")"

# --- the full view --------------------------------------------------------------------------------
tree=$(atspi tree)
check "in the full view every child shows" "41" "$(awk -F'|' '$3 == "showing"' <<<"$tree" | wc -l)"
check "the boxes follow the window" "link|Full price list|showing|818 478 14" \
    "$(grep -F '|Full price list|' <<<"$tree" | field 1-3)|$(box_of "Full price list" "$tree")"
check "the link's press action is taken" "0" "$(atspi press 'Full price list'; echo $?)"
wait_for test -s "$here/opened"
check "a link's press hands its target to the default browser" "https://www.quarvel.example/prices" \
    "$(head -n 1 "$here/opened" 2>/dev/null)"
atspi press 'Delivery & pick-up' >/dev/null
wait_for test "$(wc -l <"$here/opened")" -ge 2
check "each link opens its own target" "https://www.quarvel.example/delivery" \
    "$(sed -n 2p "$here/opened" 2>/dev/null)"

# --- a new name, told with its text ------------------------------------------------------------------
# The served file renames a link; the next check (every 30 seconds) shows it. AT-SPI's name
# change carries the new name as its data, which is what a screen reader speaks.
told=$(atspi names sed -i 's/^Content16=Order online\(\r\?\)$/Content16=Order online now\1/' \
    "$here/served/info.txt")
check "a refresh tells the link's new name with its text" "yes" \
    "$(grep -q -x -F 'link|Order online now|Order online now' <<<"$told" && echo yes ||
        echo "no, told: $(paste -sd';' <<<"$told")")"

# --- back to the minimum view -----------------------------------------------------------------------
atspi press Menu >/dev/null
wait_for menu_open
xdotool key Down Return
wait_for menu_closed
check "Minimum View returns to the title strip, docked" "808 727 216 41" "$(settle "808 727 216 41")"
tree=$(atspi tree)
check "after the switch only the title strip shows again" "3" \
    "$(awk -F'|' '$3 == "showing"' <<<"$tree" | wc -l)"

finish
