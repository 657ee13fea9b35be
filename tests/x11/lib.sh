# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What the X11 end-to-end scripts share: a scratch folder, results in the plain closing
# form "N passed, N failed", a session bus and a home of their own, a virtual desktop (Xvfb
# with openbox), the info server on 127.0.0.1, the ticker started, and ways to find and
# measure the strip. Source it after setting $port and $info; everything it starts stops
# when the script ends.
#
# Before anything else the script runs again from its start in a network namespace of its
# own (own-network.sh) and on a session bus of its own (dbus-run-session), which ends with it
# and what was started on it with it. $port is built into the ticker under test and the same
# for every script of the build, so each serves it on a loopback interface of its own, side
# by side with the others; and the ticker, the accessibility bus and whatever a desktop
# starts on the bus never reach the session of the person running the tests.
# A script that must count processes it did not start itself (those a session manager or a
# screen reader starts) sets own_processes=yes before it sources this file: it then runs in a
# PID namespace of its own as well (see own-network.sh --processes).
if [ -z "${QUARVEL_OWN_WORLD:-}" ]; then
    QUARVEL_OWN_WORLD=1 exec bash "$(dirname "${BASH_SOURCE[0]}")/../own-network.sh" \
        ${own_processes:+--processes} dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/desktop.sh"
here=$(mktemp -d)
passed=0
failed=0
trap 'stop_all; rm -rf "$here"' EXIT

check() { # check DESCRIPTION EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then
        echo "ok - $1"
        passed=$((passed + 1))
    else
        echo "not ok - $1: expected '$2', got '$3'"
        failed=$((failed + 1))
    fi
}

finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

# Waits up to SECONDS for COMMAND to succeed, looking every tenth of a second.
wait_up_to() { # wait_up_to SECONDS COMMAND...
    local tries=$(($1 * 10))
    shift
    for _ in $(seq "$tries"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
# Waits up to ~10 s for COMMAND to succeed.
wait_for() { wait_up_to 10 "$@"; }

bail() { echo "Bail out! $*"; exit 1; }

# Fails naming NAME unless PACKAGE... are installed: scripts/install-deps.sh --tests, which
# the test command runs first, installs them all, so that no test installs while others run.
# $install_deps is that script, which the script was given.
require_packages() { # require_packages NAME PACKAGE...
    local name=$1
    shift
    "$install_deps" --check "$@" >"$here/install.log" 2>&1 ||
        bail "$name is not installed: $(tail -n 1 "$here/install.log")"
}

# A home of its own, so that nothing touches the files of the person running the tests; and
# the C locale for messages, where the ticker's texts read as the checks expect them whatever
# language that person uses (a script that tries another names it when it starts the ticker).
use_home() { # use_home NAME
    export HOME="$here/$1" XDG_CONFIG_HOME="$here/$1/.config" XDG_DATA_HOME="$here/$1/.local/share"
    export XDG_RUNTIME_DIR="$here/runtime-$1"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    unset BROWSER QT_QPA_PLATFORM LANGUAGE LC_ALL LC_MESSAGES
    export LANG=C.UTF-8
}

# A 1024 × 768 screen with openbox managing it.
start_desktop() { start_virtual_desktop 1024x768 || bail "$why"; }

# The info file on 127.0.0.1:$port, the address built into the ticker under test.
serve_info() {
    mkdir -p "$here/served" && cp "$info" "$here/served/info.txt"
    serve_folder "$here/served" "$here/server.log" "$port" || bail "$why"
}
# How many of the ticker's checks the info server has answered so far.
checks_served() { grep -c '"GET /info.txt ' "$here/server.log"; }

same_file() { cmp -s "$1" "$2"; }

# --- buses ------------------------------------------------------------------------------------
# The desktop's accessibility bus, on the session bus the script runs in (see a11y.sh).
a11y_bus() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress |
        grep -q 'unix:'
}
start_a11y_bus() { # start_a11y_bus AT-SPI-BUS-LAUNCHER
    "$1" --launch-immediately >"$here/launcher.log" 2>&1 &
    pids+=($!)
    wait_for a11y_bus || bail "the accessibility bus did not start"
}
# The desktop the accessibility scripts read the strip on: the screen with openbox, the
# accessibility bus (on the session bus of their own) and the info
# file served.
start_a11y_desktop() { # start_a11y_desktop AT-SPI-BUS-LAUNCHER
    start_desktop
    start_a11y_bus "$1"
    serve_info
}

# The system bus GNOME Shell asks for things it can go without (logind, accounts, network),
# and without which it will not start: a private bus that anyone on it may use, and that
# nothing else answers on. Exports DBUS_SYSTEM_BUS_ADDRESS.
start_system_bus() {
    cat >"$here/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$here/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$here/system-bus.conf" --nofork >"$here/system-bus.log" 2>&1 &
    pids+=($!)
    wait_for test -S "$here/system-bus" || bail "the private system bus did not start"
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$here/system-bus"
}

# --- windows ----------------------------------------------------------------------------------
# A window id as xprop writes it (xdotool writes them in decimal).
hex() { printf '0x%x' "$1"; }
# The first shown window titled NAME, any program's; whether there is one; whether none is left.
window_id() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; } # window_id NAME
window_shown() { [ -n "$(window_id "$1")" ]; }
window_hidden() { ! window_shown "$1"; }
# The program's own shown window titled NAME: the one whose WM_CLASS is the program's. Some
# window managers frame a window with a window of another client that takes the name of the
# window it frames (GNOME 48's mutter-x11-frames).
program_window_id() { # program_window_id NAME
    local window
    for window in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        xprop -id "$window" WM_CLASS 2>/dev/null | grep -q '"Quarvel"$' && echo "$window" && return
    done
}
# Window ID's inside, where it stands on the screen and how large it is: "X Y W H".
window_box() { # window_box ID
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

strip_id() { window_id Quarvel; }
strip_shown() { [ -n "$(strip_id)" ]; }
# How many strips are shown.
strips() { xdotool search --onlyvisible --name '^Quarvel$' 2>/dev/null | wc -l; }

# The strip's place and size, or "not shown"; xwininfo without a window id would wait for a
# click instead.
geometry() {
    local id
    id=$(strip_id)
    if [ -z "$id" ]; then
        echo "not shown"
        return
    fi
    window_box "$id"
}

# Waits up to ~5 s until MEASURE prints EXPECTED, then prints what it printed last.
settle_on() { # settle_on MEASURE EXPECTED
    local g
    for _ in $(seq 50); do
        g=$("$1")
        [ "$g" = "$2" ] && break
        sleep 0.1
    done
    echo "$g"
}
# Waits until the strip's geometry is "$1", then prints it (or the last one seen).
settle() { settle_on geometry "$1"; }

# The name the window manager gives itself (EWMH _NET_WM_NAME on its check window).
wm_name() { xprop -id "$(wm_check_window)" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/.*= "\(.*\)"/\1/p'; }

# --- the ticker -------------------------------------------------------------------------------
# Starts $quarvel and sets `ticker` (its process), without waiting for its strip. Settings of
# its own go before the call, as for a command: QT_SCALE_FACTOR=2 start_ticker_process.
start_ticker_process() {
    "$quarvel" >>"$here/quarvel.log" 2>&1 &
    ticker=$!
    pids+=($ticker)
}
# Starts $quarvel; sets `ticker` (its process) and `id` (the strip's window). Settings of its
# own go before the call, as for a command: QT_SCALE_FACTOR=2 start_ticker.
start_ticker() {
    start_ticker_process
    wait_for strip_shown || bail "the strip did not appear"
    id=$(strip_id)
}

# Whether process PID, a child of this script, has ended (bash reaps its children as they end).
ended() { ! kill -0 "$1" 2>/dev/null; }
# "running" or "ended": process PID, for a check.
running() { kill -0 "$1" 2>/dev/null && echo running || echo ended; } # running PID

# Waits up to ~60 s for process PID to end: longer than a running check may take to end.
wait_until_ended() { wait_up_to 60 ended "$1"; } # wait_until_ended PID

stop_ticker() {
    kill "$ticker"
    wait_until_ended "$ticker" || bail "the ticker did not end within a minute of SIGTERM"
    wait "$ticker" 2>/dev/null
}

# The ticker started last has not ended along the way.
check_ticker_running() {
    kill -0 "$ticker" 2>/dev/null
    check "the ticker is still running" "0" "$?"
}

# --- the work area ----------------------------------------------------------------------------
# The work area the window manager leaves windows (EWMH _NET_WORKAREA, one per workspace: the
# first workspace's) as "X Y W H"; nothing while it sets none.
workarea() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^.* = //p' | cut -d, -f1-4 | tr -d ,; }
workarea_is() { [ "$(workarea)" = "$*" ]; } # workarea_is X Y W H
# Its height alone: the same whichever edge a taskbar takes it from.
workarea_height() { workarea | cut -d' ' -f4; }
workarea_height_is() { [ "$(workarea_height)" = "$1" ]; } # workarea_height_is HEIGHT

# The rows or columns window ID reserves along each edge of the screen (EWMH
# _NET_WM_STRUT_PARTIAL), as "LEFT RIGHT TOP BOTTOM"; nothing while it reserves none.
strut_of() { # strut_of ID
    xprop -id "$1" _NET_WM_STRUT_PARTIAL 2>/dev/null | sed -n 's/.* = //p' | tr -d , |
        awk '{ print $1, $2, $3, $4 }'
}

# --- the screen's pixels ----------------------------------------------------------------------
# The colours that a box of the screen shows, one a line, as "#RRGGBB".
colours() { # colours X Y W H
    import -window root "$here/screen.png" 2>/dev/null &&
        convert "$here/screen.png" -crop "$3x$4+$1+$2" +repage -depth 8 -unique-colors txt:- |
        sed -n 's/.* \(#[0-9A-Fa-f]\{6\}\).*/\1/p' | sort -u
}

# --- clicks ---------------------------------------------------------------------------------
# A person's clicks come further apart than the double-click time: Qt takes a second press
# within it (400 ms unless the desktop sets another) as a double-click, which the menu button,
# for one, does not answer. Every click of the scripts goes through `spaced`, which waits
# until that time has passed since the script's last click. The time of the last click is
# kept in a file, so that clicks made in a subshell or a `bash -c` count too.
double_click_time_ms=${QUARVEL_DOUBLE_CLICK_MS:-400}
spaced() { # spaced COMMAND...: runs COMMAND, which clicks, once the double-click time is over
    local last now rest status
    last=$(cat "$here/last-click" 2>/dev/null || echo 0)
    now=$(date +%s%3N)
    rest=$((last + double_click_time_ms + 100 - now))
    [ "$rest" -gt 0 ] && sleep "$((rest / 1000)).$(printf '%03d' $((rest % 1000)))"
    "$@"
    status=$?
    date +%s%3N >"$here/last-click"
    return "$status"
}
click() { spaced xdotool mousemove "$1" "$2" click "${3:-1}"; } # click X Y [BUTTON]
double_click() { spaced xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1; } # double_click X Y
# Drags with BUTTON (the left one unless said) from X,Y to X2,Y2 in STEPS steps (8 unless
# said), as a hand moves.
drag() { # drag X Y X2 Y2 [STEPS [BUTTON]]
    local steps=${5:-8} button=${6:-1} step
    spaced xdotool mousemove "$1" "$2" mousedown "$button"
    for step in $(seq "$steps"); do
        xdotool mousemove $(($1 + ($3 - $1) * step / steps)) $(($2 + ($4 - $2) * step / steps))
        sleep 0.05
    done
    xdotool mouseup "$button"
}

# --- the menu -----------------------------------------------------------------------------
# The menu's items in order, as it reads in English, a comma between two and none for the
# line between the groups. The first reads "Minimum View" in the full view.
menu_captions="Full View,Check for new info,,Settings,Show log,Exit"
# The open popup menu: an override-redirect window of the program, straight under the root,
# that is mapped; its box as "WxH+X+Y", empty while it is closed. A window of the program that
# is not mapped (a menu still being made, at 0,0 until it is placed) is no open menu, nor is
# the strip itself where a window manager leaves it unframed under the root (mutter).
menu_geometry() {
    local id
    for id in $(xwininfo -root -children | awk '/\("quarvel-e2e" "Quarvel"\)/ { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
            /Width:/{w=$2} /Height:/{h=$2} /Map State: IsViewable/{shown=1}
            /Override Redirect State: yes/{menu=1}
            END { if (shown && menu) printf "%sx%s+%s+%s\n", w, h, x, y }'
    done | head -n 1
}
menu_open() { [ -n "$(menu_geometry)" ]; }
menu_closed() { [ -z "$(menu_geometry)" ]; }
open_menu() { # open_menu [X Y]: click the menu button there (by default, where it is now)
    local x=${1:-} y=${2:-} at
    if [ -z "$x" ]; then
        # Just after a workspace switch the window manager may have announced the new
        # workspace before it has mapped the strip there.
        wait_for strip_shown || return 1
        at=$(geometry)
        x=$(($(cut -d' ' -f1 <<<"$at") + 10))
        y=$(($(cut -d' ' -f2 <<<"$at") + 10))
    fi
    click "$x" "$y"
    wait_for menu_open
}
# The keys go to the menu only: with no menu open they would reach whatever has the keyboard.
choose() { # choose KEY...: pick from the open menu with the keyboard
    menu_open || bail "no menu is open to choose $* from"
    xdotool key "$@" Return
    wait_for menu_closed
}
# Picks ITEM, one of $menu_captions, from a menu opened with a click, where no item is taken
# yet: Down to each item up to it, and Up, round from the top, to the last one.
choose_item() { # choose_item ITEM
    local items item keys=()
    IFS=, read -r -a items <<<"$menu_captions"
    [ "$1" = "Minimum View" ] && set -- "${items[0]}"
    [ "$1" = "${items[-1]}" ] && { choose Up; return; }
    for item in "${items[@]}"; do
        [ -n "$item" ] && keys+=(Down)
        [ "$item" = "$1" ] && { choose "${keys[@]}"; return; }
    done
    bail "the menu has no item \"$1\""
}

# The text of the Log window (titled TITLE, "Log" unless said), copied the way a person would.
log_text() { # log_text [TITLE]
    local id text
    id=$(window_id "${1:-Log}")
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
    # A marker in the clipboard first, so that the copy is known to have come once it is gone.
    printf '(nothing copied)' | xclip -i -selection clipboard 2>/dev/null
    xdotool key --window "$id" ctrl+a ctrl+c
    for _ in $(seq 50); do
        text=$(xclip -o -selection clipboard 2>/dev/null)
        [ -n "$text" ] && [ "$text" != "(nothing copied)" ] && break
        sleep 0.1
    done
    printf '%s\n' "$text"
}

# A default browser for http and https that only records, one per line in $here/opened,
# what it was asked to open. Call it after use_home.
install_recording_browser() {
    mkdir -p "$XDG_DATA_HOME/applications"
    cat >"$here/browser" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >>"$here/opened"
SCRIPT
    chmod +x "$here/browser"
    cat >"$XDG_DATA_HOME/applications/recorder.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Recorder
Exec=$here/browser %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
ENTRY
    printf '[Default Applications]\nx-scheme-handler/http=recorder.desktop\nx-scheme-handler/https=recorder.desktop\n' \
        >"$XDG_CONFIG_HOME/mimeapps.list"
}

# --- the keyboard -----------------------------------------------------------------------------
# The active window (EWMH _NET_ACTIVE_WINDOW) as xprop writes it; whether it is window ID;
# whether window ID has the keyboard.
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *\(0x[0-9a-f]*\).*/\1/p'; }
is_active() { [ "$(active_window)" = "$(hex "$1")" ]; } # is_active ID
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; } # has_focus ID
# Whether window ID takes keyboard input when given it (ICCCM WM_HINTS): "True" or "False".
# The strip says it does once the window manager has shown it: from then on the window
# switcher lists it.
input_hint() { xprop -id "$1" WM_HINTS | sed -n 's/.*input focus: *//p'; } # input_hint ID
takes_input() { [ "$(input_hint "$1")" = True ]; } # takes_input ID

# Another program's window, the window the user is in (titled quarvel-other).
open_user_window() {
    xmessage -title quarvel-other -geometry +100+100 "the window the user is in" >/dev/null 2>&1 &
    pids+=($!)
}
# The window the user is in, given the keyboard. Sets `other`.
start_other_window() {
    open_user_window
    wait_for window_shown quarvel-other || bail "the other window did not appear"
    other=$(window_id quarvel-other)
    xdotool windowactivate "$other" 2>/dev/null
    wait_for has_focus "$other" || bail "the other window did not take the keyboard"
}

# Starts the ticker as start_ticker does, and notes from then on every window that becomes the
# active one ($here/active-seen, see active_windows_seen) and every _NET_WM_STATE that the
# program's windows named Quarvel take, from the moment each exists, before the window manager
# has seen it ($here/states-seen).
start_ticker_watched() {
    : >"$here/states-seen"
    xprop -spy -root _NET_ACTIVE_WINDOW >"$here/active-seen" 2>/dev/null &
    pids+=($!)
    start_ticker_process
    local seen="" window
    for _ in $(seq 500); do
        for window in $(xdotool search --name '^Quarvel$' 2>/dev/null); do
            case " $seen " in
            *" $window "*) ;;
            *)
                seen="$seen $window"
                xprop -spy -id "$window" _NET_WM_STATE >>"$here/states-seen" 2>/dev/null &
                pids+=($!)
                ;;
            esac
        done
        strip_shown && break
        sleep 0.02
    done
    strip_shown || bail "the strip did not appear"
    id=$(strip_id)
}
# The windows that have been the active one since start_ticker_watched, each once, in order
# of their ids.
active_windows_seen() { sed -n 's/.*# *\(0x[0-9a-f]*\).*/\1/p' "$here/active-seen" | sort -u | paste -sd ' '; }

# The window switcher's key (Alt+Tab) until the strip has the keyboard, at most three times:
# a desktop may still be setting up its shortcuts when the first comes.
alt_tab_to_strip() {
    for _ in 1 2 3; do
        xdotool key alt+Tab
        wait_up_to 3 has_focus "$id" && return 0
    done
    return 1
}

# The checks of the keyboard at start, with the ticker started by start_ticker_watched while
# `other` had the keyboard, under the window manager NAME: it neither takes the keyboard nor is
# made the active window nor asks for attention, it takes the keyboard when the window switcher
# gives it, and Escape gives it back.
check_keyboard_at_start() { # check_keyboard_at_start NAME
    wait_for takes_input "$id"
    # Nothing may happen from here on: IceWM and Fluxbox moved the keyboard about 250 ms after
    # the strip was mapped, KWin's attention mark came and went within 0.2 s. The window
    # manager has handled the strip taking input, the ticker what came of it, and the window
    # manager what the ticker asked then.
    caught_up
    check "under $1 the strip leaves the keyboard where it was" "$other" "$(xdotool getwindowfocus)"
    check "under $1 the active window stays the one the user is in" "$(hex "$other")" \
        "$(active_windows_seen)"
    check "under $1 the strip never asks for attention" "0" \
        "$(grep -c _NET_WM_STATE_DEMANDS_ATTENTION "$here/states-seen")"
    check "under $1 the strip takes keyboard input when given it (ICCCM WM_HINTS)" "True" \
        "$(input_hint "$id")"
    alt_tab_to_strip
    check "under $1 the window switcher (Alt+Tab) gives the strip the keyboard" "$id" \
        "$(xdotool getwindowfocus)"
    xdotool key Escape
    wait_for has_focus "$other"
    check "under $1 Escape gives the keyboard back to the window the user was in" "$other" \
        "$(xdotool getwindowfocus)"
}

# --- the accessibility bus --------------------------------------------------------------------
# The strip as a screen reader reads it (a11y.py, under Debian's own Python, which has pyatspi).
a11y_py="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/a11y.py"
atspi() { /usr/bin/python3 "$a11y_py" "$@"; }
tree_has() { atspi tree | grep -q -F -- "$1"; } # tree_has TEXT: whether a child's line holds it
# About a second after start the served file is fetched and shown: its headline is read.
wait_for_headline_read() {
    wait_for tree_has "|Weekly Prices|" ||
        bail "the strip's headline was not read: $(atspi tree 2>&1 | head -n 3)"
}

# --- tiling window managers -------------------------------------------------------------------
# i3 and sway describe their windows in one tree (the get_tree answer of their command
# channels); these read it on standard input.
# The strip's window there: "floating" or "tiled", the size of its inside, its place and
# whether it is sticky; "not shown" while there is none.
strip_in_tree() {
    python3 -c '
import json, sys
def walk(node, floating):
    if (node.get("window_properties") or {}).get("class") == "Quarvel" and node.get("name") == "Quarvel":
        inside, rect = node["window_rect"], node["rect"]
        print("floating" if floating else "tiled", inside["width"], inside["height"],
              "at", rect["x"] + inside["x"], rect["y"] + inside["y"],
              "sticky" if node.get("sticky") else "not sticky")
        sys.exit(0)
    for child in node.get("nodes", []):
        walk(child, floating or node.get("type") == "floating_con")
    for child in node.get("floating_nodes", []):
        walk(child, True)
walk(json.load(sys.stdin), False)
print("not shown")'
}
# The window that has the keyboard there, as "NAME WINDOW"; "nothing" while none has.
focused_in_tree() {
    python3 -c '
import json, sys
def walk(node):
    if node.get("focused"):
        print(node.get("name"), node.get("window"))
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))
print("nothing")'
}

# --- waits ---------------------------------------------------------------------------------
# A check that something did not happen (the strip stayed, the keyboard stayed) first waits
# for a state that shows that the programs involved have handled everything that came before
# it: a sleep shows nothing on a loaded machine, where it may end before they got to it.
# answered.py makes the round trips.
answered_py="$(dirname "${BASH_SOURCE[0]}")/answered.py"

# The ticker has handled every X event sent to it so far, and what that gave its timers to do
# has been done. It answers a ping only once it has handled every event that came before.
# Its timers run by the machine's clock however loaded the machine is, and Qt fires the timers
# that have come due before it handles the X events that came after them: a ping sent once a
# timer is due is answered after the timer has fired. The longest of them is 250 ms (the
# strip's look at its place once a change of the screens, the work areas or its place has
# settled), and one may start another (the work areas' look, 50 ms, starts that one). So two
# more pings follow, each 400 ms after the last answer: past 250 ms and the 5 % by which Qt
# may fire such a timer late. The pings go to the strip, $id.
ticker_caught_up() { python3 "$answered_py" client "$id" 400 400 >/dev/null; }
# The window manager has handled everything sent to it so far.
wm_caught_up() { python3 "$answered_py" wm >/dev/null; }
# The window manager, the ticker and the window manager again, for a change that either may
# hear of first: what the window manager made of the change has reached the ticker, what the
# ticker made of that has reached the window manager, and the window manager has done it.
# One that has not answered within 30 s is named, and the checks go on.
caught_up() {
    wm_caught_up || { echo "# the window manager did not answer"; return 1; }
    ticker_caught_up || { echo "# the ticker did not answer a ping"; return 1; }
    wm_caught_up || { echo "# the window manager did not answer"; return 1; }
}

# What a `bash -c` of a script (a command that a11y.py runs, say) may call: the waits, the
# strip, the clicks and the menu.
export here double_click_time_ms menu_captions
export -f wait_up_to wait_for bail window_id window_box strip_id strip_shown geometry spaced click \
    double_click menu_geometry menu_open menu_closed open_menu choose choose_item
