// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StripKeyboard.h"

#include <QKeyEvent>
#include <QWindow>

#include <utility>

#include "application/Application.h"
#include "controls/ControlSurface.h"
#include "controls/GraphicControl.h"
#include "platform/WindowState.h"

namespace quarvel {

StripKeyboard::StripKeyboard(ControlSurface& strip, const GraphicControl& menuButton,
                             Actions actions)
    : m_strip(strip), m_menuButton(menuButton), m_actions(std::move(actions)) {}

void StripKeyboard::refuseUntilShown() {
    refuseKeyboardUntilShown(m_strip.windowHandle(), &m_strip, [this] { accept(); });
}

bool StripKeyboard::keyPress(const QKeyEvent& event) {
    const int key = event.key();
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    if (key == Qt::Key_Escape) {
        giveFocusBack(m_strip.windowHandle());
    } else if (key == Qt::Key_Menu || (key == Qt::Key_F10 && shift)) {
        guarded(&m_strip, [this] { m_actions.openMenuBesideButton(); });
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // The control that has the keyboard does what a click on it does; the menu button
        // opens the menu beside itself, as its press does.
        GraphicControl* control = m_strip.focusedControl();
        if (control == &m_menuButton)
            guarded(&m_strip, [this] { m_actions.openMenuBesideButton(); });
        else if (control && control->OnClick)
            guarded(&m_strip, [control] { control->OnClick(control); });
    } else if (key == Qt::Key_Down || key == Qt::Key_Right) {
        m_actions.focusNext(true);
    } else if (key == Qt::Key_Up || key == Qt::Key_Left) {
        m_actions.focusNext(false);
    } else {
        return false;
    }
    return true;
}

void StripKeyboard::accept() {
    // The keyboard at start: the strip is mapped as a window that takes no keyboard input
    // (ICCCM WM_HINTS input False, and no WM_TAKE_FOCUS until the window manager has taken
    // it in and shown it; see refuseKeyboardUntilShown), so that every window manager leaves
    // the keyboard where the user has it. Not merely until it is taken in: mutter marks the
    // window as its own some milliseconds before it maps it, and gives a window that takes
    // input by then the keyboard. A user time of 0 (EWMH _NET_WM_USER_TIME, Qt's way of
    // showing without activating) is not asked for: IceWM and Fluxbox give every new window
    // that takes input the keyboard whatever its user time, and KWin marks a window mapped
    // with user time 0 as asking for attention (its taskbar flashes). Once shown, the strip
    // says it takes input, so that the window switcher (Alt+Tab) lists it and gives it
    // the keyboard; activationChanged then hands the keyboard to its first control. Said on
    // the platform window alone: the widget takes the same flags without being made anew,
    // which would hide it.
    QWindow* window = m_strip.windowHandle();
    if (!window || !window->flags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return;
    window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    m_strip.overrideWindowFlags(m_strip.windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
}

void StripKeyboard::activationChanged() {
    // Given the keyboard by the window switcher: the strip takes it, on its first control.
    if (m_strip.isActiveWindow() && !m_strip.hasFocus())
        m_strip.setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace quarvel
