// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>

// What the X11 implementations of the window-manager interfaces share: atoms, a window's
// 32-bit properties, and requests to the window manager (EWMH client messages).
namespace quarvel::x11 {

// The atom of `name`; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// The 32-bit values of a window's property; empty when it is not set.
QList<uint32_t> values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name);

// The bytes of a window's 8-bit property (a string); empty when it is not set.
QByteArray text(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name);

// Asks the window manager, on behalf of `window`, with the client message `type` and its
// five data words, sent to the root window as EWMH wants.
void askWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                      xcb_atom_t type, std::initializer_list<uint32_t> data);

} // namespace quarvel::x11
