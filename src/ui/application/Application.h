// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

#include "desktop/QuitGate.h"
#include "desktop/Worker.h"

// The application object: the one event loop, the quit request, the worker for file work
// (made with it, ended with it), and the application-wide error policy. An exception that escapes
// an event handler is caught where the event is dispatched and handed to the exception handler of
// the application-events component; the handler is abandoned and the program goes on with the next
// event.
class TApplication : public QApplication {
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(QObject* sender, const std::exception& error)>;

    TApplication(int& argc, char** argv);
    ~TApplication() override;

    static TApplication* instance();

    void setTitle(const QString& title);
    QString title() const;

    // Asks the application to end: posts a quit request and returns at once. While a
    // nested wait runs, the request is held until control is back in the main loop.
    void Terminate();
    // True while the quit request is being carried out: the windows are being closed.
    bool isQuitting() const { return m_quitting; }
    // True from Terminate until the quit has been carried out.
    bool quitAsked() const { return m_quitPending; }

    // Hands `error`, raised while handling an event of `sender`, to the current handler.
    void handleException(QObject* sender, const std::exception& error);

    void setExceptionHandler(ExceptionHandler handler);

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;

private:
    bool m_quitPending = false;
    bool m_quitting = false;
    ExceptionHandler m_onException;
    std::unique_ptr<quarvel::QuitGate> m_quitGate;
    std::unique_ptr<quarvel::Worker> m_worker; // after the gate, which its waits use
};

// The application-events component of a window: while it lives, errors that escape event
// handlers go to its OnException.
class TApplicationEvents {
public:
    explicit TApplicationEvents(TApplication::ExceptionHandler onException);
    ~TApplicationEvents();
    TApplicationEvents(const TApplicationEvents&) = delete;
    TApplicationEvents& operator=(const TApplicationEvents&) = delete;
};

// Runs one event handler under the error policy. Every entry point of the program's own
// handlers goes through here, so that an exception never unwinds through Qt's frames.
template <typename Handler> void guarded(QObject* sender, Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        if (auto* app = TApplication::instance())
            app->handleException(sender, error);
    } catch (...) {
        if (auto* app = TApplication::instance())
            app->handleException(sender, std::runtime_error("unknown error"));
    }
}
