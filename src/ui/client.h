#pragma once

#include <QString>

#include <functional>

class TApplication;
class TTickerForm;

extern TTickerForm* TickerForm;

namespace client {

using ErrorReporter = std::function<void(const QString& message)>;

// Shows `message` in an error message box; used when the windows cannot be created.
void showStartupError(const QString& message);

struct StartupHooks {
    // Runs once the three windows exist, still inside window creation: an exception
    // thrown here is a failure to create the windows.
    std::function<void()> windowsCreated;
    ErrorReporter report = showStartupError;
};

// The program: names the application, creates the ticker window, the Settings window and
// the Log window in that order, shows the ticker window (which prepares the ticker before
// the event loop starts), runs the event loop and returns the exit code. A failure while
// the windows are created is reported and ends the program with exit code 1.
int run(TApplication& app, const StartupHooks& hooks = {});

// On a Wayland desktop a client may not place itself or stay on top: ask Qt for its X11
// platform (XWayland) when a display is there and the user has not chosen a platform.
void preferX11OnWayland();

} // namespace client
