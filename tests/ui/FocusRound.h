// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

namespace testing {

// The strip's links, the labels that react to a click, in reading order.
inline const QStringList kLinks = {"Content14", "Content15", "Content16", "Content22",
                                   "Content23", "Content24", "Content25"};

// The round the keyboard goes in the full view, as Tab and the arrow keys take it: the menu
// button, then the links. Shift+Tab goes it the other way; past either end it comes round.
// The tests' own word for the order, not the program's.
inline const QStringList kFocusRound = QStringList{"Image5"} + kLinks;

// The control STEPS on in the round from the menu button (back, where STEPS is negative).
inline QString focusRoundAt(int steps) {
    const int size = int(kFocusRound.size());
    return kFocusRound.at(((steps % size) + size) % size);
}

// The control after NAME in the round.
inline QString focusRoundAfter(const QString& name) {
    return focusRoundAt(int(kFocusRound.indexOf(name)) + 1);
}

} // namespace testing
