// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>

#include <functional>
#include <optional>

class QAccessibleInterface;
class QWindow;

namespace quarvel {

// In which pixels the desktop's accessibility bridge takes the boxes interfaces give it.
// Assistive technology measures the screen in the display's own pixels, as the window system
// does (a magnifier, a pointer review, a sighted helper's highlight). Qt's AT-SPI bridge hands
// a box on as the interface gives it (Qt 6.4 and 6.8 alike), and on a scaled screen Qt's
// pixels are larger than the display's, so an interface gives its box in the display's
// pixels itself. A bridge that turned Qt's pixels into the display's would scale such a box
// twice. Which kind runs is asked of the bridge itself, as a screen reader asks it: the box
// of a probe on the window, whose box in Qt's pixels is known.

// Whether boxes on `window` go to the bridge in the display's pixels: true where it hands them
// on as they are, false where it turns Qt's pixels into the display's itself. Asked once, when
// there is a bridge and `window` is on a scaled screen (on an unscaled one both are the same);
// until then, the answer of every bridge known: true.
bool boxesInDisplayPixels(QWindow* window);

// How the bridge is asked: its answer for the box of `probe` (a null box where it gives none),
// or none where there is no bridge to ask. By default over the bridge's own connection to the
// accessibility bus, where the bridge is this program's object and answers in place. A test puts a
// stand-in here (an empty one puts the bridge back); either way the answer known is forgotten.
using BridgeBoxQuestion = std::function<std::optional<QRect>(QAccessibleInterface* probe)>;
void askBridgeWith(BridgeBoxQuestion asked);

} // namespace quarvel
