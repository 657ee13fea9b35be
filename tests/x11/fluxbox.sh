#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The ticker under Fluxbox on Xvfb. Fluxbox gives every new window that takes input the
# keyboard, whatever user time it asks for: the strip, mapped taking none, leaves the keyboard
# and the active window where they were and is still reached with Alt+Tab.
#   fluxbox.sh QUARVEL INSTALL-DEPS
set -u
quarvel=$1
install_deps=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"

require_packages Fluxbox fluxbox

use_home fluxbox
# No background from the style: the tool that sets it says in a window of its own that it
# found no program to set it with, and that window would take the keyboard.
mkdir -p "$HOME/.fluxbox"
echo 'background: none' >"$HOME/.fluxbox/overlay"
start_display 1024x768
start_window_manager Fluxbox fluxbox
start_other_window
start_ticker_watched
check_keyboard_at_start Fluxbox
check_ticker_running

finish
