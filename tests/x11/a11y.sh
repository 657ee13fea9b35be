#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The strip as a screen reader meets it: the real ticker on Xvfb with openbox, seen over
# the desktop's accessibility bus (AT-SPI) on a session bus of its own. Reads the strip's
# children in both views, presses a link and the menu button through their actions, and
# hears a link's new name after a refresh.
#   a11y.sh QUARVEL PORT INFO-FILE AT-SPI-BUS-LAUNCHER
set -u
quarvel=$1
port=$2
info=$3
launcher=$4
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"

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
start_a11y_desktop "$launcher"

# --- the strip, read ----------------------------------------------------------------------------
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_ticker
check "the strip stands docked" "808 728 216 40" "$(settle "808 728 216 40")"
wait_for_headline_read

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
drag 988 738 988 338 4
check "the strip was dragged up" "808 328 216 40" "$(settle "808 328 216 40")"
xdotool mousemove 200 600 # the pointer far from the strip
check "the menu button's press action opens the menu on its first item, as a screen reader hears" \
    "menu item|Full View|popup menu|$menu_captions" "$(atspi focus --press Menu | head -n 1)"
wait_for menu_open
check "the menu opens below the button, not at the pointer" "+810+347" \
    "$(menu_geometry | cut -d+ -f2- | sed 's/^/+/')"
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
opened_twice() { [ "$(wc -l <"$here/opened")" -ge 2 ]; }
wait_for opened_twice
check "each link opens its own target" "https://www.quarvel.example/delivery" \
    "$(sed -n 2p "$here/opened" 2>/dev/null)"

# --- new names, told with their text, once -------------------------------------------------------------
# The served file renames two links; the next check (every 30 seconds) shows them, the first
# one first. AT-SPI's name change carries the new name as its data, which is what a screen
# reader speaks; the program makes sure it does, where its toolkit sends another datum, and
# says each name once.
told=$(atspi names "Store hours today" sed -i \
    -e 's/^Content16=Order online\(\r\?\)$/Content16=Order online now\1/' \
    -e 's/^Content23=Store hours\(\r\?\)$/Content23=Store hours today\1/' "$here/served/info.txt")
echo "# told: $(paste -sd';' <<<"$told")"
check "a refresh tells a link's new name with its text, once" "1" \
    "$(grep -c -x -F 'link|Order online now|Order online now' <<<"$told")"
check "and the next link's after it" "yes" \
    "$(grep -q -x -F 'link|Store hours today|Store hours today' <<<"$told" && echo yes ||
        echo "no, told: $(paste -sd';' <<<"$told")")"

# --- back to the minimum view -----------------------------------------------------------------------
atspi press Menu >/dev/null
wait_for menu_open
xdotool key Return
wait_for menu_closed
check "Minimum View returns to the title strip, docked" "808 727 216 41" "$(settle "808 727 216 41")"
tree=$(atspi tree)
check "after the switch only the title strip shows again" "3" \
    "$(awk -F'|' '$3 == "showing"' <<<"$tree" | wc -l)"

# --- the Log window, heard as lines come ---------------------------------------------------------
open_menu || bail "the menu did not open"
choose_item "Show log"
wait_for log_shown || bail "Show log did not show the Log window"
check_now() { open_menu && choose_item "Check for new info"; }
export -f check_now
inserted_lines() { grep '^insert|' <<<"$1" | cut -d'|' -f3- | sort -u | paste -sd,; }

# The reader put the caret on the first line: the new lines are heard, the caret stays.
heard=$(atspi lines 5 bash -c check_now)
before=$(sed -n 's/^before|//p' <<<"$heard")
check "a check's first line is heard inserted at the end of the Log's text" \
    "insert|$before|same| : checking for new info\\n" "$(grep -m 1 '^insert|' <<<"$heard")"
check "every line heard inserted reads so in the text" \
    "same| : checking for new info\\n,same| : displaying new info\\n" "$(inserted_lines "$heard")"
check "no caret move is heard while the caret is on a line" "0" "$(grep -c '^caret|' <<<"$heard")"
check "the caret stays where the reader put it" "5" "$(sed -n 's/^after|//p' <<<"$heard" | cut -d'|' -f1)"

# The caret rests at the end: it goes after each new line, and that is heard after the text.
heard=$(atspi lines end bash -c check_now)
after=$(sed -n 's/^after|//p' <<<"$heard")
check "the caret resting at the end follows the new lines" "$(cut -d'|' -f2 <<<"$after")" \
    "$(cut -d'|' -f1 <<<"$after")"
check "the last caret move heard is to the end, after the last text inserted" \
    "insert,caret|$(cut -d'|' -f2 <<<"$after")" \
    "$(grep -E '^(insert|caret)\|' <<<"$heard" | tail -n 2 | sed 's/^insert|.*/insert/' | paste -sd,)"

# --- fresh starts: where the strip stands, for the X server and for a screen reader -----------
# The window manager frames the strip and places the frame after mapping it; what the program
# takes for its place (what a screen reader is told, where the menu opens beside its button)
# must be where the X server has it, from the first showing on, at either scale.
stop_ticker
wait_for window_hidden Quarvel
told() { atspi window 2>/dev/null; }
for start in 1 2 3 4 5 6 7 8 9 10; do
    scale=$((2 - start % 2))
    QT_SCALE_FACTOR=$scale QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_ticker_process
    wait_for strip_shown || bail "start $start: the strip did not appear"
    docked_at="$((1024 - 216 * scale)) $((768 - 40 * scale)) $((216 * scale)) $((40 * scale))"
    settle "$docked_at" >/dev/null
    wait_for told
    check "start $start at scale $scale: a screen reader is told where the X server has the strip" \
        "$(geometry)" "$(settle_on told "$(geometry)")"
    xdotool mousemove 200 600
    atspi press Menu >/dev/null
    wait_for menu_open
    # Above the button of the docked strip: left-aligned with it, its bottom on the button's top.
    menu=$(menu_geometry)
    read -r x y _ <<<"$(geometry)"
    check "start $start at scale $scale: the menu opens beside the button" \
        "left $((x + 2 * scale)), bottom $((y + scale))" \
        "$(sed 's/^\([0-9]*\)x\([0-9]*\)+\(-\?[0-9]*\)+\(-\?[0-9]*\)$/left \3, bottom \2 \4/' <<<"$menu" |
            awk '{ print $1, $2, $3, $4 + $5 }')"
    xdotool key Escape
    wait_for menu_closed
    stop_ticker
    wait_for window_hidden Quarvel
done

finish
