// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QRect>

#include <functional>
#include <optional>

class QObject;
class QWindow;

namespace quarvel {

// Puts `window` on every workspace of the desktop (EWMH: on all desktops, and sticky) and
// puts it back there whenever the window manager or another program takes it off; a mark
// of asking for attention that the window manager puts on it is taken off again. Call
// it before the window is first mapped, when the window manager reads these wishes;
// calling it again does no harm.
void keepOnAllDesktops(QWindow* window);

// Hands the keyboard from `window` back to the window the user was in before: the topmost
// other window on the current workspace, activated as a pager or a switcher would.
void giveFocusBack(QWindow* window);

// For a window that is mapped refusing the keyboard (Qt::WindowDoesNotAcceptFocus: ICCCM
// WM_HINTS input False) and takes it later: until the window manager has taken `window` in
// (ICCCM: set its WM_STATE to a state other than withdrawn) and shown it (the window is
// viewable), the window does not offer to take the keyboard on request either (WM_TAKE_FOCUS
// is left out of its WM_PROTOCOLS), so that no window manager counts it as one that wants
// the keyboard when it decides where the keyboard goes, as it shows the window. Once it is
// shown, the protocol is offered again and `shown` is called, once; where no display server
// tells, at once. Call it before the window is first mapped; it stops with `context`.
void refuseKeyboardUntilShown(QWindow* window, QObject* context, std::function<void()> shown);

// The desktop's work areas as windows are placed in them: each monitor less what docks and
// panels reserve on it. Qt's own idea of it falls short where there are several monitors
// (it is then the whole screen), so on X11 it is worked out as desktops do. Read anew at
// every call.
struct WorkAreas {
    QRect primaryScreen;   // the primary monitor, taskbars included
    QRect primaryWorkArea; // its work area; the whole monitor where nothing is reserved
    QList<QRect> all;      // every monitor's work area, the primary's first
};
WorkAreas workAreas();

// Qt's own idea of the work areas: each screen's available geometry. What workAreas() gives
// where the platform tells nothing better.
WorkAreas screenWorkAreas();

// The same work areas in the display server's own pixels, which a scale that is not a whole
// number makes finer than Qt's; none where the program does not talk to the server itself.
std::optional<WorkAreas> workAreasInDisplayPixels();

// Calls `changed` whenever the work areas may have changed in ways Qt's screens do not
// tell: a dock window reserves more or less of the screen, comes or goes. Stops with
// `context`.
void watchWorkAreas(QObject* context, std::function<void()> changed);

} // namespace quarvel
