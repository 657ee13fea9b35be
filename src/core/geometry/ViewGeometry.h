// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QRect>

// Where the strip stands and how tall it is. Positions are desktop coordinates, as the
// window system gives them; the strip measures in the primary screen's own frame (x from
// its left edge, y from its top), so on a desktop where the primary screen does not start
// at 0,0 everything below is shifted by that screen's origin.
namespace quarvel::view {

struct Position {
    int left;
    int top;
    friend bool operator==(const Position&, const Position&) = default;
};

// The primary screen as the strip reads it, anew at every use.
struct PrimaryScreen {
    int x = 0; // the screen's origin on the desktop
    int y = 0;
    int workAreaTop = 0; // from the screen's top: a taskbar or bar at the top ends here
    int workAreaHeight = 0;
    int width = 0; // the whole screen, taskbars included

    // The bottom of the work area, wherever the work area begins: a bar at the top of the
    // screen leaves the strip standing on the screen's bottom, not floating above it.
    int dockLine() const { return y + workAreaTop + workAreaHeight; }
    // The top of the work area: the highest a strip that the program moves up may stand.
    int ceiling() const { return y + workAreaTop; }
    int right() const { return x + width; }
};

// Right edge on the screen's right edge, bottom edge on the dock line; size unchanged. A
// strip taller than the work area stands on the work area's top instead: its title strip,
// the one hold there is on it and where its menu opens, stays in sight, and what does not
// fit reaches below the dock line.
Position docked(int width, int height, const PrimaryScreen& screen);

struct Switch {
    int height;    // set first
    int top;       // then this
    bool fullView; // the view shown afterwards
    friend bool operator==(const Switch&, const Switch&) = default;
};

// One switch between the minimum view (title only) and the full view (title and body,
// overlapping by one row). The window counts as showing the full view exactly when it
// is taller than the title. A strip that stood on the dock line keeps standing on it;
// otherwise the minimum view shrinks towards its top edge and the full view grows down
// from it, unless that would reach below the dock line. A full view moved up onto the dock
// line that is taller than the work area stands on the work area's top instead (as docked
// does), and counts as docked when it goes back to the minimum view.
Switch toggled(int top, int height, const PrimaryScreen& screen, int titleHeight, int bodyHeight);

// Whether the strip stands where docking puts it, in whichever view.
bool isDocked(const QRect& strip, const PrimaryScreen& screen);

// The smallest piece of the title strip that must stay inside a work area for the user to
// take hold of the strip again: it has no title bar of its own.
inline constexpr int kReachable = 20;

// The columns at the title strip's left end that the menu button takes: a press there opens
// the menu and does not move the strip, so they are no hold for the hand.
inline constexpr int kMenuButtonColumns = 20;

// Whether a kReachable × kReachable piece of the title strip's grip (the window's top
// titleHeight rows, right of the menu button's columns) lies inside one work area.
bool titleWithinReach(const QRect& strip, int titleHeight, const QList<QRect>& workAreas);

} // namespace quarvel::view
