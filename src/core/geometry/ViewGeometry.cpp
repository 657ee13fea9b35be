// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ViewGeometry.h"

#include <algorithm>

namespace quarvel::view {

namespace {
// The top that puts a strip of `height` on the dock line, or on the work area's top where it
// is taller than the work area.
int standingTop(int height, const PrimaryScreen& screen) {
    return std::max(screen.dockLine() - height, screen.ceiling());
}
} // namespace

Position docked(int width, int height, const PrimaryScreen& screen) {
    return {screen.right() - width, standingTop(height, screen)};
}

Switch toggled(int top, int height, const PrimaryScreen& screen, int titleHeight, int bodyHeight) {
    const int dockLine = screen.dockLine();
    if (titleHeight < height) {
        const int minimum = titleHeight;
        const int full = titleHeight + bodyHeight - 1;
        const bool stoodOnDockLine = standingTop(full, screen) == top;
        return {minimum, stoodOnDockLine ? dockLine - minimum : top, false};
    }
    const int full = titleHeight + bodyHeight - 1;
    const bool reachesBelow = dockLine < top + full;
    return {full, reachesBelow ? standingTop(full, screen) : top, true};
}

bool isDocked(const QRect& strip, const PrimaryScreen& screen) {
    return strip.x() + strip.width() == screen.right() &&
           strip.y() == standingTop(strip.height(), screen);
}

bool titleWithinReach(const QRect& strip, int titleHeight, const QList<QRect>& workAreas) {
    const int buttonColumns = std::min(strip.width(), kMenuButtonColumns);
    const QRect grip(strip.x() + buttonColumns, strip.y(), strip.width() - buttonColumns,
                     std::min(strip.height(), titleHeight));
    return std::any_of(workAreas.begin(), workAreas.end(), [&](const QRect& area) {
        const QRect piece = grip.intersected(area);
        return piece.width() >= kReachable && piece.height() >= kReachable;
    });
}

} // namespace quarvel::view
