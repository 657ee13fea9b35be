# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What the scripts that look at the ticker's windows as the window manager sees them share:
# the Log window's outer box, the Settings window's owner and workspace, and the size hints
# a window gives. Source it after lib.sh.

log_id() { program_window_id Log; }
log_shown() { [ -n "$(log_id)" ]; }
# The frame the window manager announces around window ID in _NET_FRAME_EXTENTS, as "LEFT
# RIGHT TOP BOTTOM"; nothing while it has not framed it yet.
frame_extents() { # frame_extents ID
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p' | tr -d ,
}
# The Log window's outer box (window ID's, for outer_of), frame included, as "X Y W H": the
# inner box from xwininfo widened by the frame. "unframed" while the window manager has not
# framed it yet.
log_outer() { outer_of "$(log_id)"; }
outer_of() { # outer_of ID
    local left right top bottom x y w h
    read -r left right top bottom <<<"$(frame_extents "$1")"
    [ -n "$bottom" ] || { echo unframed; return; }
    read -r x y w h <<<"$(window_box "$1")"
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}
log_frame_width() { # the frame's four sides summed, so that a test can tell a frame was there
    frame_extents "$(log_id)" | awk '{ print $1 + $2 + $3 + $4 }'
}
# Waits until the Log window's outer box is "$1", then prints it (or the last one seen).
settle_log() { settle_on log_outer "$1"; }

# Whether window ID with its frame lies wholly on the screen (the root window).
framed_on_screen() { # framed_on_screen ID
    local outer
    outer=$(outer_of "$1")
    [ "$outer" != unframed ] || return 1
    xwininfo -root | awk -v o="$outer" 'BEGIN { split(o, b, " ") } /Width:/{w=$2} /Height:/{h=$2}
        END { exit !(b[1] >= 0 && b[2] >= 0 && b[1] + b[3] <= w && b[2] + b[4] <= h) }'
}
# Whether the window manager offers to close window ID (EWMH _NET_WM_ALLOWED_ACTIONS).
offers_close() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -q _NET_WM_ACTION_CLOSE; }
# Clicks the close button on openbox's frame around window ID, as a person does: openbox's
# title layout (NLIMC) ends with it, its middle 12 columns in from the frame's right edge,
# half the title bar down.
click_openbox_close() { # click_openbox_close ID
    local top x y w
    read -r _ _ top _ <<<"$(frame_extents "$1")"
    read -r x y w _ <<<"$(outer_of "$1")"
    click "$((x + w - 12))" "$((y + top / 2))"
}

settings_id() { program_window_id Settings; }
settings_shown() { [ -n "$(settings_id)" ]; }
settings_hidden() { ! settings_shown; }
# The window a window says it belongs to (ICCCM WM_TRANSIENT_FOR), as a decimal id like
# xdotool's, or "nothing".
owner_of() { # owner_of ID
    local owner
    owner=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # *\(0x[0-9a-fA-F]*\).*/\1/p')
    if [ -n "$owner" ]; then printf '%d\n' "$owner"; else echo nothing; fi
}
# "the strip" when the owner is the strip ($1), "nothing" when there is none, else what it
# is: its id, name and whether it is shown.
owner_named() { # owner_named WINDOW STRIP
    local owner
    owner=$(owner_of "$1")
    case $owner in
    nothing) echo nothing ;;
    "$2") echo "the strip" ;;
    *) echo "$owner ($(xdotool getwindowname "$owner" 2>/dev/null), $(xwininfo -id "$owner" | awk '/Map State/{print $3}'))" ;;
    esac
}
desktop_of() { xprop -id "$1" -notype _NET_WM_DESKTOP | sed -n 's/.*= *//p'; }
current_desktop() { xprop -root -notype _NET_CURRENT_DESKTOP | sed -n 's/.*= *//p'; }
desktop_shown() { [ "$(current_desktop)" = "$1" ]; }
# The minimum and maximum size a window gives in WM_NORMAL_HINTS, as "MIN-W MIN-H MAX-W MAX-H".
size_limits() { # size_limits ID
    xprop -id "$1" WM_NORMAL_HINTS | awk '/minimum size:/{n=$5 " " $7} /maximum size:/{x=$5 " " $7}
        END { print (n == "" ? "none" : n), (x == "" ? "none" : x) }'
}

# On workspaces 2 and 3 in turn, opens Settings from the strip's menu (strip $id) and checks
# that it belongs to the strip or to nothing and opens on that workspace; WHERE ends the
# second check's description.
settings_on_workspaces() { # settings_on_workspaces WHERE
    local desktop settings owner
    settings_desktop() { desktop_of "$(settings_id)"; }
    for desktop in 1 2; do
        wmctrl -s "$desktop" && wait_for desktop_shown "$desktop"
        open_menu || bail "the menu did not open on workspace $((desktop + 1)) (strip: $(geometry))"
        choose_item Settings
        wait_for settings_shown || bail "the Settings window did not appear"
        settings=$(settings_id)
        owner=$(owner_named "$settings" "$id")
        check "on workspace $((desktop + 1)), the window manager offers to close Settings" yes \
            "$(offers_close "$settings" && echo yes || echo no)"
        check "on workspace $((desktop + 1)), Settings belongs to the strip or to nothing" "yes" \
            "$([ "$owner" = nothing ] || [ "$owner" = "the strip" ] && echo yes || echo "no: $owner")"
        check "on workspace $((desktop + 1)), Settings opens there$1" "$desktop" \
            "$(settle_on settings_desktop "$desktop")"
        wmctrl -i -c "$settings"
        wait_for settings_hidden
    done
}
