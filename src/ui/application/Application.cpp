// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Application.h"

#include <stdexcept>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), m_quitGate(std::make_unique<quarvel::QuitGate>()),
      m_worker(std::make_unique<quarvel::Worker>()) {
    // Only the ticker window ends the program; hiding the last other window must not.
    setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() = default;

TApplication* TApplication::instance() {
    return qobject_cast<TApplication*>(qApp);
}

void TApplication::setTitle(const QString& title) {
    setApplicationName(title);
}

QString TApplication::title() const {
    return applicationName();
}

void TApplication::Terminate() {
    // One request at a time: closing the windows while the quit is carried out closes the
    // ticker window too, which asks again.
    if (m_quitPending)
        return;
    m_quitPending = true;
    postEvent(this, new QEvent(QEvent::Quit));
}

bool TApplication::event(QEvent* event) {
    if (event->type() != QEvent::Quit)
        return QApplication::event(event);
    m_quitting = true;
    const bool handled = QApplication::event(event);
    m_quitting = false;
    m_quitPending = false;
    return handled;
}

void TApplication::handleException(QObject* sender, const std::exception& error) {
    if (m_onException)
        m_onException(sender, error);
}

void TApplication::setExceptionHandler(ExceptionHandler handler) {
    m_onException = std::move(handler);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // The last net: an exception thrown by a handler that was not wrapped in guarded().
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        handleException(receiver, error);
    } catch (...) {
        handleException(receiver, std::runtime_error("unknown error"));
    }
    return false;
}

TApplicationEvents::TApplicationEvents(TApplication::ExceptionHandler onException) {
    if (auto* app = TApplication::instance())
        app->setExceptionHandler(std::move(onException));
}

TApplicationEvents::~TApplicationEvents() {
    if (auto* app = TApplication::instance())
        app->setExceptionHandler({});
}
