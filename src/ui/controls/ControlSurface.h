// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "GraphicControl.h"

namespace quarvel {

// A widget that hosts light controls, the way a form hosts graphic controls: it owns them,
// paints them in creation order over a white background, routes each mouse press,
// double-click and release to the last-created control under the pointer (whether or not
// that control handles it), shows that control's cursor, and redraws a control's box when
// it changes. The controls are not widgets: the surface has no child windows. Assistive
// technology sees the controls that have a role as the surface's children
// (ControlSurfaceAccessible); it is told when their names change and when a change of the
// surface's size takes them out of sight or brings them back, and only while it listens.
class ControlSurface : public QWidget, public ControlHost {
    Q_OBJECT
public:
    explicit ControlSurface(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~ControlSurface() override;

    // Creates a control of type `Control` on this surface, after all earlier ones.
    template <typename Control, typename... Args> Control* addControl(Args&&... args) {
        auto control = std::make_unique<Control>(*this, std::forward<Args>(args)...);
        Control* added = control.get();
        m_controls.append(added);
        m_owned.push_back(std::move(control));
        return added;
    }

    // All controls in creation order: the drawing order, and the order that decides which
    // control receives the mouse.
    const QList<GraphicControl*>& controls() const { return m_controls; }
    // The last-created control whose box contains `at`, or none.
    GraphicControl* controlAt(const QPoint& at) const;

    // The keyboard among the controls. The controls that take it are those that react to
    // a click or a press and have something to read, inside the surface, in reading order;
    // Tab and Shift+Tab move it along them. While the surface has the keyboard, the control
    // that has it is framed and assistive technology hears that it has the focus.
    QList<GraphicControl*> focusChain() const;
    GraphicControl* focusedControl() const { return m_focused; }
    void setFocusedControl(GraphicControl* control);

    // Until the surface has painted for the first time, controls outside it measure
    // themselves only once that first picture is out, and work given to afterFirstPicture
    // waits for it too: the picture waits for nothing it does not show. A surface that is
    // not painted within two seconds of this call goes on all the same.
    void holdUntilFirstPicture();
    // Runs `work` once the first picture is out; at once when nothing is held.
    void afterFirstPicture(std::function<void()> work);

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void invalidateArea(const GraphicControl* control, const QRect& area) override;
    void paintBeneath(const GraphicControl* control, QPainter& painter, const QRect& area) override;
    void accessibleNameChanged(const GraphicControl* control, const QString& before) override;
    bool measuresLater(GraphicControl* control) override;
    int surfaceWidth() const override { return width(); }
    void releaseHeld();
    // Paints the controls before `end` that overlap `area`, over what shows beneath them.
    void paintControls(QPainter& painter, const QRect& area, qsizetype end);
    void mouseDown(GraphicControl* control, QMouseEvent* event);

    std::vector<std::unique_ptr<GraphicControl>> m_owned;
    QList<GraphicControl*> m_controls;
    // The control that took the last left press, for its click on release.
    GraphicControl* m_pressed = nullptr;
    GraphicControl* m_focused = nullptr;
    // Held until the first picture is out.
    bool m_holdUnseen = false;
    QList<GraphicControl*> m_unmeasured;
    std::vector<std::function<void()>> m_afterFirstPicture;
    void updateFocusFrame();
    void tellFocus();
    // The control that takes the keyboard after `control` in reading order, or, after the
    // last, the first (the menu button of the strip). A focused control that is left with
    // nothing to read gives the keyboard to it.
    GraphicControl* following(const GraphicControl* control) const;
};

} // namespace quarvel
