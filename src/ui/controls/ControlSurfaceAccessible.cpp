// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ControlSurfaceAccessible.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "access/BridgeBoxes.h"
#include "application/Application.h"

namespace quarvel {

namespace {
// Assistive technology measures the screen in the display's own pixels, as the window system
// does; where the bridge hands on Qt's pixels as they are, which a scaled screen makes larger,
// the boxes are turned into the display's here (see BridgeBoxes.h). A screen's top-left corner
// is the same in both.
qreal displayRatio(const QWidget* surface, QPoint* origin) {
    QWindow* window = surface->window()->windowHandle();
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        return 1.0;
    *origin = screen->geometry().topLeft();
    const qreal ratio = window->devicePixelRatio();
    return ratio != 1.0 && boxesInDisplayPixels(window) ? ratio : 1.0;
}

QRect inDisplayPixels(const QWidget* surface, const QRect& rect) {
    QPoint origin;
    const qreal ratio = displayRatio(surface, &origin);
    if (ratio == 1.0 || rect.isNull())
        return rect;
    const QPointF topLeft = QPointF(origin) + QPointF(rect.topLeft() - origin) * ratio;
    return QRect(topLeft.toPoint(), (QSizeF(rect.size()) * ratio).toSize());
}

QPoint fromDisplayPixels(const QWidget* surface, const QPoint& at) {
    QPoint origin;
    const qreal ratio = displayRatio(surface, &origin);
    if (ratio == 1.0)
        return at;
    return origin + (QPointF(at - origin) / ratio).toPoint();
}
} // namespace

bool isInside(QSize surface, const GraphicControl& control) {
    return QRect(QPoint(0, 0), surface).intersects(control.bounds());
}

// --- the surface ------------------------------------------------------------------------

ControlSurfaceAccessible::ControlSurfaceAccessible(QWidget* surface,
                                                   const QList<GraphicControl*>& controls,
                                                   FocusedControl focused)
    : QAccessibleWidget(surface, surface->isWindow() ? QAccessible::Window : QAccessible::Client),
      m_controls(controls), m_focused(std::move(focused)) {}

QAccessibleInterface* ControlSurfaceAccessible::focusChild() const {
    return m_focused ? interfaceOf(m_focused()) : nullptr;
}

ControlSurfaceAccessible::~ControlSurfaceAccessible() {
    for (const QAccessible::Id id : std::as_const(m_ids))
        QAccessible::deleteAccessibleInterface(id);
}

QList<GraphicControl*> ControlSurfaceAccessible::seen() const {
    QList<GraphicControl*> seen;
    for (GraphicControl* control : m_controls)
        if (control->accessibleRole() != QAccessible::NoRole)
            seen.append(control);
    return inReadingOrder(seen);
}

int ControlSurfaceAccessible::childCount() const {
    return static_cast<int>(seen().size());
}

QAccessibleInterface* ControlSurfaceAccessible::child(int index) const {
    const QList<GraphicControl*> controls = seen();
    return index >= 0 && index < controls.size() ? interfaceOf(controls.at(index)) : nullptr;
}

int ControlSurfaceAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* control = dynamic_cast<const GraphicControlAccessible*>(child);
    if (!control || child->parent() != this)
        return -1;
    return static_cast<int>(seen().indexOf(control->control()));
}

QRect ControlSurfaceAccessible::rect() const {
    return inDisplayPixels(widget(), QAccessibleWidget::rect());
}

QAccessibleInterface* ControlSurfaceAccessible::childAt(int x, int y) const {
    // The topmost control there that assistive technology sees; a decorating picture on top
    // hides nothing from it.
    const QPoint at = widget()->mapFromGlobal(fromDisplayPixels(widget(), QPoint(x, y)));
    if (!widget()->rect().contains(at))
        return nullptr;
    for (auto it = m_controls.crbegin(); it != m_controls.crend(); ++it)
        if ((*it)->accessibleRole() != QAccessible::NoRole && (*it)->bounds().contains(at))
            return interfaceOf(*it);
    return nullptr;
}

QAccessibleInterface* ControlSurfaceAccessible::interfaceOf(const GraphicControl* control) const {
    if (!control || control->accessibleRole() == QAccessible::NoRole ||
        !m_controls.contains(control))
        return nullptr;
    if (const auto known = m_ids.constFind(control); known != m_ids.cend())
        return QAccessible::accessibleInterface(*known);
    auto* made =
        new GraphicControlAccessible(widget(), const_cast<GraphicControl*>(control), m_focused);
    m_ids.insert(control, QAccessible::registerAccessibleInterface(made));
    return made;
}

// --- one control ------------------------------------------------------------------------

GraphicControlAccessible::GraphicControlAccessible(QWidget* surface, GraphicControl* control,
                                                   ControlSurfaceAccessible::FocusedControl focused)
    : m_surface(surface), m_control(control), m_focused(std::move(focused)) {}

bool GraphicControlAccessible::isValid() const {
    return !m_surface.isNull();
}

QWindow* GraphicControlAccessible::window() const {
    return m_surface ? m_surface->window()->windowHandle() : nullptr;
}

QAccessibleInterface* GraphicControlAccessible::parent() const {
    return m_surface ? QAccessible::queryAccessibleInterface(m_surface) : nullptr;
}

QString GraphicControlAccessible::text(QAccessible::Text t) const {
    return isValid() && t == QAccessible::Name ? m_control->accessibleName() : QString();
}

QRect GraphicControlAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect& box = m_control->bounds();
    return inDisplayPixels(m_surface, QRect(m_surface->mapToGlobal(box.topLeft()), box.size()));
}

QAccessible::Role GraphicControlAccessible::role() const {
    return isValid() ? m_control->accessibleRole() : QAccessible::NoRole;
}

QAccessible::State GraphicControlAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    // A control outside the surface's current size, the body of a strip in its short view,
    // is there but not showing.
    // A control with nothing to read, an empty label or link, is of no use to a listener:
    // it is there, but not showing either.
    const bool shown = m_surface->isVisible();
    state.invisible = !shown;
    state.offscreen =
        !shown || !isInside(m_surface->size(), *m_control) || m_control->accessibleName().isEmpty();
    state.linked = m_control->accessibleRole() == QAccessible::Link;
    // What reacts to a click takes the keyboard too.
    state.focusable = pressable();
    state.focused = m_focused && m_focused() == m_control;
    return state;
}

bool GraphicControlAccessible::pressable() const {
    return isValid() && (m_control->OnPress || m_control->OnClick);
}

void* GraphicControlAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface && pressable())
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList GraphicControlAccessible::actionNames() const {
    return pressable() ? QStringList{pressAction()} : QStringList();
}

void GraphicControlAccessible::doAction(const QString& actionName) {
    if (actionName != pressAction() || !pressable())
        return;
    GraphicControl* control = m_control;
    guarded(m_surface, [control] {
        if (control->OnPress)
            control->OnPress(control);
        else
            control->OnClick(control);
    });
}

} // namespace quarvel
