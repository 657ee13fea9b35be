// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcessEnvironment>

// The desktop session's message bus, as the ticker meets it. Qt reaches for the session bus
// (accessibility, the desktop's proxy settings); with none there, libdbus "autolaunches" a
// bus daemon of its own, which then outlives the ticker. The ticker needs no bus of its
// own: its single-instance socket is a plain local socket, and a screen reader's bus is
// found through the session's bus or AT_SPI_BUS_ADDRESS.
namespace quarvel::sessionbus {

// The value that keeps libdbus from starting a bus: an address of no known transport.
inline constexpr char kNoBus[] = "disabled:";

// Before Qt starts: when DBUS_SESSION_BUS_ADDRESS is unset and no user bus listens at
// $XDG_RUNTIME_DIR/bus (which libdbus finds by itself), sets the variable to kNoBus.
void preventAutolaunch();

// The environment for a program the ticker starts: the variable set by preventAutolaunch
// is taken out again, so that the program finds a bus as it would have without the ticker.
QProcessEnvironment forChildren();

} // namespace quarvel::sessionbus
