// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GraphicControl.h"

#include <algorithm>

namespace quarvel {

GraphicControl::GraphicControl(ControlHost& host, QString name, const QRect& bounds)
    : m_host(host), m_name(std::move(name)), m_bounds(bounds) {}

void GraphicControl::setBounds(const QRect& bounds) {
    if (bounds == m_bounds)
        return;
    const QRect old = m_bounds;
    m_bounds = bounds;
    m_host.invalidateArea(this, old);
}

QList<GraphicControl*> inReadingOrder(QList<GraphicControl*> controls) {
    std::stable_sort(controls.begin(), controls.end(),
                     [](const GraphicControl* a, const GraphicControl* b) {
                         return a->bounds().top() < b->bounds().top();
                     });
    QList<GraphicControl*> ordered;
    for (qsizetype first = 0; first < controls.size();) {
        const QRect line = controls[first]->bounds();
        qsizetype end = first + 1;
        while (end < controls.size() && controls[end]->bounds().center().y() <= line.bottom())
            ++end;
        QList<GraphicControl*> row = controls.mid(first, end - first);
        std::stable_sort(row.begin(), row.end(),
                         [](const GraphicControl* a, const GraphicControl* b) {
                             return a->bounds().left() < b->bounds().left();
                         });
        ordered.append(row);
        first = end;
    }
    return ordered;
}

} // namespace quarvel
