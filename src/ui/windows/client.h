// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "TickerUnit.h"

class TApplication;
class TForm1;
class TlogForm;

namespace quarvel {

// The program's three windows, created in start-up order (the ticker window, the Settings
// window, the Log window), each hidden, and made known as TickerForm, Form1 and logForm
// for as long as they live; released in reverse order. If one cannot be created, those
// made before it are released and the error passes on.
class Windows {
public:
    explicit Windows(TickerDependencies dependencies = {});
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    TTickerForm& ticker() const { return *m_ticker.window; }
    TForm1& settings() const { return *m_settings.window; }
    TlogForm& log() const { return *m_log.window; }

private:
    // One window and the global name it is known by while it lives.
    template <typename Window> struct Owned {
        Owned(Window*& name, std::unique_ptr<Window> made);
        ~Owned();
        Window*& global;
        std::unique_ptr<Window> window;
    };
    Owned<TTickerForm> m_ticker;
    Owned<TForm1> m_settings;
    Owned<TlogForm> m_log;
};

using ErrorReporter = std::function<void(const QString& message)>;

// Shows `message` in an error message box; used when the windows cannot be created.
void showStartupError(const QString& message);

struct StartupHooks {
    // What the ticker window is given; the program's own unless a test gives others.
    TickerDependencies dependencies;
    // Runs once the three windows exist, still inside window creation: an exception
    // thrown here is a failure to create the windows.
    std::function<void()> windowsCreated;
    ErrorReporter report = showStartupError;
};

// The program: names the application, creates the three windows, shows the ticker window
// (which prepares the ticker before the event loop starts), runs the event loop and
// returns the exit code. A failure while the windows are created is reported and ends the
// program with exit code 1.
int run(TApplication& app, const StartupHooks& hooks = {});

} // namespace quarvel
