// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StripPlacement.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "application/Application.h"
#include "controls/GraphicControl.h"
#include "platform/WindowMove.h"
#include "platform/WindowPlace.h"
#include "platform/WindowState.h"

namespace quarvel {

namespace {
// How long the strip's place must stay unchanged before it is looked at.
constexpr int kPlacementSettle = 250;
// How long after the program placed the strip a compositor that had its way is asked to put
// it there, and how often at most.
constexpr qint64 kCompositorGraceMs = 5000;
constexpr int kCompositorAsks = 3;
} // namespace

StripPlacement::StripPlacement(QWidget& strip, const GraphicControl& title)
    : QObject(&strip), m_strip(strip), m_title(title) {
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kPlacementSettle);
    connect(m_settle, &QTimer::timeout, this,
            [this] { guarded(&m_strip, [this] { keepInPlace(); }); });
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        mayHaveChanged(true);
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { mayHaveChanged(true); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this,
            [this] { mayHaveChanged(true); });
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    // Docks and panels that reserve a part of a monitor, which Qt's screens do not all tell.
    watchWorkAreas(this, [this] { mayHaveChanged(true); });
}

view::PrimaryScreen StripPlacement::primaryScreen() {
    // One reading for all of it: the work area and the screen it lies on belong together.
    const WorkAreas areas = workAreas();
    const QRect screen = areas.primaryScreen;
    const QRect area = areas.primaryWorkArea;
    return {screen.x(), screen.y(), area.y() - screen.y(), area.height(), screen.width()};
}

void StripPlacement::dock() {
    const auto at = view::docked(m_strip.width(), m_strip.height(), primaryScreen());
    m_strip.move(at.left, at.top);
    standDocked(m_strip.windowHandle());
    want(QPoint(at.left, at.top));
    m_docked = true;
    m_screenChanged = false;
}

void StripPlacement::want(QPoint place) {
    m_wanted = WantedPlace{place, {}, 0};
    m_wanted->since.start();
}

void StripPlacement::watchScreen(QScreen* screen) {
    const auto changed = [this] { mayHaveChanged(true); };
    connect(screen, &QScreen::geometryChanged, this, changed);
    connect(screen, &QScreen::availableGeometryChanged, this, changed);
}

void StripPlacement::mayHaveChanged(bool byScreen) {
    m_screenChanged = m_screenChanged || byScreen;
    if (m_strip.isVisible())
        m_settle->start();
}

void StripPlacement::moved() {
    mayHaveChanged(false);
}

void StripPlacement::keepInPlace() {
    if (!m_strip.isVisible() || QGuiApplication::screens().isEmpty())
        return;
    if (m_move.phase == MoveState::Phase::ByHand || pointerButtonHeld()) {
        m_settle->start(); // a move may still be going on: look again once it is over
        return;
    }
    // Where the program put the strip and the compositor had its own way: asked once more
    // by the compositor's own means, now that it has applied the change. It may have its way
    // again a moment later (a look may come between the program's move and the centring
    // that sway does as it maps the strip), so this holds for a few seconds and a few asks.
    // The move that follows brings this look again; a compositor that does not carry it out,
    // the answer.
    if (m_wanted && m_wanted->since.hasExpired(kCompositorGraceMs))
        m_wanted.reset();
    if (m_wanted && m_strip.pos() != m_wanted->place && m_wanted->asks < kCompositorAsks) {
        ++m_wanted->asks;
        const QPoint asked = m_wanted->place;
        if (placeThroughCompositor(m_strip.windowHandle(), asked, this, [this, asked](bool placed) {
                if (placed)
                    return;
                if (m_wanted && m_wanted->place == asked)
                    m_wanted.reset();
                mayHaveChanged(false);
            }))
            return;
    }
    // A docked strip keeps its corner through a change of the screens; any other change
    // of place tells anew whether it stands docked.
    if (m_screenChanged && m_docked) {
        dock();
        return;
    }
    m_screenChanged = false;
    m_docked = view::isDocked(m_strip.geometry(), primaryScreen());
    if (!m_docked && !view::titleWithinReach(m_strip.geometry(), m_title.height(), workAreas().all))
        dock(); // it has no title bar: there would be no other way to take hold of it
}

void StripPlacement::comeForward() {
    if (!m_strip.isVisible())
        return;
    m_strip.raise();
    keepInPlace();
}

bool StripPlacement::toggleView(int titleHeight, int bodyHeight) {
    const auto screen = primaryScreen();
    const auto next = view::toggled(m_strip.y(), m_strip.height(), screen, titleHeight, bodyHeight);
    // Two separate changes of the window, as the user sees them: height, then top.
    holdSize(QSize(m_strip.width(), next.height));
    m_strip.move(m_strip.x(), next.top);
    want(QPoint(m_strip.x(), next.top));
    m_docked = view::isDocked(m_strip.geometry(), screen);
    if (m_docked)
        standDocked(m_strip.windowHandle());
    return next.fullView;
}

void StripPlacement::holdSize(QSize size) {
    // The window says its size is fixed (ICCCM WM_NORMAL_HINTS: minimum = maximum): window
    // managers then offer no resizing, and tiling ones float it rather than fit it into a
    // tile. Said on the platform window only, before the window is resized, so that the
    // window manager takes the new size; the widget itself keeps no limits.
    if (QWindow* window = m_strip.windowHandle()) {
        window->setMaximumSize(window->maximumSize().expandedTo(size));
        window->setMinimumSize(size);
        window->setMaximumSize(size);
    }
    m_strip.resize(size);
}

void StripPlacement::notePress(const QMouseEvent& event) {
    m_move = MoveState{};
    m_move.pressGlobal = event.globalPosition().toPoint();
    m_move.button = event.button();
}

void StripPlacement::armMove() {
    m_move.phase = MoveState::Phase::Armed;
    m_move.origin = m_strip.pos();
}

bool StripPlacement::followPointer(const QMouseEvent& event) {
    using Phase = MoveState::Phase;
    const bool held = event.buttons() != Qt::NoButton;
    if (held && m_move.phase == Phase::Armed) {
        m_move.phase =
            startWindowManagerMove(m_strip.windowHandle(), m_move.pressGlobal, m_move.button)
                ? Phase::None
                : Phase::ByHand;
        m_docked = false; // the user takes it away; where it comes to rest tells anew
        m_wanted.reset();
    }
    if (held && m_move.phase == Phase::ByHand) {
        m_strip.move(m_move.origin + (event.globalPosition().toPoint() - m_move.pressGlobal));
        return true;
    }
    return false;
}

void StripPlacement::release(const QMouseEvent& event) {
    if (event.buttons() == Qt::NoButton)
        m_move.phase = MoveState::Phase::None;
}

} // namespace quarvel
