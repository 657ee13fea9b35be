#pragma once

#include <QRect>
#include <QString>
#include <Qt>

#include <functional>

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
};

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

    Qt::CursorShape cursor = Qt::ArrowCursor;
    Notify OnClick;
    Notify OnDblClick;
    MouseDown OnMouseDown;

protected:
    // Moves or resizes the control; its old box is drawn again.
    void setBounds(const QRect& bounds);
    // Its box is drawn again.
    void invalidate() { m_host.invalidateArea(this, m_bounds); }
    ControlHost& host() { return m_host; }

private:
    ControlHost& m_host;
    QString m_name;
    QRect m_bounds;
};

} // namespace quarvel
