// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The ticker's command line, read before Qt is started: answering --help or --version needs
// no display, and reads and writes no file. What it says is in the language of
// translations::use (the translations are built into the program).
namespace quarvel::commandline {

struct Answer {
    std::string out;         // for standard output
    std::string err;         // for standard error
    std::optional<int> exit; // end with this code at once; empty: start the ticker
    // What Qt's options choose, as Qt reads them ("-platform NAME", "--display NAME"); empty
    // where the option is not given.
    std::string platform;
    std::string display;
};

// What the program does with `arguments` (argv without the program's name). Qt's own
// options for the display and the look (-display, -platform, -style, with their value)
// are let through for Qt to take. `-session ID` is how a session manager restores a client
// it saved; the ticker is started at login by its autostart entry alone, so a restored
// session ends at once, quietly, rather than start a second or an unwanted ticker.
Answer read(const std::vector<std::string>& arguments, const std::string& version,
            const std::string& infoUrl);

std::string usage();

// Where the ticker is to be shown, as the environment names it.
struct DisplayEnvironment {
    std::string qtPlatform;     // QT_QPA_PLATFORM
    std::string display;        // DISPLAY
    std::string waylandDisplay; // WAYLAND_DISPLAY
};

// Whether a display named so can be reached; asked only of the displays that are named.
using DisplayProbe = std::function<bool(const std::string& name)>;

struct DisplayChoice {
    // What to say before ending with 1 when there is no display to show the ticker on;
    // empty: start.
    std::string noDisplay;
    // Ask Qt for its X11 platform: on a Wayland desktop a client may neither place itself
    // nor stay on top, so where the X display (XWayland) opens it is the one.
    bool preferX11 = false;
};

// Before Qt starts, since Qt without a display aborts with a word about reinstalling. A
// platform the user chose (QT_QPA_PLATFORM, -platform) is left to Qt. Otherwise the X
// display (-display, else DISPLAY) is shown on where it opens, else the Wayland display
// where it answers; with neither, the answer says so and how to start the ticker in a
// desktop session.
DisplayChoice chooseDisplay(const Answer& options, const DisplayEnvironment& environment,
                            const DisplayProbe& x11Opens, const DisplayProbe& waylandAnswers);

// Whether the Wayland display `name` (WAYLAND_DISPLAY: a socket's name in `runtimeFolder`,
// or its path) takes a connection.
bool waylandDisplayAnswers(const std::string& name, const std::string& runtimeFolder);

} // namespace quarvel::commandline
