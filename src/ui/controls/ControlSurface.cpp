// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ControlSurface.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ControlSurfaceAccessible.h"
#include "access/AtSpiEvents.h"
#include "application/Application.h"

namespace quarvel {

namespace {

// How long work held for the first picture waits for a surface that is not painted.
constexpr int kLongestHold = 2000;

QAccessibleInterface* accessibleSurface(const QString&, QObject* object) {
    auto* surface = qobject_cast<ControlSurface*>(object);
    if (!surface)
        return nullptr;
    return new ControlSurfaceAccessible(surface, surface->controls(), [surface] {
        return surface->hasFocus() ? surface->focusedControl() : nullptr;
    });
}

// Qt tells assistive technology that a widget took the keyboard right after the widget's own
// focus-in handler has run (QWidget::setFocus, in Qt 6.4 and 6.8 alike: given by the window
// switcher, back from the menu, back from another window of the program). A surface's handler
// has told by then that one of its controls took it; Qt's event after it would take the focus
// from that control again and give it to the window, and a screen reader would say the window
// and not the control (nor where the reader is when asked). So while a control of the surface
// has the keyboard, Qt's focus event for the surface itself is held back, and the control's
// stands; a Qt that sends no such event has nothing held back.
// And while a popup of the program (the strip's menu) holds the keyboard, the display server
// hands the input focus back to the surface's window under the popup's grab; Qt tells that
// as the window becoming active (AT-SPI window:activate), and a screen reader leaves the
// menu's item for the window, as if the menu had closed. The window was active all along:
// that event is held back too.
// Every other event goes on to the handler installed before this one (a test's), or, where
// there is none, to the platform's bridge, as without a handler.
QAccessible::UpdateHandler nextHandler = nullptr;

// Whether `event` tells that a surface's window became active, or no longer is.
bool surfaceActivation(QAccessibleEvent* event) {
    if (event->type() != QAccessible::StateChanged ||
        !static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active)
        return false;
    const QAccessibleInterface* changed = event->accessibleInterface();
    return changed && qobject_cast<const ControlSurface*>(changed->object());
}

void passOnAccessibilityUpdate(QAccessibleEvent* event) {
    if (event->type() == QAccessible::Focus)
        if (const auto* surface = qobject_cast<const ControlSurface*>(event->object()))
            if (surface->hasFocus() && surface->focusedControl())
                return;
    if (QApplication::activePopupWidget() && surfaceActivation(event))
        return;
    if (nextHandler) {
        nextHandler(event);
        return;
    }
    // Without a handler Qt hands the event to the platform's bridge itself: the handler steps
    // aside for that one event.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(passOnAccessibilityUpdate);
}

// Puts the handler in place, keeping one installed since as the next.
void holdBackSurfaceFocus() {
    const QAccessible::UpdateHandler before =
        QAccessible::installUpdateHandler(passOnAccessibilityUpdate);
    if (before != passOnAccessibilityUpdate)
        nextHandler = before;
}

// Around a control: the focus frame, a pixel outside its box.
QRect focusFrameOf(const QRect& box) {
    return box.adjusted(-1, -1, 1, 1);
}
QRect focusFrameOf(const GraphicControl& control) {
    return focusFrameOf(control.bounds());
}

// The frame is drawn in the screen's own pixels: on a screen that Qt scales by 1.5, a line
// drawn a widget pixel wide covers a pixel and a half, and which of the pixels it touches
// shows it depends on what else is painted at the time; and a line drawn at a scale of 2
// reaches half a widget pixel outside the box it was drawn round. So the frame's box is
// taken in device pixels, rounded outward, and its lines are whole device pixels inside it.
QRect inDevicePixels(const QRect& box, qreal ratio) {
    const int left = int(std::floor(box.left() * ratio));
    const int top = int(std::floor(box.top() * ratio));
    const int right = int(std::ceil((box.right() + 1) * ratio)) - 1;
    const int bottom = int(std::ceil((box.bottom() + 1) * ratio)) - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// What must be painted again for the frame's pixels to go or come: its box in device pixels,
// back in widget pixels and rounded outward; at a scale that is not whole, a widget pixel
// more on each side, for Qt rounds a widget pixel's edges to device pixels either way.
QRect frameRepaint(const QRect& frame, qreal ratio) {
    const QRect device = inDevicePixels(frame, ratio);
    QRect widget(
        QPoint(int(std::floor(device.left() / ratio)), int(std::floor(device.top() / ratio))),
        QPoint(int(std::ceil((device.right() + 1) / ratio)) - 1,
               int(std::ceil((device.bottom() + 1) / ratio)) - 1));
    if (ratio != std::floor(ratio))
        widget.adjust(-1, -1, 1, 1);
    return widget;
}

// Dots over white, seen on any background (the pictures are dark and light): a line as thick
// as a widget pixel's whole device pixels, every third stretch of it black, counted from the
// top-left corner round the box, as a dotted pen draws it.
void paintFocusFrame(QPainter& painter, const QRect& frame, qreal ratio) {
    const QRect box = inDevicePixels(frame, ratio);
    const int thick = std::max(1, int(std::floor(ratio)));
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio)); // device pixels
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int width = box.width() - thick;
    const int height = box.height() - thick;
    for (const QRect& side : {QRect(box.left(), box.top(), box.width(), thick),
                              QRect(box.left(), box.bottom() + 1 - thick, box.width(), thick),
                              QRect(box.left(), box.top(), thick, box.height()),
                              QRect(box.right() + 1 - thick, box.top(), thick, box.height())})
        painter.fillRect(side, Qt::white);
    for (int along = 0, stretch = 0; along < 2 * (width + height); along += thick, ++stretch) {
        if (stretch % 3 != 1)
            continue;
        QPoint at;
        if (along < width)
            at = QPoint(box.left() + along, box.top());
        else if (along < width + height)
            at = QPoint(box.left() + width, box.top() + along - width);
        else if (along < 2 * width + height)
            at = QPoint(box.left() + width - (along - width - height), box.top() + height);
        else
            at = QPoint(box.left(), box.top() + height - (along - 2 * width - height));
        painter.fillRect(QRect(at, QSize(thick, thick)), Qt::black);
    }
    painter.restore();
}

} // namespace

ControlSurface::ControlSurface(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    // Asked for only when assistive technology asks; installing it twice adds nothing.
    QAccessible::installFactory(accessibleSurface);
    holdBackSurfaceFocus();
    setMouseTracking(true); // for the cursor of the control under the pointer
    // The surface paints every pixel itself, white first and then the controls.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

ControlSurface::~ControlSurface() = default;

GraphicControl* ControlSurface::controlAt(const QPoint& at) const {
    for (auto it = m_controls.crbegin(); it != m_controls.crend(); ++it)
        if ((*it)->bounds().contains(at))
            return *it;
    return nullptr;
}

// --- mouse -----------------------------------------------------------------------------

void ControlSurface::mouseDown(GraphicControl* control, QMouseEvent* event) {
    if (!control || !control->OnMouseDown)
        return;
    const QPoint at = event->position().toPoint() - control->bounds().topLeft();
    guarded(this, [&] { control->OnMouseDown(control, event->button(), event->modifiers(), at); });
}

void ControlSurface::mousePressEvent(QMouseEvent* event) {
    GraphicControl* control = controlAt(event->position().toPoint());
    m_pressed = event->button() == Qt::LeftButton ? control : nullptr;
    mouseDown(control, event);
}

void ControlSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    m_pressed = nullptr;
    GraphicControl* control = controlAt(event->position().toPoint());
    if (!control)
        return;
    // The second press of a double-click: first the double-click, then the press itself.
    if (event->button() == Qt::LeftButton && control->OnDblClick)
        guarded(this, [&] { control->OnDblClick(control); });
    mouseDown(control, event);
}

void ControlSurface::mouseMoveEvent(QMouseEvent* event) {
    const GraphicControl* control = controlAt(event->position().toPoint());
    const Qt::CursorShape shape = control ? control->cursor : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
}

void ControlSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    GraphicControl* control = std::exchange(m_pressed, nullptr);
    if (control && control->OnClick && control->bounds().contains(event->position().toPoint()))
        guarded(this, [&] { control->OnClick(control); });
}

// --- painting --------------------------------------------------------------------------

void ControlSurface::invalidateArea(const GraphicControl* control, const QRect& area) {
    // The focus frame lies a pixel outside the box: a control that has it and changes its
    // box (a link whose text gets shorter, or goes) leaves no piece of the old frame behind.
    if (control == m_focused)
        update(frameRepaint(focusFrameOf(area), devicePixelRatioF()));
    else
        update(area);
    const qsizetype from = m_controls.indexOf(const_cast<GraphicControl*>(control));
    for (qsizetype i = from + 1; i < m_controls.size(); ++i)
        if (m_controls[i]->bounds().intersects(area))
            m_controls[i]->backgroundChanged(area);
}

void ControlSurface::paintControls(QPainter& painter, const QRect& area, qsizetype end) {
    // Start at the last opaque control that covers the whole area: nothing before it shows.
    qsizetype first = end;
    while (first > 0 &&
           !(m_controls[first - 1]->isOpaque() && m_controls[first - 1]->bounds().contains(area)))
        --first;
    if (first == 0)
        painter.fillRect(area, Qt::white); // the surface's own background
    else
        --first;
    for (qsizetype i = first; i < end; ++i)
        if (m_controls[i]->bounds().intersects(area))
            m_controls[i]->paint(painter);
}

void ControlSurface::paintEvent(QPaintEvent* event) {
    guarded(this, [&] {
        // Qt clips the painter to the region being painted already; a clip of its own would
        // cost every step of the scrolling line its setting up and nothing else.
        QPainter painter(this);
        const QRect area = event->rect();
        paintControls(painter, area, m_controls.size());
        if (hasFocus() && m_focused)
            paintFocusFrame(painter, focusFrameOf(*m_focused), devicePixelRatioF());
    });
    // The first picture goes to the screen once this event is over; what was held back
    // follows right after it.
    if (m_holdUnseen)
        QMetaObject::invokeMethod(
            this, [this] { releaseHeld(); }, Qt::QueuedConnection);
}

void ControlSurface::holdUntilFirstPicture() {
    m_holdUnseen = true;
    QTimer::singleShot(kLongestHold, this, [this] { releaseHeld(); });
}

void ControlSurface::afterFirstPicture(std::function<void()> work) {
    if (m_holdUnseen)
        m_afterFirstPicture.push_back(std::move(work));
    else
        work();
}

bool ControlSurface::measuresLater(GraphicControl* control) {
    if (!m_holdUnseen || rect().intersects(control->bounds()))
        return false;
    if (!m_unmeasured.contains(control))
        m_unmeasured.append(control);
    return true;
}

void ControlSurface::releaseHeld() {
    if (!std::exchange(m_holdUnseen, false))
        return;
    guarded(this, [this] {
        for (GraphicControl* control : std::exchange(m_unmeasured, {}))
            control->measureLate();
    });
    for (auto& work : std::exchange(m_afterFirstPicture, {}))
        guarded(this, work);
}

void ControlSurface::paintBeneath(const GraphicControl* control, QPainter& painter,
                                  const QRect& area) {
    painter.translate(-area.topLeft());
    painter.setClipRect(area);
    paintControls(painter, area, m_controls.indexOf(const_cast<GraphicControl*>(control)));
}

// --- assistive technology --------------------------------------------------------------

namespace {

void tell(QAccessibleInterface* control, QAccessible::Event what) {
    QAccessibleEvent event(control, what);
    QAccessible::updateAccessibility(&event);
}

ControlSurfaceAccessible* accessibleOf(ControlSurface* surface) {
    return dynamic_cast<ControlSurfaceAccessible*>(QAccessible::queryAccessibleInterface(surface));
}

// A control comes into sight for assistive technology, or leaves it: "showing" through the
// bridge, "visible" beside it.
void present(QAccessibleInterface* control, bool shown) {
    QAccessible::State offscreen;
    offscreen.offscreen = true;
    QAccessibleStateChangeEvent stateChange(control, offscreen);
    QAccessible::updateAccessibility(&stateChange);
    tell(control, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    announceVisible(control, shown);
}

} // namespace

void ControlSurface::accessibleNameChanged(const GraphicControl* control, const QString& before) {
    // A control left with nothing to read takes the keyboard no more: it goes on to the next
    // control, before the control's change is told, so that a screen reader follows the
    // keyboard and does not read out a control that went.
    if (control == m_focused && !focusChain().contains(m_focused))
        setFocusedControl(following(control));
    if (!QAccessible::isActive())
        return;
    ControlSurfaceAccessible* surface = accessibleOf(this);
    QAccessibleInterface* changed = surface ? surface->interfaceOf(control) : nullptr;
    if (!changed)
        return;
    mendNameChanges();
    tell(changed, QAccessible::NameChanged);
    // A control with nothing to read is not presented as showing: one that gets a text, or
    // loses it, comes into sight or leaves it.
    const bool blank = control->accessibleName().isEmpty();
    if (isVisible() && isInside(size(), *control) && blank != before.isEmpty())
        present(changed, !blank);
}

void ControlSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A focused control that the new size leaves out gives the keyboard to the first one.
    if (m_focused && !isInside(event->size(), *m_focused)) {
        const QList<GraphicControl*> chain = focusChain();
        setFocusedControl(chain.isEmpty() ? nullptr : chain.first());
    }
    if (!QAccessible::isActive() || !event->oldSize().isValid())
        return;
    ControlSurfaceAccessible* surface = accessibleOf(this);
    if (!surface)
        return;
    // Controls that the new size leaves out, or takes in again: their state changes, which
    // the desktop's bridge hears as "showing". A blank control was not showing and is not.
    for (const GraphicControl* control : std::as_const(m_controls)) {
        const bool inside = isInside(event->size(), *control);
        if (inside == isInside(event->oldSize(), *control) || control->accessibleName().isEmpty())
            continue;
        if (QAccessibleInterface* changed = surface->interfaceOf(control))
            present(changed, inside);
    }
}

// --- the keyboard --------------------------------------------------------------------------

QList<GraphicControl*> ControlSurface::focusChain() const {
    QList<GraphicControl*> chain;
    for (GraphicControl* control : m_controls)
        if ((control->OnClick || control->OnPress) && !control->accessibleName().isEmpty() &&
            isInside(size(), *control))
            chain.append(control);
    return inReadingOrder(chain);
}

GraphicControl* ControlSurface::following(const GraphicControl* control) const {
    const QList<GraphicControl*> chain = focusChain();
    QList<GraphicControl*> withIt = chain;
    if (!withIt.contains(control))
        withIt.append(const_cast<GraphicControl*>(control));
    withIt = inReadingOrder(withIt);
    const qsizetype at = withIt.indexOf(control);
    if (at >= 0 && at + 1 < withIt.size())
        return withIt[at + 1];
    return chain.isEmpty() ? nullptr : chain.first();
}

void ControlSurface::setFocusedControl(GraphicControl* control) {
    if (control == m_focused)
        return;
    updateFocusFrame();
    m_focused = control;
    updateFocusFrame();
    tellFocus();
}

void ControlSurface::updateFocusFrame() {
    if (m_focused)
        update(frameRepaint(focusFrameOf(*m_focused), devicePixelRatioF()));
}

void ControlSurface::tellFocus() {
    if (!hasFocus() || !m_focused || !QAccessible::isActive())
        return;
    if (ControlSurfaceAccessible* surface = accessibleOf(this))
        if (QAccessibleInterface* focused = surface->interfaceOf(m_focused))
            tell(focused, QAccessible::Focus);
}

bool ControlSurface::focusNextPrevChild(bool next) {
    const QList<GraphicControl*> chain = focusChain();
    if (chain.isEmpty())
        return false;
    qsizetype at = chain.indexOf(m_focused);
    if (at < 0)
        at = next ? chain.size() - 1 : 0;
    setFocusedControl(chain[(at + (next ? 1 : chain.size() - 1)) % chain.size()]);
    return true; // the keyboard stays with the strip, going round its controls
}

void ControlSurface::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    holdBackSurfaceFocus(); // in case a handler was installed since
    const QList<GraphicControl*> chain = focusChain();
    if (!chain.contains(m_focused))
        m_focused = chain.isEmpty() ? nullptr : chain.first();
    updateFocusFrame();
    tellFocus();
}

void ControlSurface::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    updateFocusFrame();
}

} // namespace quarvel
