// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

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

namespace {

// `wanted`, no larger than `area`, moved into it as little as it takes.
QRect within(const QRect& wanted, const QRect& area) {
    const QSize size = wanted.size().boundedTo(area.size());
    const int left = std::clamp(wanted.left(), area.left(), area.right() + 1 - size.width());
    const int top = std::clamp(wanted.top(), area.top(), area.bottom() + 1 - size.height());
    return QRect(QPoint(left, top), size);
}

} // namespace

QRect fitBeside(const QRect& wanted, const QRect& area, const QRect& inSight) {
    if (area.isEmpty())
        return wanted;
    const QRect fitted = within(wanted, area);
    const QRect seen = inSight.intersected(area);
    if (seen.isEmpty() || !fitted.intersects(seen))
        return fitted;
    // The parts of the area beside what must stay seen, each as wide or tall as the area.
    const QRect beside[] = {
        QRect(QPoint(area.left(), area.top()), QPoint(area.right(), seen.top() - 1)),
        QRect(QPoint(area.left(), seen.bottom() + 1), QPoint(area.right(), area.bottom())),
        QRect(QPoint(area.left(), area.top()), QPoint(seen.left() - 1, area.bottom())),
        QRect(QPoint(seen.right() + 1, area.top()), QPoint(area.right(), area.bottom())),
    };
    QRect best;
    qint64 bestKept = -1;
    qint64 bestMoved = 0;
    for (const QRect& part : beside) {
        if (part.isEmpty())
            continue;
        const QRect box = within(fitted, part);
        const qint64 kept = qint64(box.width()) * box.height();
        const QPoint by = box.topLeft() - fitted.topLeft();
        const qint64 moved = qint64(by.x()) * by.x() + qint64(by.y()) * by.y();
        if (kept > bestKept || (kept == bestKept && moved < bestMoved)) {
            best = box;
            bestKept = kept;
            bestMoved = moved;
        }
    }
    return bestKept > 0 ? best : fitted;
}

} // namespace quarvel::frame
