#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs an in-process test program on a real X server of its own (Xvfb, with no window
# manager: the program plays one where it needs one), on Qt's X11 platform, in the scripts'
# own network, session bus and home; the program's exit status is the script's.
#   on-display.sh PROGRAM [ARGUMENT...]
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/displays.sh"

use_home program
start_display 1024x768
QT_QPA_PLATFORM=xcb "$@"
