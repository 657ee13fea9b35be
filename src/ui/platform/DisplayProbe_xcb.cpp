// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DisplayProbe.h"

#include <xcb/xcb.h>

namespace quarvel {

X11DisplayProbe::~X11DisplayProbe() {
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11DisplayProbe::opens(const std::string& name) {
    if (m_connection)
        xcb_disconnect(m_connection);
    // libxcb reads XAUTHORITY for the key, as Qt's connection does.
    m_connection = xcb_connect(name.c_str(), nullptr);
    if (!xcb_connection_has_error(m_connection))
        return true;
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    return false;
}

} // namespace quarvel
