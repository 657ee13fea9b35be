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

# Waits up to ~10 s for COMMAND to succeed.
wait_for() {
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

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

same_file() { cmp -s "$1" "$2"; }
strip_id() { xdotool search --onlyvisible --name '^Quarvel$' 2>/dev/null | head -n 1; }
strip_shown() { [ -n "$(strip_id)" ]; }

# Starts $quarvel; sets `ticker` (its process) and `id` (the strip's window). Settings of its
# own go before the call, as for a command: QT_SCALE_FACTOR=2 start_ticker.
start_ticker() {
    "$quarvel" >>"$here/quarvel.log" 2>&1 &
    ticker=$!
    pids+=($ticker)
    wait_for strip_shown || bail "the strip did not appear"
    id=$(strip_id)
}

# Whether process PID, a child of this script, has ended (bash reaps its children as they end).
ended() { ! kill -0 "$1" 2>/dev/null; }

# Waits up to ~60 s for process PID to end: longer than a running check may take to end.
wait_until_ended() { # wait_until_ended PID
    for _ in $(seq 600); do
        ended "$1" && return 0
        sleep 0.1
    done
    return 1
}

stop_ticker() {
    kill "$ticker"
    wait_until_ended "$ticker" || bail "the ticker did not end within a minute of SIGTERM"
    wait "$ticker" 2>/dev/null
}

# The strip's place and size, or "not shown"; xwininfo without a window id would wait for a
# click instead.
geometry() {
    local id
    id=$(strip_id)
    if [ -z "$id" ]; then
        echo "not shown"
        return
    fi
    xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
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
click() { spaced xdotool mousemove "$1" "$2" click 1; } # click X Y
double_click() { spaced xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1; } # double_click X Y
export here double_click_time_ms
export -f spaced click double_click

# --- the menu -----------------------------------------------------------------------------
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
window_shown() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; }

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
# The strip says it takes keyboard input (ICCCM WM_HINTS), which it does once the window
# manager has shown it: from then on the window switcher lists it.
strip_takes_input() { xprop -id "$id" WM_HINTS | grep -q 'input focus: True'; }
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
