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
}

} // namespace quarvel
