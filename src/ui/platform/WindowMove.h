// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPoint>
#include <Qt>

#include <functional>

class QObject;
class QWindow;

namespace quarvel {

// Hands an interactive move of `window` to the window manager, as if its title bar had been
// pressed at `pressGlobal` with `button`: the window then follows the pointer from that
// press on until the button is released. Returns false where no window manager takes the
// move; the caller then moves the window itself.
bool startWindowManagerMove(QWindow* window, const QPoint& pressGlobal, Qt::MouseButton button);

// Whether a mouse button is held down now, as the display server sees it: also while the
// window manager holds the pointer for a move, when the program gets no mouse events.
bool pointerButtonHeld();

// Where the compositor may take no place a window asks for but has a command channel of its
// own (sway, which centres a floating X11 window at every configure request, and i3, which
// keeps a floating window where a rule of the user's put it), asks it there to put
// `window`'s top-left corner at `topLeft` (in Qt's window coordinates). Returns whether it
// asked; false where there is no such channel. The answer comes later, to `done` (whether
// the compositor carried the move out), unless `context` is gone by then; nothing waits.
bool placeThroughCompositor(QWindow* window, const QPoint& topLeft, QObject* context,
                            std::function<void(bool)> done);

// Where the compositor shows a window, and takes the pointer for it, by the size it saw the
// window draw in, and may have seen none yet when it mapped the window (sway 1.10 shows an
// X11 window that has not drawn again since then half its size off its place, and clicks
// there reach the window below): calls `redraw` once the compositor has mapped `window`, so
// that it sees the window draw. Asks without waiting, for a few seconds at most; does
// nothing where there is no such compositor. Stops with `context`.
void redrawOnceMapped(QWindow* window, QObject* context, std::function<void()> redraw);

} // namespace quarvel
