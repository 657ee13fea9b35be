#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The ticker in the user's language: the real program on Xvfb with openbox, started with
# LANGUAGE=de and LANG=de_DE.UTF-8 (a locale made with localedef in the script's own folder),
# read over the accessibility bus as a screen reader reads it and grabbed from the screen as a
# person sees it: the menu button, the menu, the Settings and Log windows and the Log's lines
# in German, the view switched there and back from the menu; then, started again in C.UTF-8
# with LANGUAGE=de, in English as written.
#   language.sh QUARVEL PORT INFO-FILE AT-SPI-BUS-LAUNCHER MENU-PICTURE
set -u
quarvel=$1
port=$2
info=$3
launcher=$4
menu_picture=$5
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"

# The screen's pixels of the open menu against those of a plain menu of CAPTION... at the same
# place: "same", or how many pixels differ.
menu_as_drawn() { # menu_as_drawn CAPTION...
    local box at
    box=$(menu_geometry)
    [ -n "$box" ] || { echo "no menu open"; return; }
    import -window root -crop "$box" +repage "$here/menu.png" 2>/dev/null
    xdotool key Escape
    wait_for menu_closed
    at=${box#*+}
    "$menu_picture" "${at%+*}" "${at#*+}" "$here/plain.png" "$@" >>"$here/menu-picture.log" 2>&1 ||
        { echo "no plain menu: $(tail -n 1 "$here/menu-picture.log")"; return; }
    local differ
    differ=$(compare -metric AE "$here/menu.png" "$here/plain.png" null: 2>&1)
    [ "$differ" = 0 ] && echo same || echo "$differ pixels differ ($box)"
}

# --- a German locale of the script's own -------------------------------------------------------
mkdir -p "$here/locales"
localedef -i de_DE -f UTF-8 "$here/locales/de_DE.UTF-8" >"$here/localedef.log" 2>&1 ||
    bail "localedef cannot make de_DE.UTF-8 (the locales package): $(tail -n 1 "$here/localedef.log")"

# --- a desktop of our own, with its accessibility bus ----------------------------------------
use_home home
start_a11y_desktop "$launcher"

# --- in German ---------------------------------------------------------------------------------
LOCPATH="$here/locales" LANGUAGE=de LANG=de_DE.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_ticker
check "the strip stands docked" "808 728 216 40" "$(settle "808 728 216 40")"
wait_for_headline_read
# The button's role is named "push button" by at-spi2-core 2.46, "button" by 2.56.
check "the menu button is named in German" "Menü|showing" \
    "$(atspi tree | grep -F '|Menü|' | cut -d'|' -f2-3)"

# Up from the screen's edge, so that the menu has room below the button.
drag 988 738 988 338 4
check "the strip was dragged up" "808 328 216 40" "$(settle "808 328 216 40")"
xdotool mousemove 200 600 # the pointer far from the strip
check "the menu reads in German, as a screen reader hears it" \
    "menu item|Vollansicht|popup menu|Vollansicht,Nach neuen Infos suchen,,Einstellungen,Protokoll anzeigen,Beenden" \
    "$(atspi focus --press Menü | head -n 1)"
wait_for menu_open
xdotool key Return
wait_for menu_closed
check "Vollansicht opens the full view, standing on the dock line" "808 182 216 586" \
    "$(settle "808 182 216 586")"

# Opened with a click, as a person opens it; the pointer then leaves it for the picture.
open_menu 818 192 || bail "the menu did not open"
xdotool mousemove 200 600
check "the menu shows its German captions whole, as a plain menu of them shows" "same" \
    "$(menu_as_drawn Minimalansicht "Nach neuen Infos suchen" - Einstellungen "Protokoll anzeigen" Beenden)"

# The German menu has its items where the English one has them (menu_captions).
open_menu 818 192 || bail "the menu did not open"
choose_item Settings
wait_for window_shown Einstellungen
check "Einstellungen shows the Settings window, titled in German" "yes" \
    "$(window_shown Einstellungen && echo yes || echo no)"
xdotool windowactivate --sync "$(window_id Einstellungen)" 2>/dev/null
xdotool key Escape
wait_for window_hidden Einstellungen

open_menu 818 192 || bail "the menu did not open"
choose_item "Show log"
wait_for window_shown Protokoll
check "Protokoll anzeigen shows the Log window, titled in German" "yes" \
    "$(window_shown Protokoll && echo yes || echo no)"
text=$(log_text Protokoll)
check "the Log's lines are in German, after the time and ' : '" "yes" \
    "$(grep -q -E '^[0-9:]+ : Suche nach neuen Infos$' <<<"$text" &&
        grep -q -E '^[0-9:]+ : Anzeige neuer Infos$' <<<"$text" && echo yes || echo "no: $text")"

open_menu 818 192 || bail "the menu did not open"
choose_item "Minimum View"
check "Minimalansicht returns to the title strip, docked" "808 727 216 41" "$(settle "808 727 216 41")"
stop_ticker

# --- in C.UTF-8, LANGUAGE=de notwithstanding ---------------------------------------------------
LANGUAGE=de LANG=C.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_ticker
wait_for tree_has "|Menu|" || bail "the strip was not read: $(atspi tree 2>&1 | head -n 3)"
check "in C.UTF-8 the menu button is named as written" "Menu|showing" \
    "$(atspi tree | grep -F '|Menu|' | cut -d'|' -f2-3)"
check "in C.UTF-8 the menu reads as written" "menu item|Full View|popup menu|$menu_captions" \
    "$(atspi focus --press Menu | head -n 1)"
wait_for menu_open
xdotool key Escape
wait_for menu_closed
stop_ticker

finish
