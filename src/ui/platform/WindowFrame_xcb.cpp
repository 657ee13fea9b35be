// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowFrame.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "X11Properties.h"

namespace {

namespace x11 = quarvel::x11;

constexpr uint32_t kWithdrawnState = 0; // ICCCM WM_STATE

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> Owned<Reply> own(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

// For a window manager that does not announce its frames: the frame is the window's
// topmost ancestor below the root, and the window's place in it and the two sizes give
// the sides. A frame that does not yet reach around the window gives sides below zero,
// which the caller turns down.
std::optional<QMargins> measuredFrame(xcb_connection_t* connection, xcb_window_t window) {
    xcb_window_t frame = window;
    for (int depth = 0; depth < 16; ++depth) {
        auto tree =
            own(xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    if (frame == window)
        return QMargins(); // not reparented: a window manager that draws no frame
    auto inside =
        own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    auto outside =
        own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr));
    auto offset = own(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, frame, 0, 0), nullptr));
    if (!inside || !outside || !offset)
        return std::nullopt;
    const int border = outside->border_width;
    const int left = offset->dst_x + border;
    const int top = offset->dst_y + border;
    return QMargins(left, top, outside->width + 2 * border - left - inside->width,
                    outside->height + 2 * border - top - inside->height);
}

} // namespace

namespace quarvel {

std::optional<QMargins> finishedFrame(QWindow* window) {
    if (!window || !window->handle())
        return std::nullopt;
    // Other platforms may offer the X11 interface too (offscreen does), without a connection.
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!native || !native->connection())
        return window->frameMargins();
    xcb_connection_t* connection = native->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    // A window manager marks the windows it manages with WM_STATE (ICCCM); until then
    // there is no frame to speak of, only one being made.
    const QList<uint32_t> state = x11::values(connection, id, x11::atom(connection, "WM_STATE"));
    if (state.isEmpty() || state.first() == kWithdrawnState)
        return std::nullopt;
    // One that announces its frames (EWMH) sets _NET_FRAME_EXTENTS once it has decided on
    // the frame; the window tree may show a frame that is still being sized.
    const xcb_atom_t extents = x11::atom(connection, "_NET_FRAME_EXTENTS");
    if (x11::values(connection, root, x11::atom(connection, "_NET_SUPPORTED")).contains(extents)) {
        const QList<uint32_t> sides = x11::values(connection, id, extents);
        if (sides.size() != 4)
            return std::nullopt;
        // Left, right, top, bottom; a side too large for an int comes out below zero.
        return QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                        static_cast<int>(sides[1]), static_cast<int>(sides[3]));
    }
    return measuredFrame(connection, id);
}

} // namespace quarvel
