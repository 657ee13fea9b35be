#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The ticker under xfwm4 with xfce4-panel along the bottom, while the screen turns: 1280 x 800,
# 800 x 1280 and back (RandR modes on Xvfb, which turns no output itself). Back at 1280 x 800,
# xfwm4 leaves its work area (_NET_WORKAREA) at the whole screen, and the panel's strut says
# otherwise: the strut holds, and the strip stands on the panel's top edge, the panel whole
# below it. Then the panel moved to the right edge: xfwm4 keeps the strip clear of it, and
# both views switch left of it.
#   xfwm.sh QUARVEL INSTALL-DEPS
set -u
quarvel=$1
install_deps=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"

require_packages Xfce xfwm4 xfce4-panel xfconf

# The panel's settings, as Xfce keeps them: one panel at POSITION (xfce4-panel's own code for
# an edge), horizontal or vertical, 28 px across, with a clock at its start.
panel_settings() { # panel_settings POSITION MODE
    local folder="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
    mkdir -p "$folder"
    cat >"$folder/xfce4-panel.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=$1;x=0;y=0"/>
      <property name="mode" type="uint" value="$2"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="clock"/>
  </property>
</channel>
XML
}

# The frame buffer holds either way round.
start_turning_desktop() { # start_turning_desktop POSITION MODE
    start_display 1280x1280
    add_modes 1280x800 800x1280
    set_mode 1280x800
    panel_settings "$1" "$2"
    # xfwm4 and the panel read their settings through xfconfd, which the bus starts.
    dbus-update-activation-environment DISPLAY HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_RUNTIME_DIR
    start_window_manager xfwm4 xfwm4 --compositor=off
    xfce4-panel >"$here/panel.log" 2>&1 &
    pids+=($!)
}

# The panel's strut as "LEFT RIGHT TOP BOTTOM", once it has one.
panel_id() { xdotool search --class '^xfce4-panel$' 2>/dev/null | while read -r id; do
    [ -n "$(strut_of "$id")" ] && echo "$id" && break
done; }
panel_strut() {
    local id
    id=$(panel_id)
    [ -n "$id" ] && strut_of "$id"
}
# How many columns (right) or rows (bottom) the panel reserves along that edge; nothing while
# it reserves none there.
panel_reserves() { # panel_reserves right|bottom
    local strut
    strut=$(panel_strut)
    case $1 in
    right) awk '{ exit !($2 > 0) }' <<<"$strut" && cut -d' ' -f2 <<<"$strut" ;;
    bottom) awk '{ exit !($4 > 0) }' <<<"$strut" && cut -d' ' -f4 <<<"$strut" ;;
    esac
}
panel_ready() { [ -n "$(panel_reserves "$1")" ]; }

# --- the screen turns, the panel along the bottom ---------------------------------------------
use_home xfwm-turn
start_turning_desktop 10 0 # 10: along the bottom edge; mode 0: lying
wait_for panel_ready bottom || bail "xfce4-panel reserved no rows: $(tail -n 3 "$here/panel.log")"
rows=$(panel_reserves bottom)
start_ticker
check "1280 x 800: the strip stands on the panel's top edge" "1064 $((800 - rows - 40)) 216 40" \
    "$(settle "1064 $((800 - rows - 40)) 216 40")"
set_mode 800x1280
check "turned to 800 x 1280: it follows, on the panel's top edge" \
    "584 $((1280 - rows - 40)) 216 40" "$(settle "584 $((1280 - rows - 40)) 216 40")"
set_mode 1280x800
check "turned back: it stands on the panel's top edge again" "1064 $((800 - rows - 40)) 216 40" \
    "$(settle "1064 $((800 - rows - 40)) 216 40")"
# What xfwm4 says of the work area by now; the strip stands right whatever it says.
echo "# xfwm4's work area, turned back: $(workarea); the panel reserves $rows rows at the bottom"
# A person sees the panel whole under the strip: its rows there show what they show beside
# the strip, left of it, where the panel is bare.
check "turned back: the panel's rows under the strip look as they do beside it" \
    "$(colours 800 $((800 - rows)) 216 "$rows" | paste -sd ' ')" \
    "$(colours 1064 $((800 - rows)) 216 "$rows" | paste -sd ' ')"
double_click $((1064 + 180)) $((800 - rows - 30))
check "turned back: the full view stands on the panel too" "1064 $((800 - rows - 586)) 216 586" \
    "$(settle "1064 $((800 - rows - 586)) 216 586")"
check_ticker_running
stop_ticker

# --- the panel moved to the right edge --------------------------------------------------------
# As Xfce's panel settings move it: to the right edge (1), upright (mode 1).
xfconf-query -c xfce4-panel -p /panels/panel-1/mode -s 1 &&
    xfconf-query -c xfce4-panel -p /panels/panel-1/position -s "p=1;x=0;y=0" ||
    bail "the panel's settings took no change"
wait_for panel_ready right || bail "xfce4-panel reserved no columns: $(tail -n 3 "$here/panel.log")"
columns=$(panel_reserves right)
start_ticker
x=$((1280 - columns - 216))
check "a panel at the right: xfwm4 keeps the strip left of it, on the screen's bottom" \
    "$x 760 216 40" "$(settle "$x 760 216 40")"
double_click $((x + 180)) 770
check "a panel at the right: the full view opens there, on the screen's bottom" "$x 214 216 586" \
    "$(settle "$x 214 216 586")"
double_click $((x + 180)) 224
check "a panel at the right: and back" "$x 759 216 41" "$(settle "$x 759 216 41")"

finish
