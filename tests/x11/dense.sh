#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The strip on high-density screens, as laptops have them: scales of 2, 1.5 and 1.25, each on
# Xvfb with openbox and a 30-pixel taskbar at the bottom. Docked, the strip's edges are the
# work area's to the display pixel, also where the scale makes Qt's pixels fractional; where
# the full view is taller than the work area, its title strip (with the menu button and the
# hold to switch back) stays inside it, and switching back docks the strip again.
#   dense.sh QUARVEL X11-DOCK
set -u
quarvel=$1
dock=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"

use_home dense
# "right R, bottom B": the strip's right and bottom edges, in the display's pixels.
edges() { geometry | awk '{ print "right " $1 + $3 ", bottom " $2 + $4 }'; }

for screen in 1920x1080@2 1366x768@1.5 1280x800@1.5 1280x800@1.25; do
    size=${screen%@*} scale=${screen#*@}
    width=${size%x*} height=${size#*x}
    start_display "$size"
    start_openbox
    "$dock" bottom 30 >/dev/null &
    pids+=($!)
    wait_for workarea_is 0 0 "$width" $((height - 30)) || bail "$screen: the taskbar reserved no work area"
    QT_SCALE_FACTOR=$scale start_ticker_process
    wait_for strip_shown || bail "$screen: the strip did not appear"
    docked="right $width, bottom $((height - 30))"
    check "$screen: docked, its edges are the work area's" "$docked" "$(settle_on edges "$docked")"

    # The title strip, right of the menu button and the headline, in the display's pixels.
    read -r x y w _ <<<"$(geometry)"
    title_x=$((x + w - 20)) title_y=$((y + 10))
    # The full view on the dock line where it fits, else on the work area's top.
    full=$(awk -v s="$scale" 'BEGIN { printf "%d", 586 * s + 0.5 }')
    full_top=$((height - 30 - full))
    [ "$full_top" -lt 0 ] && full_top=0
    double_click "$title_x" "$title_y"
    check "$screen: the full view's title strip stays in the work area" \
        "$((width - w)) $full_top $w $full" "$(settle "$((width - w)) $full_top $w $full")"
    double_click "$title_x" $((full_top + 10))
    check "$screen: switched back, it docks again" "$docked" "$(settle_on edges "$docked")"

    stop_ticker
    stop_all
done

finish
