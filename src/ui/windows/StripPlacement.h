// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where the ticker strip stands, and how it follows the desktop around it.
//
// - Docked: right edge on the right edge of the primary monitor, bottom edge on the dock
//   line (the bottom of that monitor's work area); a full view taller than the work area
//   stands on the work area's top instead. Every start docks anew: no place is saved.
// - A docked strip keeps its corner through every change of the screens and the work areas
//   (a monitor added or taken away, a panel that comes or goes, another resolution).
// - Moved away by the user, it stays where it was put, unless no 20 x 20 piece of its title
//   strip right of the menu button is left within a work area: it has no title bar, so it
//   would be out of reach, and it docks again. Any other change of place tells anew whether
//   it stands docked.
// - A change is looked at once the place has stayed unchanged for a moment and no mouse
//   button is held: a window manager's move ends without the program seeing the release.
// - Moving: a press on the title strip arms a move; the first motion with the button held
//   hands it to the window manager (not the press: a move started there takes the pointer
//   and the second press of a double-click never arrives), and where no window manager
//   takes it the strip follows the pointer by hand until the button is released.
// - The view switch changes the height, then the top, as two changes the user sees; the
//   strip says its size is fixed, so that window managers offer no resizing and tiling ones
//   float it.
// - Where the program put the strip and a compositor had its own way (sway centres a
//   floating window as it maps it and whose size changes; i3 keeps one where a rule of the
//   user's put it), the compositor is asked by its own means to put it there, for a few
//   seconds after the program placed it, three times at most.
// - Coming forward (a later start asked for this ticker): raised, then looked at as after
//   any change, so that a strip left out of reach docks again.

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QSize>

#include <optional>

#include "geometry/ViewGeometry.h"

class QMouseEvent;
class QScreen;
class QTimer;
class QWidget;

namespace quarvel {

class GraphicControl;

class StripPlacement : public QObject {
public:
    // `strip` is the window placed, `title` its title strip; both outlive this.
    StripPlacement(QWidget& strip, const GraphicControl& title);

    // Puts the strip in the corner of the primary monitor's work area.
    void dock();
    // Whether the strip counts as docked: it stands where docking or the view switch put
    // it, and so follows changes of the screen and the work area.
    bool docked() const { return m_docked; }
    // Switches between the minimum and the full view; true when the full view now shows.
    bool toggleView(int titleHeight, int bodyHeight);
    // Takes `size`, and tells the window manager that the window keeps it.
    void holdSize(QSize size);
    // Raised above the other windows, and docked again if out of reach.
    void comeForward();

    // The strip's own mouse and geometry events, handed on.
    void notePress(const QMouseEvent& event);
    void armMove(); // a press on the title strip
    // True when the motion moved the strip by hand, and so is no one else's.
    bool followPointer(const QMouseEvent& event);
    void release(const QMouseEvent& event);
    void moved();

    // The primary screen's origin on the desktop, its work area's top and height in its
    // frame, and its width, read anew at every use.
    static view::PrimaryScreen primaryScreen();

private:
    void watchScreen(QScreen* screen);
    void mayHaveChanged(bool byScreen);
    void keepInPlace();

    QWidget& m_strip;
    const GraphicControl& m_title;
    bool m_docked = false;
    bool m_screenChanged = false;
    QTimer* m_settle = nullptr;
    // Where the program last put the strip (docking, a switch of view), for a few seconds,
    // while a compositor may still have its own way (sway centres a floating window as it
    // maps it and after each change of size), unless the user takes it away; and how often
    // the compositor was asked for it.
    struct WantedPlace {
        QPoint place;
        QElapsedTimer since;
        int asks = 0;
    };
    std::optional<WantedPlace> m_wanted;
    void want(QPoint place);

    struct MoveState {
        enum class Phase { None, Armed, ByHand };
        Phase phase = Phase::None;
        QPoint pressGlobal;
        Qt::MouseButton button = Qt::NoButton;
        QPoint origin; // the window's place at the press
    };
    MoveState m_move;
};

} // namespace quarvel
