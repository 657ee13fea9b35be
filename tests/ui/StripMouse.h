// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <QMouseEvent>

#include "windows/TickerUnit.h"

namespace testing {

// Sends one mouse event to the form as the window system would, at a point of the window.
inline void mouse(TTickerForm& form, QEvent::Type type, QPoint at, Qt::MouseButton button,
                  Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(form.mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&form, &event);
}

inline void press(TTickerForm& form, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    mouse(form, QEvent::MouseButtonPress, at, button, button);
}
inline void release(TTickerForm& form, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    mouse(form, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}
inline void doubleClick(TTickerForm& form, QPoint at) {
    press(form, at);
    release(form, at);
    mouse(form, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    release(form, at);
}

// Drags from `at` by `by` with `button` held, in two motions.
inline void drag(TTickerForm& form, QPoint at, QPoint by, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint global = form.mapToGlobal(at);
    press(form, at, button);
    for (const QPoint step : {by / 2, by}) {
        const QPoint local = global + step - form.pos();
        QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(global + step), Qt::NoButton,
                          button, Qt::NoModifier);
        QApplication::sendEvent(&form, &event);
    }
    release(form, global + by - form.pos(), button);
}

} // namespace testing
