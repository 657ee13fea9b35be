// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowFrame.h"

#include <QWindow>

namespace quarvel {

// Without X11 the platform's own measure of the frame is all there is; what it says
// before it has a frame is for the caller to weigh.
std::optional<QMargins> finishedFrame(QWindow* window) {
    if (!window || !window->handle())
        return std::nullopt;
    return window->frameMargins();
}

} // namespace quarvel
