// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowMove.h"

#include <QGuiApplication>
#include <QWindow>

namespace quarvel {

bool startWindowManagerMove(QWindow* window, const QPoint&, Qt::MouseButton) {
    return window && window->startSystemMove();
}

bool pointerButtonHeld() {
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the X11 half keeps the callback
bool placeThroughCompositor(QWindow*, const QPoint&, QObject*, std::function<void(bool)>) {
    return false;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the X11 half keeps the callback
void redrawOnceMapped(QWindow*, QObject*, std::function<void()>) {}

} // namespace quarvel
