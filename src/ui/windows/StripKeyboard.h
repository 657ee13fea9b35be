// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The ticker strip and the keyboard, for a reader who does without the mouse.
//
// - At start the strip takes no keyboard: it is mapped as a window that takes no input, so
//   that every window manager leaves the keyboard where the user has it (IceWM and Fluxbox
//   give any new window that takes input the keyboard, mutter one that takes input by the
//   time it maps it). Once the window manager has taken it in and shown it, it says it takes
//   input, so that the window switcher (Alt+Tab) lists it.
// - Given the keyboard by the window switcher, it takes it on its first control.
// - Escape gives the keyboard back to the topmost other window.
// - The Menu key and Shift+F10 open the menu beside the menu button, on its first item.
// - Return, Enter and Space do what a click on the control with the keyboard does; on the
//   menu button, they open the menu beside it, as its press does.
// - Down and Right go to the next control, Up and Left to the one before, round the
//   strip's controls in reading order.
// - Any other key is the surface's.

#include <functional>

class QKeyEvent;

namespace quarvel {

class ControlSurface;
class GraphicControl;

class StripKeyboard {
public:
    struct Actions {
        std::function<void()> openMenuBesideButton;
        std::function<void(bool next)> focusNext; // to the next (true) or previous control
    };
    // `strip` and `menuButton` outlive this.
    StripKeyboard(ControlSurface& strip, const GraphicControl& menuButton, Actions actions);

    // Refuses the keyboard until the window manager has taken the strip in and shown it;
    // asked before the strip is mapped.
    void refuseUntilShown();
    // True when the key was the strip's, and so is no one else's.
    bool keyPress(const QKeyEvent& event);
    // After the surface has seen a change of activation.
    void activationChanged();

private:
    void accept();

    ControlSurface& m_strip;
    const GraphicControl& m_menuButton;
    Actions m_actions;
};

} // namespace quarvel
