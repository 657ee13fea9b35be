// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>
#include <Qt>

#include <functional>
#include <limits>

class QPainter;

namespace quarvel {

class GraphicControl;

// What a light control needs of the widget that draws it, since it has no window of its
// own. ControlSurface is the one implementation; the controls know only this.
class ControlHost {
public:
    virtual ~ControlHost() = default;
    // `area` of the widget changed because of `control` and must be drawn again; controls
    // created after it that overlap the area learn that their background changed.
    virtual void invalidateArea(const GraphicControl* control, const QRect& area) = 0;
    // Draws what the widget shows beneath `control` inside `area` (widget coordinates),
    // with the painter's origin at the top-left corner of `area`.
    virtual void paintBeneath(const GraphicControl* control, QPainter& painter,
                              const QRect& area) = 0;
    // The name `control` gives assistive technology changed; it was `before`.
    virtual void accessibleNameChanged(const GraphicControl* control, const QString& before) {
        Q_UNUSED(control);
        Q_UNUSED(before);
    }
    // Whether `control` is to measure itself later rather than now; the host then calls its
    // measureLate() when the time has come. Measuring text loads its font, which a picture
    // that does not show the control need not wait for.
    virtual bool measuresLater(GraphicControl* control) {
        Q_UNUSED(control);
        return false;
    }
    // The width of the widget the controls are drawn on: whatever lies beyond it is never
    // seen, so a text that starts at the right places its start at this edge at the latest.
    virtual int surfaceWidth() const { return std::numeric_limits<int>::max(); }
};

class GraphicControl;

// `controls` in reading order: line by line from the top, each line from the left. A
// control whose middle lies within the height of the first control of a line is on that
// line, so that a content line and its price, a few pixels apart in height, read as one.
QList<GraphicControl*> inReadingOrder(QList<GraphicControl*> controls);

// A control drawn by its host widget, like a graphic control of a form: a rectangle, a way
// to paint itself and the events bound to it. The host routes each mouse event to the
// last-created control under the pointer.
class GraphicControl {
public:
    using Notify = std::function<void(GraphicControl* sender)>;
    using MouseDown = std::function<void(GraphicControl* sender, Qt::MouseButton button,
                                         Qt::KeyboardModifiers shift, QPoint at)>;

    GraphicControl(ControlHost& host, QString name, const QRect& bounds);
    virtual ~GraphicControl() = default;
    GraphicControl(const GraphicControl&) = delete;
    GraphicControl& operator=(const GraphicControl&) = delete;

    const QString& name() const { return m_name; }
    const QRect& bounds() const { return m_bounds; }
    int width() const { return m_bounds.width(); }
    int height() const { return m_bounds.height(); }

    // Paints the control; the painter is the host's, in widget coordinates.
    virtual void paint(QPainter& painter) = 0;
    // True when painting covers every pixel of the bounds.
    virtual bool isOpaque() const { return false; }
    // Something beneath the control changed inside `area`.
    virtual void backgroundChanged(const QRect& area) { Q_UNUSED(area); }
    // Takes the size it put off taking when its host said it measures later.
    virtual void measureLate() {}

    // How assistive technology sees the control: its role, where QAccessible::NoRole keeps
    // it out of sight (a picture that only decorates), and the name it reads out. Controls
    // that show text are named by that text; others by what their owner sets.
    QAccessible::Role accessibleRole() const { return m_accessibleRole; }
    void setAccessibleRole(QAccessible::Role role) { m_accessibleRole = role; }
    virtual QString accessibleName() const { return m_accessibleName; }
    void setAccessibleName(const QString& name) { m_accessibleName = name; }

    Qt::CursorShape cursor = Qt::ArrowCursor;
    Notify OnClick;
    Notify OnDblClick;
    MouseDown OnMouseDown;
    // What assistive technology's press action runs, where it differs from a click; a
    // control with neither this nor OnClick offers no action.
    Notify OnPress;

protected:
    // Moves or resizes the control; its old box is drawn again.
    void setBounds(const QRect& bounds);
    // Its box is drawn again.
    void invalidate() { m_host.invalidateArea(this, m_bounds); }
    ControlHost& host() { return m_host; }
    // What accessibleName() gives changed; it gave `before`.
    void accessibleNameChanged(const QString& before) {
        m_host.accessibleNameChanged(this, before);
    }

private:
    ControlHost& m_host;
    QString m_name;
    QRect m_bounds;
    QAccessible::Role m_accessibleRole = QAccessible::NoRole;
    QString m_accessibleName;
};

} // namespace quarvel
