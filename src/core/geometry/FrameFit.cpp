#include "FrameFit.h"

#include <algorithm>

namespace quarvel::frame {

std::optional<QRect> insideOf(const QRect& outer, const QMargins& frame) {
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return std::nullopt;
    // Summed in 64 bits: a reported side may be near the largest int.
    const qint64 across = qint64(frame.left()) + frame.right();
    const qint64 down = qint64(frame.top()) + frame.bottom();
    if (across * 2 > outer.width() || down * 2 > outer.height())
        return std::nullopt;
    return outer.marginsRemoved(frame);
}

QPoint placeWithin(QPoint wanted, QSize size, const QMargins& frame, const QRect& area) {
    const QRect outer = QRect(wanted, size).marginsAdded(frame);
    if (area.contains(outer))
        return wanted;
    const QPoint centred(area.left() + std::max(0, (area.width() - outer.width()) / 2),
                         area.top() + std::max(0, (area.height() - outer.height()) / 2));
    return centred + QPoint(frame.left(), frame.top());
}

} // namespace quarvel::frame
