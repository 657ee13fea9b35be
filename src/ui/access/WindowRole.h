// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>

class QWidget;

namespace quarvel {

// Gives a top-level window the role assistive technology announces it by: a plain widget
// window is a "filler" to it, whose title a screen reader does not read. Call in the window's
// constructor; an interface made for it before (by Qt itself, or by assistive technology)
// gives way to one with the role.
void setAccessibleWindowRole(QWidget* window, QAccessible::Role role);

} // namespace quarvel
