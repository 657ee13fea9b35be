// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>

#include "GraphicControl.h"

namespace quarvel {

// A surface that draws light controls, as assistive technology sees it: a window (or a
// pane, inside one) whose children are the controls that carry information, in reading
// order (top to bottom, each line from the left), each with its box on the screen. Controls with no
// role, the pictures that only decorate, are left out. Interfaces of the controls are made when
// first asked for and live as long as this one.
class ControlSurfaceAccessible : public QAccessibleWidget {
public:
    // The control that has the keyboard focus, or none.
    using FocusedControl = std::function<const GraphicControl*()>;

    // `controls`: the surface's controls in creation order, which live as long as it does;
    // `focused` tells which of them has the keyboard focus.
    ControlSurfaceAccessible(QWidget* surface, const QList<GraphicControl*>& controls,
                             FocusedControl focused = {});
    ~ControlSurfaceAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    // Boxes and points on the screen in the display's own pixels, as the window system has
    // them, at any scale.
    QRect rect() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The interface of `control`, or none when assistive technology does not see it.
    QAccessibleInterface* interfaceOf(const GraphicControl* control) const;

private:
    QList<GraphicControl*> seen() const;

    const QList<GraphicControl*>& m_controls;
    FocusedControl m_focused;
    mutable QHash<const GraphicControl*, QAccessible::Id> m_ids;
};

// One light control: its role and name, its box on the screen, whether it lies inside the
// surface's current size, and a press action where it reacts to a click. The press runs
// the control's OnPress, or its click handler, under the error policy, as a click does.
class GraphicControlAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    GraphicControlAccessible(QWidget* surface, GraphicControl* control,
                             ControlSurfaceAccessible::FocusedControl focused);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const GraphicControl* control() const { return m_control; }

private:
    bool pressable() const;

    QPointer<QWidget> m_surface;
    GraphicControl* m_control;
    ControlSurfaceAccessible::FocusedControl m_focused;
};

// Whether `control` lies, at least in part, inside a surface of size `surface`.
bool isInside(QSize surface, const GraphicControl& control);

} // namespace quarvel
