#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The strip as a blind reader hears it: the desktop's screen reader, Orca, on Xvfb with
# openbox, over the accessibility bus of a session bus of its own, speaking through
# speech-dispatcher into a silent sound card. The strip is reached with Alt+Tab and read with
# Orca's flat review (the keypad of its desktop layout), in both views; what Orca spoke is
# read from its debug file. Where the keyboard comes to the strip (Alt+Tab, back from the
# menu, back from Settings) Orca names the control that has it, and the window itself is never
# given the focus; a refresh that renames the focused link is spoken, once, and one that
# empties it passes the keyboard on; a refresh that changes the headline is announced where
# the toolkit and Orca can, and one that changes nothing is not.
#   orca.sh QUARVEL PORT INFO-FILE AT-SPI-BUS-LAUNCHER
set -u
quarvel=$1
port=$2
info=$3
launcher=$4
# Orca gives way to an Orca of the same user that runs already, which it looks for among the
# processes it can see. In a PID namespace of its own, with a /proc of its own, the test sees
# only its own processes, so a screen reader the user (or another test) runs does not stop
# it. Where none can be made, the test is skipped with the reason: it cannot know whether it
# would meet another Orca.
own_processes=yes
source "$(dirname "$0")/lib.sh"

use_home home
# Settings that Orca and the desktop keep in GSettings stay in this process.
export GSETTINGS_BACKEND=memory

# --- speech-dispatcher, silent -------------------------------------------------------------------
# Its own configuration, in the place where it and its clients look for the user's: the
# espeak-ng voice, its samples played into ALSA's null device, which takes them and says
# nothing. Started here, so that no one starts another with other settings.
speechd_conf="$XDG_CONFIG_HOME/speech-dispatcher"
mkdir -p "$speechd_conf/modules"
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$speechd_conf/modules/" 2>/dev/null ||
    : >"$speechd_conf/modules/espeak-ng.conf"
cat >"$speechd_conf/speechd.conf" <<CONF
LogLevel 3
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "en"
CONF
# Any other sound of the session goes there too.
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
speechd_socket="$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock"
speech-dispatcher --run-single --timeout 0 --config-dir "$speechd_conf" \
    --socket-path "$speechd_socket" --log-dir "$here/speechd" >"$here/speechd.log" 2>&1 &
pids+=($!)
wait_for test -S "$speechd_socket" || bail "speech-dispatcher did not start: $(tail -n 2 "$here/speechd.log")"
export SPEECHD_ADDRESS="unix_socket:$speechd_socket"

# --- Orca, set up beforehand ---------------------------------------------------------------------
# Its settings as its preferences dialog would have saved them: the desktop keyboard layout
# (flat review on the keypad), speech through speech-dispatcher; no braille display to look
# for, no sounds and no echo of the keys the test presses. A settings file already there is
# also what keeps Orca from treating this as its first start.
orca_dir="$XDG_DATA_HOME/orca"
mkdir -p "$orca_dir"
cat >"$orca_dir/user-settings.conf" <<JSON
{
    "general": {
        "keyboardLayout": 1,
        "orcaModifierKeys": ["Insert", "KP_Insert"],
        "enableSpeech": true,
        "speechServerFactory": "speechdispatcherfactory",
        "enableBraille": false,
        "enableSound": false,
        "enableKeyEcho": false,
        "enableMouseReview": false,
        "startingProfile": ["Default", "default"],
        "activeProfile": ["Default", "default"],
        "profile": ["Default", "default"]
    },
    "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {}, "keybindings": {}}},
    "pronunciations": {},
    "keybindings": {}
}
JSON
# Orca writes its debug file through a buffer; its customizations, run at start, make it
# write each line as it comes.
cat >"$orca_dir/orca-customizations.py" <<'PY'
import orca.debug

if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
PY

heard="$here/orca.debug"
# The words Orca speaks for the roles, as the desktop's AT-SPI library gives them: they change
# between releases (at-spi2-core 2.56 says "button" where 2.46 said "push button").
button_word=$(atspi role-word PUSH_BUTTON)
link_word=$(atspi role-word LINK)
# Everything Orca spoke, one utterance a line, from its debug file (where a voice other than
# the default one may be named after the text, and the voice's settings follow, right after
# it or after a space).
spoken() { sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)'\( voice=[a-z]*\)\? \?[[{].*$/\1/p" "$heard" 2>/dev/null; }
said_count() { spoken | wc -l; }
# Orca has caught up: it has said all it will of what came before. First the ticker has
# handled the keys it was sent: it answers a ping, and three more, each sent once the last
# was answered; by then it has done what it set itself to do next (open the menu, say) and
# handled what the X server said of that (the menu mapped, the keyboard grabbed). Then it
# answers a call over the accessibility bus, and the answer leaves it after the events it
# sent before; the bus hands those to Orca before a key pressed after that answer, Control_R
# (which the strip, its menu and Orca do nothing with, and no test presses otherwise), so
# once Orca has handled that key it has heard them all. It has said what it will of them
# once none waits in its queue and none is being handled (each handling stands between a
# "vvvvv" and a "^^^^^" line of its debug file). Orca 43 names the key "(Control_R)" there,
# Orca 48 "'Control_R'".
markers_handled() {
    awk '/^KEYBOARD_EVENT:/ { release = /RELEASED/; marker = 0 }
        release && /keyval_name=[(\047]Control_R[)\047]/ { marker = 1 }
        marker && /^\^\^\^\^\^ PROCESS ATSPI_KEY_RELEASED_EVENT/ { handled++; marker = 0 }
        END { print handled + 0 }' "$heard"
}
marker_handled() { [ "$(markers_handled)" -gt "$markers_before" ]; }
orca_idle() {
    [ "$(grep -c 'EVENT MANAGER: Queueing ' "$heard")" = "$(grep -c 'EVENT MANAGER: Dequeued ' "$heard")" ] &&
        [ "$(grep -c '^vvvvv ' "$heard")" = "$(grep -c '^\^\^\^\^\^ ' "$heard")" ]
}
orca_caught_up() {
    python3 "$answered_py" client "$strip" 0 0 0 >/dev/null
    atspi window >/dev/null
    markers_before=$(markers_handled)
    xdotool key Control_R
    if ! wait_for marker_handled; then
        echo "# Orca did not handle the marker key (Control_R) within 10 s" >&2
        return 1
    fi
    wait_for orca_idle || { echo "# Orca was still busy 10 s after the marker key" >&2; return 1; }
}
# after COMMAND...: runs COMMAND and prints what Orca says then, one utterance a line, once it
# has caught up (nothing, when there is nothing to say).
after() {
    local before
    before=$(said_count)
    "$@"
    orca_caught_up
    spoken | tail -n +"$((before + 1))"
}
press() { after xdotool key "$@"; }
orca_key() { after xdotool keydown Insert key "$1" keyup Insert; } # with the Orca modifier
# review_lines: the strip's lines as flat review reads them from the top, one a line: the
# top line (Orca+KP_7 goes there), then the next one (KP_9) until there is no other.
review_lines() {
    local line previous="" all
    all=$(orca_key KP_Home | tail -n 1)
    previous=$all
    for _ in $(seq 40); do
        line=$(press KP_Page_Up | tail -n 1)
        [ -z "$line" ] || [ "$line" = "$previous" ] && break
        all+=$'\n'"$line"
        previous=$line
    done
    echo "$all"
}
review_to() { # review_to LINE: moves flat review to the strip's line LINE, from the top
    local line
    line=$(orca_key KP_Home | tail -n 1)
    for _ in $(seq 40); do
        [ "$line" = "$1" ] && return 0
        line=$(press KP_Page_Up | tail -n 1)
        [ -n "$line" ] || return 1
    done
    return 1
}
has_line() { grep -q -x -F -- "$1" <<<"$2" && echo yes || echo "no, lines: $(paste -sd'|' <<<"$2")"; }
# What Orca spoke after the first MARK utterances (a count taken with said_count), on one line;
# said_since MARK TEXT: whether that holds TEXT.
spoken_since() { spoken | tail -n +"$(($1 + 1))" | paste -sd' '; }
said_since() { spoken_since "$1" | grep -q -F -- "$2"; }
# Waits up to ~40 s for Orca to say TEXT after MARK: a refresh comes with the next check.
wait_said() { wait_up_to 40 said_since "$1" "$2"; } # wait_said MARK TEXT
# The window itself given the keyboard, as the events Orca heard tell it: the strip gives it
# to one of its controls, never to the whole window and back.
frame_focused() {
    grep -c -E "EVENT MANAGER: (object:state-changed:focused for \[frame \| Quarvel\] .* \(1, |focus: for \[frame \| Quarvel\])" "$heard"
}
# arrived WHEN MARK: what Orca says once the keyboard comes to the strip after MARK: the
# control that has it, by its name and role, and no focus on the window.
arrived() {
    wait_said "$2" "$button_word"
    check "$1, Orca says where the keyboard is" "yes" \
        "$(said_since "$2" "Menu $button_word" && echo yes || echo "no, it said: $(spoken_since "$2")")"
    echo "# Orca said: $(spoken_since "$2")"
    check "$1, the window is never given the focus" "0" "$(frame_focused)"
}
# locus: the object Orca last moved its locus of focus to (where the keyboard is, for it), by
# its role and name: "menu item | Full View" (Orca 43 writes "[menu item | Full View]" in its
# debug file, Orca 48 "[menu item: 'Full View']").
locus() {
    sed -n -E 's/^.*(FOCUS MANAGER: Changing locus of focus from|ORCA: Changing locusOfFocus from) .* to \[(.*)\] ?\. Notify.*$/\2/p' \
        "$heard" | tail -n 1 | sed -E "s/^([^:|]*[^ :|]) *(: '(.*)'| \| (.*))$/\1 | \3\4/"
}
# said_more_after MARK TEXT: whether Orca, having said TEXT after MARK, has said more after it,
# once it has caught up.
said_more_after() {
    local at
    orca_caught_up
    at=$(spoken | tail -n +"$(($1 + 1))" | grep -n -F -- "$2" | head -n 1 | cut -d: -f1)
    [ -n "$at" ] && [ "$(said_count)" -gt "$(($1 + at))" ]
}
# menu_to ITEM: moves down the open menu until Orca reads ITEM (the menu may open with its
# first item selected, or with none).
menu_to() {
    for _ in $(seq 8); do
        press Down | grep -q -F -- "$1" && return 0
    done
    return 1
}

# --- the desktop, Orca, the strip ------------------------------------------------------------------
start_a11y_desktop "$launcher"
install_recording_browser

# Another program's window, in front and with the keyboard focus, as the ticker finds a desktop
# when it starts at login.
xmessage -geometry 300x80+100+100 "Another program" >/dev/null 2>&1 &
pids+=($!)
other_id() { xdotool search --onlyvisible --class xmessage 2>/dev/null | head -n 1; }
other_shown() { [ -n "$(other_id)" ]; }
wait_for other_shown || bail "xmessage did not show its window"
other=$(other_id)
xdotool windowactivate --sync "$other" 2>/dev/null

orca --debug-file "$heard" >"$here/orca.log" 2>&1 &
pids+=($!)
orca_on() { spoken | grep -q .; }
wait_for orca_on || bail "Orca did not start: $(tail -n 3 "$here/orca.log")"
check "Orca speaks through speech-dispatcher" "yes" \
    "$(grep -q 'SPEECH DISPATCHER: Speaking' "$heard" && echo yes || echo no)"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_ticker
check "the strip stands docked" "808 728 216 40" "$(settle "808 728 216 40")"
strip=$(strip_id)
wait_for_headline_read

# --- reached with the window switcher ---------------------------------------------------------------
check "starting the ticker leaves the focus where it was" "$other" "$(xdotool getwindowfocus 2>/dev/null)"
wait_for takes_input "$strip" || bail "the strip never said it takes keyboard input (WM_HINTS)"
caught_up
mark=$(said_count)
xdotool key alt+Tab
wait_for has_focus "$strip"
check "Alt+Tab gives the strip the keyboard focus" "$strip" "$(xdotool getwindowfocus 2>/dev/null)"
if ! has_focus "$strip"; then
    # So that what Orca reads can still be seen while the switcher does not reach the strip.
    echo "# the focus given by hand instead"
    xdotool windowfocus "$strip"
    wait_for has_focus "$strip"
fi
active() { grep -q "PROCESS OBJECT EVENT window:activate" "$heard"; }
wait_for active
said_window() { said_since "$mark" "Quarvel"; }
wait_for said_window # Orca speaks the window it arrived in
check "Orca names the window it arrived in" "yes" \
    "$(spoken | grep -q -F 'Quarvel' && echo yes || echo no)"
arrived "after Alt+Tab" "$mark"
check "Orca's where am I (KP_Enter) names the menu button" "yes" \
    "$(press KP_Enter | paste -sd' ' | grep -q -F "Menu $button_word" && echo yes || echo no)"

# --- flat review, the minimum view -------------------------------------------------------------------
lines=$(review_lines)
check "flat review starts with the menu button and the headline" "Menu Weekly Prices" "$(head -n 1 <<<"$lines")"
check "the scrolling line comes next, whole" \
    "This week: spruce studs down 4 % -- plywood steady -- Saturday: yard open 8 to 14" \
    "$(sed -n 2p <<<"$lines")"
check "in the minimum view nothing else is read" "2" "$(wc -l <<<"$lines")"
# Orca keeps the lines of a flat review until it is left; the next one reads the window anew.
press KP_Subtract >/dev/null

# --- the full view, from the menu ---------------------------------------------------------------------
# The menu opens on its first item, and Orca says it.
opened=$(said_count)
said=$(press shift+F10)
wait_for menu_open
check "Shift+F10 opens the menu" "yes" "$(menu_open && echo yes || echo no)"
if ! menu_open; then
    echo "# the view switched with a double-click on the title instead"
    double_click 900 738
else
    check "Orca reads the menu's first item as the menu opens" "yes" \
        "$(grep -q -F 'Full View' <<<"$said" && echo yes || echo "no, it said: $(paste -sd'|' <<<"$said")")"
    # And nothing after it: the menu is heard as open, on its first item, and the keyboard is
    # not heard leaving it for the window.
    check "Orca says nothing after the menu's first item" "no" \
        "$(said_more_after "$opened" 'Full View' && echo "yes: $(spoken_since "$opened")" || echo no)"
    mark=$(said_count)
    focus_before=$(locus)
    said=$(press KP_Enter | paste -sd' ')
    if menu_open; then
        check "Orca's where am I with the menu open names its item" "yes" \
            "$(grep -q -F 'Full View' <<<"$said" && ! grep -q -F 'frame' <<<"$said" && echo yes ||
                echo "no, it said: $said")"
        mark=$(said_count)
        xdotool key Return
        wait_for menu_closed
    else
        # Orca 48 hears the keyboard beside the menu's grab instead of before it: the menu
        # takes KP_Enter as Enter on its item, and where am I runs once the menu has closed.
        # What it would name is what Orca held as having the keyboard when the key came.
        echo "# the menu took KP_Enter for its item; Orca then said: $said"
        check "with the menu open, Orca has the keyboard on its item" "menu item | Full View" \
            "$focus_before"
    fi
    arrived "back from the menu's Full View" "$mark"
fi
check "the full view opens" "808 182 216 586" "$(settle "808 182 216 586")"
check "the strip keeps the focus" "$strip" "$(xdotool getwindowfocus 2>/dev/null)"
orca_caught_up # it has heard the full view's controls come into view
lines=$(review_lines)
check "the full view is read from the top" "Menu Weekly Prices" "$(head -n 1 <<<"$lines")"
check "a heading of the body is read" "yes" "$(has_line "Lumber Yard" "$lines")"
check "a content line is read with its price" "yes" "$(has_line "2x4x8 SPF stud 4.29" "$lines")"
check "a link is read" "yes" "$(has_line "Full price list" "$lines")"
check "the last line is the last link" "Contact us" "$(tail -n 1 <<<"$lines")"

# --- back from the Settings and Log windows ----------------------------------------------------------
press KP_Subtract >/dev/null # out of flat review
# back_from ITEM TITLE ROLE: opens the window TITLE with the menu's ITEM, which Orca names as
# it opens, by its title and its role (an Atspi.Role name), and closes it with its window
# manager's close request, which hands the keyboard back to the strip.
back_from() {
    local window opened mark
    xdotool key shift+F10
    wait_for menu_open
    if ! menu_to "$1"; then
        check "the menu reads $1" "yes" "no"
        xdotool key Escape
        wait_for menu_closed
        return
    fi
    opened=$(said_count)
    xdotool key Return
    wait_for window_shown "$2"
    window=$(window_id "$2")
    wait_for has_focus "$window"
    local role_word
    role_word=$(atspi role-word "$3")
    wait_said "$opened" "$2 $role_word"
    check "Orca names $2 as it opens, a $role_word" "yes" \
        "$(said_since "$opened" "$2 $role_word" && echo yes || echo "no, it said: $(spoken_since "$opened")")"
    mark=$(said_count)
    wmctrl -c "$2"
    wait_for has_focus "$strip"
    check "closing $2 gives the strip the keyboard again" "$strip" "$(xdotool getwindowfocus 2>/dev/null)"
    arrived "back from $2" "$mark"
}
back_from "Settings" "Settings" DIALOG
back_from "Show log" "Log" FRAME

# --- the focused link renamed, then emptied, by a refresh ----------------------------------------------
# The keyboard on "Order online", the third link; the served file changes, and the next check
# (every 30 seconds) shows it.
for _ in 1 2 3; do
    said=$(press Tab | paste -sd' ')
done
check "Tab comes to the link Order online" "yes" \
    "$(grep -q -F 'Order online' <<<"$said" && echo yes || echo "no, Orca said: $said")"
mark=$(said_count)
sed -i 's/^Content16=Order online\(\r\?\)$/Content16=Order online now\1/' "$here/served/info.txt"
wait_said "$mark" "Order online now"
check "a refresh that renames the focused link, Orca says the new name" "Order online now" \
    "$(spoken | tail -n +"$((mark + 1))" | grep -o -F 'Order online now' | head -n 1)"
renamed=$mark
mark=$(said_count)
sed -i 's/^Content16=[^\r]*/Content16=/' "$here/served/info.txt"
wait_said "$mark" "Currency calculator"
check "a refresh that empties the focused link, the keyboard goes on to the next link" "yes" \
    "$(said_since "$mark" "Currency calculator $link_word" && echo yes || echo "no, Orca said: $(spoken_since "$mark")")"
# Everything Orca said of the rename came before the next refresh's words.
check "Orca says the new name once" "1" \
    "$(spoken | sed -n "$((renamed + 1)),${mark}p" | grep -c -F 'Order online now')"
said=$(press Tab | paste -sd' ')
check "and Tab goes on from there" "yes" \
    "$(grep -q -F 'Store hours' <<<"$said" && echo yes || echo "no, Orca said: $said")"
check "the window is never given the focus" "0" "$(frame_focused)"

# --- the headline changed by a refresh, and a refresh that changes nothing -----------------------------
# Orca speaks a new name only where the keyboard is, and the title strip's lines never have it:
# a refresh that changes what they read is announced, once, in the words they read now, where
# the ticker's toolkit can ask for that and Orca listens for it; nothing is announced after a
# refresh that changes nothing. Where either cannot, nothing is announced at all.
read -r announcing <<<"$(atspi announces)"
echo "# announcements: $announcing"
headline_is() { tree_has "|$1|showing|"; }
# Up to ~40 s, longer than one check's period.
wait_long() { wait_up_to 40 "$@"; }
more_checks_than() { [ "$(checks_served)" -gt "$1" ]; }
line="This week: spruce studs down 4 % -- plywood steady -- Saturday: yard open 8 to 14"
mark=$(said_count)
heard_mark=$(wc -l <"$heard")
sed -i 's/^Content1=Weekly Prices/Content1=Prices This Week/' "$here/served/info.txt"
wait_long headline_is "Prices This Week" || echo "# the new headline did not come"
# The next check finds the same file, and the one after it the headline back.
wait_long more_checks_than "$(checks_served)" || echo "# no further check came"
sed -i 's/^Content1=Prices This Week/Content1=Weekly Prices/' "$here/served/info.txt"
wait_long headline_is "Weekly Prices" || echo "# the headline did not come back"
if [ "${announcing%%|*}" = yes ]; then
    wait_said "$mark" "Weekly Prices. $line"
    check "each refresh that changes the headline is announced once, politely, as the strip reads; the one between says nothing" \
        "Prices This Week. $line|Weekly Prices. $line" "$(spoken | tail -n +"$((mark + 1))" | paste -sd'|')"
    # AT-SPI's politeness is the event's first number: 1 polite, 2 assertive.
    check "Orca heard the two announcements as polite ones" "2" \
        "$(tail -n +"$((heard_mark + 1))" "$heard" |
            grep -c -E "EVENT MANAGER: object:announcement for .* \(1, 0, (Prices This Week|Weekly Prices)\. .*\)$")"
else
    check "no refresh is announced" "" "$(spoken_since "$mark")"
fi

# --- a link followed, and the focus given back ---------------------------------------------------------
# Orca's own click on the item under review (KP_/) follows the link.
review_to "Full price list" || echo "# flat review did not reach the link"
press KP_Divide >/dev/null
wait_for test -s "$here/opened"
check "Orca's click on the link under review opens it" "https://www.quarvel.example/prices" \
    "$(head -n 1 "$here/opened" 2>/dev/null)"
press KP_Subtract >/dev/null # out of flat review
xdotool key Escape
wait_for has_focus "$other"
check "Escape gives the focus back to the window that had it" "$other" "$(xdotool getwindowfocus 2>/dev/null)"

if [ "$failed" -ne 0 ]; then
    # Kept in the folder the test was started in (the build's): this run's /tmp is its own
    # and goes with it.
    kept="$PWD/quarvel-orca.debug"
    cp "$heard" "$kept" &&
        echo "# Orca's debug file, with every event it heard and all it spoke, is kept in $kept"
fi
finish
