// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DisplayProbe.h"

namespace quarvel {

X11DisplayProbe::~X11DisplayProbe() = default;

bool X11DisplayProbe::opens(const std::string&) {
    return true;
}

} // namespace quarvel
