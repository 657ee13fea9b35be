#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Log window on a small screen at a high scale: 1280 x 800 at 200 % (640 x 400 of Qt's
# pixels, less a 30-pixel taskbar), where its 504 x 423 do not fit. Shown from the strip's
# menu, in the minimum view (docked above the taskbar) and in the full view (which stands
# on the work area's top), the Log window with its frame lies inside the work area and
# leaves the strip's title strip uncovered: the boxes as the window manager has them, and
# the menu button's pixels, the same as before the Log window was shown.
#   dense-log.sh QUARVEL X11-DOCK
set -u
quarvel=$1
dock=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"
source "$(dirname "$0")/windows.sh"

use_home dense-log
# Whether box "X Y W H" lies within box "X Y W H".
inside() { # inside BOX AREA
    awk -v b="$1" -v a="$2" 'BEGIN { split(b, i, " "); split(a, o, " ")
        exit !(i[1] >= o[1] && i[2] >= o[2] && i[1] + i[3] <= o[1] + o[3] && i[2] + i[4] <= o[2] + o[4]) }'
}
apart() { # apart BOX BOX: whether the two boxes share no pixel
    awk -v b="$1" -v c="$2" 'BEGIN { split(b, p, " "); split(c, q, " ")
        exit !(p[1] + p[3] <= q[1] || q[1] + q[3] <= p[1] || p[2] + p[4] <= q[2] || q[2] + q[4] <= p[2]) }'
}
# The strip's title strip on the screen, in display pixels: 40 or 41 of Qt's pixels tall.
title_strip() { geometry | awk '{ print $1, $2, $3, ($4 < 82 ? $4 : 82) }'; }
# The menu button's pixels on the screen (Image5, at 2,1, 19 x 18 of Qt's pixels).
button_pixels() { # button_pixels NAME
    local x y
    read -r x y _ <<<"$(geometry)"
    import -window root -crop "38x36+$((x + 4))+$((y + 2))" +repage "$here/$1.png" 2>/dev/null &&
        convert "$here/$1.png" -depth 8 "rgb:$here/$1.rgb"
}
log_placed() { # the Log window framed, inside the work area
    local outer
    outer=$(log_outer)
    [ "$outer" != unframed ] && inside "$outer" "$(workarea)"
}

start_display 1280x800
start_openbox
"$dock" bottom 30 >/dev/null &
pids+=($!)
wait_for workarea_is 0 0 1280 770 || bail "the taskbar reserved no work area"

for view in minimum full; do
    QT_SCALE_FACTOR=2 start_ticker
    check "$view view: docked" "848 690 432 80" "$(settle "848 690 432 80")"
    if [ "$view" = full ]; then
        double_click 1260 710
        check "$view view: stands on the work area's top" "848 0 432 1172" \
            "$(settle "848 0 432 1172")"
    fi
    title=$(title_strip)
    button_pixels before || bail "the menu button could not be read from the screen"
    open_menu || bail "$view view: the menu did not open"
    choose_item "Show log"
    wait_for log_shown || bail "$view view: the Log window did not appear"
    wait_for log_placed
    outer=$(log_outer)
    check "$view view: the Log window with its frame lies inside the work area" "yes" \
        "$(inside "$outer" "$(workarea)" && echo yes || echo "no: $outer in $(workarea)")"
    check "$view view: the Log window leaves the strip's title strip uncovered" "yes" \
        "$(apart "$outer" "$title" && echo yes || echo "no: $outer over $title")"
    check "$view view: the Log window keeps most of its width" "yes" \
        "$([ "$(cut -d' ' -f3 <<<"$outer")" -ge 1000 ] && echo yes || echo "no: $outer")"
    button_pixels after || bail "the menu button could not be read from the screen"
    check "$view view: the menu button shows as before the Log window came" "same" \
        "$(cmp -s "$here/before.rgb" "$here/after.rgb" && echo same || echo different)"
    stop_ticker
    wait_for window_hidden Log
done

finish
