// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowState.h"

namespace quarvel {

// Qt has no setting of its own for a window on all workspaces; where there is no X11 the
// window stays where the platform puts it.
void keepOnAllDesktops(QWindow*) {}

// No window manager to wait for that the program could ask: the window takes what it is
// given from the start.
// NOLINTNEXTLINE(performance-unnecessary-value-param): the X11 half keeps the callback
void refuseKeyboardUntilShown(QWindow* window, QObject* context, std::function<void()> shown) {
    if (window && context)
        shown();
}

// What the platform tells Qt about each screen is all there is.
WorkAreas workAreas() {
    return screenWorkAreas();
}

// Qt's pixels are all the program sees.
std::optional<WorkAreas> workAreasInDisplayPixels() {
    return std::nullopt;
}

// Changes reach Qt's screens, which the caller follows already.
// NOLINTNEXTLINE(performance-unnecessary-value-param): the X11 half keeps the callback
void watchWorkAreas(QObject*, std::function<void()>) {}

} // namespace quarvel
