#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The real ticker on a real X server (Xvfb) with a real window manager (openbox) and a
# dock window that reserves a 30 px taskbar, first at the bottom, then at the top (the strip
# stands on the work area's bottom either way). The
# ticker is built to fetch its info file from 127.0.0.1:PORT, where this script serves
# INFO-FILE.
#   strip.sh QUARVEL X11-DOCK PORT INFO-FILE
set -u
quarvel=$1
dock=$2
port=$3
info=$4
source "$(dirname "$0")/lib.sh"

# The darkest grey (0 to 1) in a part of the strip: text is dark, the title picture light.
darkest() { # darkest W H X Y
    import -window "$(strip_id)" "$here/shot.png" 2>/dev/null &&
        convert "$here/shot.png" -crop "$1x$2+$3+$4" +repage -colorspace Gray -format '%[fx:minima]' info:
}

start_session() { # start_session bottom|top
    use_home "home-$1"
    start_desktop
    "$dock" "$1" 30 >"$here/dock.out" &
    pids+=($!)
    wait_for workarea_height_is 738 || bail "the dock reserved no work area"
    serve_info
    start_ticker
}

end_session() { stop_all; }

# --- taskbar at the bottom ---------------------------------------------------------------
start_session bottom
check "bottom taskbar: the strip stands in the corner above it" "808 698 216 40" "$(settle "808 698 216 40")"

# Started with no info file: about a second later the served file is on disk and shown.
wait_for same_file "$here/served/info.txt" "$XDG_DATA_HOME/Quarvel/info.txt"
check "the first check stores the served info file byte for byte" "same" \
    "$(same_file "$here/served/info.txt" "$XDG_DATA_HOME/Quarvel/info.txt" && echo same || echo different)"
# Right of the placeholder's end: "text" once the served headline is drawn there.
headline_ink() { awk -v d="$(darkest 40 12 115 4)" 'BEGIN { print (d < 0.4 ? "text" : "none (" d ")") }'; }
check "the served headline is shown, wider than the placeholder" "text" "$(settle_on headline_ink text)"

"$dock" normal 600 550 400 200 >/dev/null &
pids+=($!)
wait_for window_shown x11-normal || bail "the normal window did not appear"
id=$(strip_id)
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | awk '{for (i = 5; i <= NF; i++) print $i}')
normal=$(window_id x11-normal)
strip_rank=$(echo "$stacking" | grep -n -i "$(hex "$id")" | cut -d: -f1)
normal_rank=$(echo "$stacking" | grep -n -i "$(hex "$normal")" | cut -d: -f1)
check "the strip stays above a normal window raised after it" "above" \
    "$([ -n "$strip_rank" ] && [ -n "$normal_rank" ] && [ "$strip_rank" -gt "$normal_rank" ] && echo above || echo "below ($strip_rank, $normal_rank)")"
check "the strip asks to stay on top" "yes" \
    "$(xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && echo yes || echo no)"

double_click $((808 + 180)) $((698 + 10))
check "a double-click on the title opens the full view on the dock line" "808 152 216 586" "$(settle "808 152 216 586")"
double_click $((808 + 180)) $((152 + 10))
check "a second double-click returns to a 41 px minimum view on the dock line" "808 697 216 41" "$(settle "808 697 216 41")"
double_click $((808 + 100)) $((697 + 30))
check "a double-click on the scrolling line changes nothing" "808 697 216 41" "$(settle "808 697 216 41")"

drag $((808 + 180)) $((697 + 10)) 868 467 6
check "dragging the title moves the strip with the pointer" "688 457 216 41" "$(settle "688 457 216 41")"

drag $((688 + 60)) $((457 + 8)) 698 515 5 3
check "the right button on the headline moves the strip too" "638 507 216 41" "$(settle "638 507 216 41")"

drag $((638 + 100)) $((507 + 30)) 678 477 3
check "a drag on the scrolling line does not move the strip" "638 507 216 41" "$(settle "638 507 216 41")"
check_ticker_running
end_session

# --- taskbar at the top --------------------------------------------------------------------
start_session top
check "top taskbar: the strip stands on the work area's bottom, the screen's" "808 728 216 40" \
    "$(settle "808 728 216 40")"
double_click $((808 + 180)) $((728 + 10))
check "top taskbar: the full view stands on the dock line" "808 182 216 586" "$(settle "808 182 216 586")"
double_click $((808 + 180)) $((182 + 10))
check "top taskbar: back to the minimum view on the dock line" "808 727 216 41" \
    "$(settle "808 727 216 41")"

# The menu takes an item with either button, from a pointer moved onto it as a hand moves it.
pick_first_item() { # pick_first_item BUTTON: "Full View" or "Minimum View", the first item
    local box x y
    open_menu || bail "the menu did not open"
    box=$(menu_geometry) # WxH+X+Y
    x=$(cut -d+ -f2 <<<"$box")
    y=$(cut -d+ -f3 <<<"$box")
    click $((x + 40)) $((y + 12)) "$1"
    wait_for menu_closed || bail "the menu did not close on a click on its first item"
}
pick_first_item 1
check "the left button picks from the menu: the full view" "808 182 216 586" \
    "$(settle "808 182 216 586")"
pick_first_item 3
check "the right button picks from the menu: the minimum view" "808 727 216 41" \
    "$(settle "808 727 216 41")"
end_session

finish
