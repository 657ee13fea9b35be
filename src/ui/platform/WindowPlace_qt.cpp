// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowPlace.h"

namespace quarvel {

// The platform tells Qt itself; there is nothing to read behind its back.
void keepPlaceTrue(QWindow*) {}

// Qt's pixels are all the program sees; where the platform rounds, it rounds.
void standDocked(QWindow*) {}

} // namespace quarvel
