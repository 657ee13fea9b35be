// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWindow;

namespace quarvel {

// Keeps what Qt believes of where `window` stands equal to where the display server has it.
// Qt reads a window's place when it hears of a change of the window itself; a window
// manager that puts the window into a frame, and places the frame after that, may leave Qt
// with the place the window had inside a frame not yet placed (the screen's corner), and
// everything that reads the place from Qt (a menu opened beside a control, what assistive
// technology is told) would be wrong until the next move. Call it once the window exists;
// it stops with the window.
void keepPlaceTrue(QWindow* window);

// Where the display's pixels are finer than Qt's (a scale such as 1.5), a window placed in
// Qt's whole pixels may stand one display pixel off the edges it should share. Moves a
// docked `window` by less than one of Qt's pixels so that its right edge is the primary
// screen's right edge and its bottom edge the bottom of that screen's work area, or, where it
// is taller than the work area, its top edge the work area's top, in the display's pixels.
// Nothing to do at whole-number scales.
void standDocked(QWindow* window);

} // namespace quarvel
