#include "ViewGeometry.h"

#include <algorithm>

namespace quarvel::view {

Position docked(int width, int height, const PrimaryScreen& screen) {
    return {screen.right() - width, screen.dockLine() - height};
}

Switch toggled(int top, int height, const PrimaryScreen& screen, int titleHeight, int bodyHeight) {
    const int dockLine = screen.dockLine();
    if (titleHeight < height) {
        const int minimum = titleHeight;
        const bool stoodOnDockLine = dockLine - minimum - bodyHeight + 1 == top;
        return {minimum, stoodOnDockLine ? dockLine - minimum : top, false};
    }
    const int full = titleHeight + bodyHeight - 1;
    const bool reachesBelow = dockLine < top + full;
    return {full, reachesBelow ? dockLine - full : top, true};
}

bool isDocked(const QRect& strip, const PrimaryScreen& screen) {
    return strip.x() + strip.width() == screen.right() &&
           strip.y() + strip.height() == screen.dockLine();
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
