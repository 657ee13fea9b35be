// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowRole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace quarvel {

namespace {

constexpr char kRole[] = "quarvelAccessibleWindowRole";

QAccessibleInterface* windowWithRole(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const QVariant role = widget->property(kRole);
    if (!widget->isWindow() || !role.isValid())
        return nullptr;
    // The name of a window is its title.
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void setAccessibleWindowRole(QWidget* window, QAccessible::Role role) {
    static const bool installed = (QAccessible::installFactory(windowWithRole), true);
    Q_UNUSED(installed);
    window->setProperty(kRole, static_cast<int>(role));
    // Qt keeps the interface it made first for as long as the window lives, and it may have
    // made one already: from Qt 6.8 on, setting a window's title asks for it (to tell that
    // the name changed), and a plain widget's is a client of no particular kind. That one
    // goes; the next to ask gets one with the role.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(window);
    if (made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace quarvel
