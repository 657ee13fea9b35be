// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuitGate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include <utility>

namespace quarvel {
namespace {
QuitGate* g_gate = nullptr;
}

QuitGate::QuitGate(QObject* parent) : QObject(parent) {
    Q_ASSERT(g_gate == nullptr);
    g_gate = this;
    QCoreApplication::instance()->installEventFilter(this);
}

QuitGate::~QuitGate() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    g_gate = nullptr;
}

QuitGate* QuitGate::instance() {
    return g_gate;
}

QuitGate::NestedWait::NestedWait() {
    if (g_gate)
        g_gate->enter();
}

QuitGate::NestedWait::~NestedWait() {
    if (g_gate)
        g_gate->leave();
}

int QuitGate::runNested(QEventLoop& loop) {
    NestedWait wait;
    return loop.exec();
}

bool QuitGate::quitHeld() {
    return g_gate && g_gate->m_held;
}

void QuitGate::enter() {
    ++m_depth;
    // A quit posted again and not yet taken: the loop about to start drops the application's
    // posted quits as it begins (QEventLoop::exec does), so it is held again here, and
    // posted once more when this wait is over.
    if (std::exchange(m_posted, false))
        m_held = true;
}

void QuitGate::leave() {
    if (--m_depth > 0 || !m_held)
        return;
    m_held = false;
    // Posted, not sent: it is taken by whichever loop runs next, which is the main loop
    // unless the caller starts another nested wait first (then it is held again).
    m_posted = true;
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
}

bool QuitGate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        m_posted = false;
        if (m_depth > 0) {
            m_held = true;
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quarvel
