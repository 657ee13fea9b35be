// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowState.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include "X11Properties.h"

namespace quarvel {

namespace {

constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr uint32_t kSourcePager = 2; // a request on the user's behalf (EWMH)

xcb_window_t rootOf(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

void giveFocusBack(QWindow* window) {
    auto* x11app = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11app ? x11app->connection() : nullptr;
    if (!window || !connection || !window->handle())
        return;
    const xcb_window_t root = rootOf(connection);
    const auto own = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t hidden = x11::atom(connection, "_NET_WM_STATE_HIDDEN");
    const xcb_atom_t dock = x11::atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t desktop = x11::atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const QList<uint32_t> current =
        x11::values(connection, root, x11::atom(connection, "_NET_CURRENT_DESKTOP"));
    // The window the user was in is, with click-to-focus and the switcher alike, the
    // topmost other window on this workspace: the one the window manager stacked just
    // below the strip when the strip took the keyboard.
    const QList<uint32_t> stacking =
        x11::values(connection, root, x11::atom(connection, "_NET_CLIENT_LIST_STACKING"));
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
        const xcb_window_t other = *it;
        if (other == own)
            continue;
        const QList<uint32_t> states =
            x11::values(connection, other, x11::atom(connection, "_NET_WM_STATE"));
        const QList<uint32_t> types =
            x11::values(connection, other, x11::atom(connection, "_NET_WM_WINDOW_TYPE"));
        const QList<uint32_t> onDesktop =
            x11::values(connection, other, x11::atom(connection, "_NET_WM_DESKTOP"));
        if (states.contains(hidden) || types.contains(dock) || types.contains(desktop))
            continue;
        if (!current.isEmpty() && !onDesktop.isEmpty() && onDesktop.first() != kAllDesktops &&
            onDesktop.first() != current.first())
            continue;
        x11::askWindowManager(connection, root, other, x11::atom(connection, "_NET_ACTIVE_WINDOW"),
                              {kSourcePager, XCB_CURRENT_TIME, own, 0, 0});
        xcb_flush(connection);
        return;
    }
    // No other window, or no window manager that keeps a list: the keyboard follows the
    // pointer again, as it does on a bare X server.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_CURRENT_TIME);
    xcb_flush(connection);
}

} // namespace quarvel
