#!/usr/bin/env bash
# Where the strip is, as the program itself and assistive technology see it, against where it
# is on the X server: over ten fresh starts on Xvfb with openbox, at scale 1 and 2 in turn,
# after the window manager has placed it, after a switch of view and after a move by the
# window manager. The box of the menu button that AT-SPI reports must lie where the button is
# on the screen, and the menu the keyboard opens (Shift+F10, the Menu key) beside the button,
# its first item selected. Qt's AT-SPI bridge gives boxes in Qt's own units, the screen's
# pixels divided by the scale: they are compared as such.
#   place.sh QUARVEL PORT INFO-FILE AT-SPI-BUS-LAUNCHER
set -u
if [ -z "${QUARVEL_A11Y_BUS:-}" ]; then
    QUARVEL_A11Y_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
quarvel=$1
port=$2
info=$3
launcher=$4
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/keyboard.sh"

atspi() { /usr/bin/python3 "$(dirname "$0")/a11y.py" "$@"; }
# The menu button's box as AT-SPI reports it, in the screen's pixels, "X Y W H"; empty while
# the strip is not read.
button_box() {
    atspi tree 2>/dev/null | awk -F'|' -v s="$scale" '$2 == "Menu" { split($4, b, " "); print b[1] * s, b[2] * s, b[3] * s, b[4] * s }'
}
# Where the menu button is on the screen: 2,1 from the strip's top-left corner, 19 × 18, all
# times the scale.
button_on_screen() {
    local at
    at=$(geometry)
    echo "$(($(cut -d' ' -f1 <<<"$at") + 2 * scale)) $(($(cut -d' ' -f2 <<<"$at") + scale)) $((19 * scale)) $((18 * scale))"
}
# Whether AT-SPI reports the menu button where it is on the screen.
button_in_place() { [ "$(button_box)" = "$(button_on_screen)" ]; }
# Where the menu opened by the keyboard must stand, as "+X+Y": beside the button, above it
# where the screen has no room below (the strip docked at the bottom), else below it.
menu_beside_button() { # menu_beside_button MENU-HEIGHT
    local at x y
    at=$(button_on_screen)
    x=$(cut -d' ' -f1 <<<"$at")
    y=$(cut -d' ' -f2 <<<"$at")
    if [ $((y + 18 * scale + $1)) -le 768 ]; then echo "+$x+$((y + 18 * scale))"; else echo "+$x+$((y - $1))"; fi
}
stop_ticker() {
    kill "$ticker" 2>/dev/null
    wait "$ticker" 2>/dev/null
    wait_for sh -c '[ -z "$(xdotool search --name "^Quarvel\$" 2>/dev/null)" ]'
}

use_home home
start_desktop
start_a11y_bus "$launcher"
serve_info
start_other_window

for start in $(seq 10); do
    scale=$((2 - start % 2))
    QT_SCALE_FACTOR=$scale QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$quarvel" >>"$here/quarvel.log" 2>&1 &
    ticker=$!
    pids+=($ticker)
    wait_for strip_shown || bail "the strip did not appear at start $start"
    id=$(strip_id)
    docked="$((1024 - 216 * scale)) $((768 - 40 * scale)) $((216 * scale)) $((40 * scale))"
    check "start $start: the strip stands docked at scale $scale" "$docked" "$(settle "$docked")"
    wait_for button_in_place
    check "start $start: AT-SPI has the menu button where X11 has it, after the window manager placed the strip" \
        "$(button_on_screen)" "$(button_box)"

    # The keyboard's menu, opened from the window switcher's arrival.
    wait_for sh -c "xprop -id '$id' WM_HINTS | grep -q 'input focus: True'"
    alt_tab_to_strip || bail "the window switcher did not give the strip the keyboard at start $start"
    key=shift+F10
    [ $((start % 2)) -eq 0 ] && key=Menu
    heard=$(atspi focus "$key" | head -n 1)
    wait_for menu_open
    menu=$(menu_geometry)
    check "start $start: $key opens the menu beside the menu button" \
        "$(menu_beside_button "$(cut -dx -f2 <<<"$menu" | cut -d+ -f1)")" "+$(cut -d+ -f2- <<<"$menu")"
    check "start $start: $key selects the menu's first item" "menu item|Full View" \
        "$(cut -d'|' -f1-2 <<<"$heard")"
    xdotool key Escape
    wait_for menu_closed

    if [ "$start" -eq 1 ]; then
        # A switch of view, then a move by the window manager (a drag of the title strip).
        xdotool key Menu
        wait_for menu_open
        choose # Full View, the first item
        settle "808 182 216 586" >/dev/null
        wait_for button_in_place
        check "after a switch of view AT-SPI has the menu button where X11 has it" \
            "$(button_on_screen)" "$(button_box)"
        spaced xdotool mousemove 988 192 mousedown 1
        for step in 1 2 3 4; do xdotool mousemove $((988 - 100 * step)) $((192 + 10 * step)); sleep 0.05; done
        xdotool mouseup 1
        settle "408 222 216 586" >/dev/null
        wait_for button_in_place
        check "after a move by the window manager AT-SPI has the menu button where X11 has it" \
            "$(button_on_screen)" "$(button_box)"
        xdotool key Menu
        wait_for menu_open
        menu=$(menu_geometry)
        check "after the move the menu opens beside the menu button" \
            "$(menu_beside_button "$(cut -dx -f2 <<<"$menu" | cut -d+ -f1)")" "+$(cut -d+ -f2- <<<"$menu")"
        xdotool key Escape
        wait_for menu_closed
    fi
    stop_ticker
done

finish
