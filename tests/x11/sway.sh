#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The ticker under sway, a tiling Wayland compositor, on its headless back end with
# XWayland. The strip says in its size hints that its size is fixed, and sway floats such
# a window by itself: it is not fitted into a tile. With the rules the README gives a sway
# user, it is sticky too, stands where the rule puts it and leaves the keyboard with the
# window the user is in; sway shows it, and gives it the pointer, where it has it; a
# double-click switches its view and it stands in its place again.
#   sway.sh QUARVEL INSTALL-DEPS
set -u
quarvel=$1
install_deps=$2
source "$(dirname "$0")/lib.sh"

require_packages sway sway

use_home sway
# sway will not run with rights it could take back: run by root, it runs here as the user
# nobody, in a runtime folder of that user's, and lets root in to its X display.
runtime="$here/sway-runtime"
mkdir -p "$runtime"
as_sway=()
if [ "$(id -u)" = 0 ]; then
    chmod 711 "$here"
    chown nobody "$runtime"
    as_sway=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
chmod 700 "$runtime"
cat >"$runtime/config" <<CONFIG
xwayland enable
output HEADLESS-1 resolution 1024x768
exec sh -c 'echo "\$DISPLAY" >$runtime/display'
CONFIG
env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${as_sway[@]}" sway -c "$runtime/config" \
    >"$here/sway.log" 2>&1 &
pids+=($!)
wait_for test -s "$runtime/display" || bail "sway did not start: $(tail -n 3 "$here/sway.log" | tr '\n' ' ')"
x_display=$(head -n 1 "$runtime/display")
let_in() { env DISPLAY="$x_display" "${as_sway[@]}" xhost "+si:localuser:$(id -un)"; }
wait_for let_in || bail "XWayland did not start: $(tail -n 3 "$here/sway.log" | tr '\n' ' ')"
export SWAYSOCK WAYLAND_DISPLAY DISPLAY="$x_display" XDG_SESSION_TYPE=wayland
SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock | head -n 1)
WAYLAND_DISPLAY=$(ls "$runtime"/wayland-[0-9] | head -n 1)

# The strip's window in sway's tree (see strip_in_tree).
strip_in_sway() { swaymsg -t get_tree 2>/dev/null | strip_in_tree; }
strip_tiling_in_sway() { strip_in_sway | cut -d' ' -f1; }

start_ticker_process
check "with no rule of the user's, sway floats the strip rather than tile it" "floating" \
    "$(settle_on strip_tiling_in_sway floating)"
# sway centres a new floating window and takes no place it asks for; the strip then asks
# sway by its own command channel to put it where it docks. The same step brings it back
# after a switch of view, when sway has centred it again. (Without the README's first line
# sway makes it 50 px tall.)
strip_place_in_sway() { strip_in_sway | cut -d' ' -f2-6; }
check "with no rule of the user's, the strip has sway put it where it docks" "216 50 at 808 728" \
    "$(settle_on strip_place_in_sway "216 50 at 808 728")"
check "and X11 sees it there" "808 728 216 50" "$(settle "808 728 216 50")"
stop_ticker

# The window sway has given the keyboard, as "NAME WINDOW".
focused_in_sway() { swaymsg -t get_tree 2>/dev/null | focused_in_tree; }

# What the README asks a sway user to add to the configuration (for this 1024 x 768 output):
# without the first line sway makes every floating window at least 50 px tall; without the
# last, sway gives the strip the keyboard as it appears, whatever the strip asks for.
cat >>"$runtime/config" <<'CONFIG'
floating_minimum_size 1 x 1
for_window [class="Quarvel"] floating enable, sticky enable, move absolute position 808 728
no_focus [class="Quarvel"]
CONFIG
swaymsg reload >/dev/null
# The window the user is in, which has the keyboard when the ticker starts.
# sway gives a new window the keyboard as it maps it, but not always one that maps while it
# still reloads its configuration: there the user's click is sway's focus command.
open_user_window
other_in_sway() { swaymsg -t get_tree 2>/dev/null | grep -q '"name": "quarvel-other"'; }
other_focused_in_sway() { [ "$(focused_in_sway | cut -d' ' -f1)" = quarvel-other ]; }
wait_for other_in_sway || bail "the other window did not appear in sway's tree"
wait_for other_focused_in_sway || swaymsg '[title="^quarvel-other$"] focus' >/dev/null
wait_for other_focused_in_sway || bail "the other window did not take the keyboard: $(focused_in_sway)"
other=$(focused_in_sway)
start_ticker_process
check "with the README's rule it floats, sticky, in the corner" \
    "floating 216 40 at 808 728 sticky" "$(settle_on strip_in_sway "floating 216 40 at 808 728 sticky")"
# Placed; from here on the keyboard must not move. sway has handled what the ticker asked
# once placed: caught_up's window manager is sway's own for XWayland.
id=$(strip_id)
caught_up
check "with the README's rule sway leaves the keyboard with the window the user is in" \
    "$other" "$(focused_in_sway)"

# A double-click on the title switches the view. sway centres a floating window whose size
# changes and takes no move that comes with it; the strip has sway put it back, standing on
# the bottom of the output, in either view. The clicks come from a virtual pointer, over the
# title and well within the double-click time of each other.
# The headless back end has no pointer: one is made over the wlr virtual pointer protocol,
# which sway serves, and held on the seat for the rest of the script.
mkfifo "$here/pointer-in"
python3 "$(dirname "$0")/virtual-pointer.py" 1024 768 <"$here/pointer-in" >"$here/pointer-out" \
    2>"$here/pointer-err" &
pids+=($!)
exec 7>"$here/pointer-in"
commands_sent=0
pointer_caught_up() { [ "$(grep -c '^ok' "$here/pointer-out")" -ge "$commands_sent" ]; }
pointer() { # pointer COMMAND...: each a line, sent at once; waits until sway has them all
    local command
    for command in "$@"; do
        echo "$command" >&7
        commands_sent=$((commands_sent + 1))
    done
    wait_for pointer_caught_up || bail "the virtual pointer failed: $(tail -n 1 "$here/pointer-err")"
}
# Where the pointer is on the X display: "X Y".
pointer_on_x() { xdotool getmouselocation --shell | awk -F= '/^[XY]=/ { printf "%s ", $2 }' | sed 's/ $//'; }
# The presses follow once the pointer has come over the title on the X display too, and, as a
# person's do, once the double-click time has passed since the last click (spaced).
double_click_in_sway() { # double_click_in_sway X Y
    pointer "move $1 $2"
    settle_on pointer_on_x "$1 $2" >/dev/null
    spaced pointer press release press release
}
# sway shows the strip, and takes the pointer for it, where it has it: the pointer just inside
# its top-left corner is over the strip, at the same place in X11.
pointer_in_x11() { xdotool getmouselocation --shell | awk -F= '{ v[$1] = $2 } END { print v["WINDOW"], v["X"], v["Y"] }'; }
pointer "move 810 730"
check "the pointer at the strip's top-left corner is over the strip" "$id 810 730" \
    "$(settle_on pointer_in_x11 "$id 810 730")"
double_click_in_sway 928 736
check "a double-click opens the full view, standing on the bottom of the output" \
    "floating 216 586 at 808 182 sticky" \
    "$(settle_on strip_in_sway "floating 216 586 at 808 182 sticky")"
check "and X11 sees it there" "808 182 216 586" "$(settle "808 182 216 586")"
double_click_in_sway 928 190
check "a double-click on the title returns to the minimum view, docked" \
    "floating 216 41 at 808 727 sticky" \
    "$(settle_on strip_in_sway "floating 216 41 at 808 727 sticky")"
check "and X11 sees it there" "808 727 216 41" "$(settle "808 727 216 41")"
check_ticker_running
stop_ticker

finish
