// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

struct xcb_connection_t;

namespace quarvel {

// Whether an X display opens, asked before Qt is started: Qt without a display to connect to
// aborts. The connection stays open as long as the probe lives, so that an X server whose last
// client would be the probe does not start over just as the program connects for real.
class X11DisplayProbe {
public:
    X11DisplayProbe() = default;
    ~X11DisplayProbe(); // NOLINT(performance-trivially-destructible): the X11 half disconnects
    X11DisplayProbe(const X11DisplayProbe&) = delete;
    X11DisplayProbe& operator=(const X11DisplayProbe&) = delete;

    // Whether the display `name` (as DISPLAY names it) takes this user's connection. Where the
    // program does not talk to X itself, true: Qt then finds out.
    bool opens(const std::string& name);

private:
    [[maybe_unused]] xcb_connection_t* m_connection = nullptr; // the X11 half's only
};

} // namespace quarvel
