#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The ticker on a Wayland desktop: Debian's weston with its headless back end and XWayland.
# A Wayland client may neither place itself nor stay on top, so the ticker, seeing both
# WAYLAND_DISPLAY and DISPLAY, asks for X11 and runs through XWayland: its strip is mapped
# there at 216 × 40.
#   wayland.sh QUARVEL
set -u
quarvel=$1
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"

# weston names the X display it took in its log; XWayland itself starts with the first
# X client.
weston_x_display() { sed -n 's/.*xserver listening on display \(:[0-9][0-9]*\).*/\1/p' "$here/weston.log" | head -n 1; }
xwayland_listens() { [ -n "$(weston_x_display)" ]; }
wayland_listens() { [ -S "$XDG_RUNTIME_DIR/$socket" ]; }

use_home wayland # also a runtime folder of its own, which weston needs
socket="quarvel-test-$$"
weston --backend=headless-backend.so --xwayland --socket="$socket" --width=1024 --height=768 \
    --idle-time=0 --log="$here/weston.log" >/dev/null 2>&1 &
pids+=($!)
wait_for wayland_listens || bail "weston did not start: $(tail -n 3 "$here/weston.log")"
wait_for xwayland_listens || bail "weston started no XWayland: $(tail -n 3 "$here/weston.log")"

# A Wayland session as a desktop sets it up; no platform chosen by the user.
export WAYLAND_DISPLAY="$socket" DISPLAY="$(weston_x_display)" XDG_SESSION_TYPE=wayland
start_ticker
check "the strip is mapped through XWayland at 216 x 40" "216 40 IsViewable" \
    "$(xwininfo -id "$id" | awk '/Width:/{w=$2} /Height:/{h=$2} /Map State:/{m=$3} END{print w, h, m}')"
check "its title is the ticker's" "Quarvel" "$(xdotool getwindowname "$id")"
check_ticker_running

finish
