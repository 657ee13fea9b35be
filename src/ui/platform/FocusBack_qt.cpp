// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowState.h"

namespace quarvel {

// Qt offers no way for a window to hand the keyboard to another program's window: the
// strip keeps it until the user moves it with the desktop's own keys.
void giveFocusBack(QWindow*) {}

} // namespace quarvel
