// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WorkArea.h"

#include <algorithm>
#include <limits>

namespace quarvel::desktop {

namespace {
// Values are CARDINALs; a nonsense value must not wrap into a negative width.
int clamped(uint32_t value) {
    return static_cast<int>(std::min<uint32_t>(value, std::numeric_limits<int16_t>::max()));
}
} // namespace

std::optional<Strut> strutOf(const QList<uint32_t>& partial, const QList<uint32_t>& whole,
                             QSize root) {
    if (partial.size() >= 12) {
        int v[12];
        std::transform(partial.begin(), partial.begin() + 12, v, clamped);
        return Strut{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]};
    }
    if (whole.size() >= 4) {
        // The older form reserves whole edges of the root window.
        const int lastX = root.width() - 1, lastY = root.height() - 1;
        return Strut{clamped(whole[0]),
                     clamped(whole[1]),
                     clamped(whole[2]),
                     clamped(whole[3]),
                     0,
                     lastY,
                     0,
                     lastY,
                     0,
                     lastX,
                     0,
                     lastX};
    }
    return std::nullopt;
}

QRect workArea(const QRect& monitor, QSize root, const QList<Strut>& struts) {
    QRect area = monitor;
    const auto span = [](int start, int end) { return std::max(0, end - start + 1); };
    // An empty band (no width, or a stretch that ends before it starts) reserves nothing.
    const auto reaches = [&](const QRect& band) {
        return !band.isEmpty() && monitor.intersects(band);
    };
    for (const Strut& s : struts) {
        QRect next = area;
        if (reaches(QRect(0, s.leftStartY, s.left, span(s.leftStartY, s.leftEndY))))
            next.setLeft(std::max(next.left(), s.left));
        if (reaches(QRect(root.width() - s.right, s.rightStartY, s.right,
                          span(s.rightStartY, s.rightEndY))))
            next.setRight(std::min(next.right(), root.width() - s.right - 1));
        if (reaches(QRect(s.topStartX, 0, span(s.topStartX, s.topEndX), s.top)))
            next.setTop(std::max(next.top(), s.top));
        if (reaches(QRect(s.bottomStartX, root.height() - s.bottom,
                          span(s.bottomStartX, s.bottomEndX), s.bottom)))
            next.setBottom(std::min(next.bottom(), root.height() - s.bottom - 1));
        if (next.isValid())
            area = next;
    }
    return area;
}

QRect boundedByUnexplained(const QRect& area, const QRect& managers, const QRect& explained) {
    if (managers.isEmpty())
        return area;
    QRect bounded = area;
    if (managers.left() > explained.left())
        bounded.setLeft(std::max(bounded.left(), managers.left()));
    if (managers.top() > explained.top())
        bounded.setTop(std::max(bounded.top(), managers.top()));
    if (managers.right() < explained.right())
        bounded.setRight(std::min(bounded.right(), managers.right()));
    if (managers.bottom() < explained.bottom())
        bounded.setBottom(std::min(bounded.bottom(), managers.bottom()));
    return bounded.isEmpty() ? area : bounded;
}

std::optional<QRect> listedWorkArea(const QRect& monitor, const QList<uint32_t>& listed) {
    for (qsizetype at = 0; at + 4 <= listed.size(); at += 4) {
        const QRect area(clamped(listed[at]), clamped(listed[at + 1]), clamped(listed[at + 2]),
                         clamped(listed[at + 3]));
        if (!area.isEmpty() && monitor.contains(area))
            return area;
    }
    return std::nullopt;
}

QRect monitorWorkArea(const QRect& monitor, int monitorCount, bool primary,
                      const Reservations& reserved) {
    const QRect byStruts = workArea(monitor, reserved.root, reserved.struts);
    QRect area = listedWorkArea(monitor, reserved.listed).value_or(QRect());
    if (area.isEmpty() && monitorCount == 1)
        area = monitor.intersected(reserved.managers);
    if (area.isEmpty()) {
        if (primary && monitorCount > 1 && reserved.listed.isEmpty()) {
            const QRect explained =
                workArea(QRect(QPoint(0, 0), reserved.root), reserved.root, reserved.struts);
            return boundedByUnexplained(byStruts, reserved.managers, explained);
        }
        return byStruts;
    }
    const QRect truth = area.intersected(byStruts);
    return truth.isEmpty() ? area : truth;
}

} // namespace quarvel::desktop
