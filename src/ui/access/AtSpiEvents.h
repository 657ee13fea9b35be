// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QAccessibleInterface;

namespace quarvel {

// Events for assistive technology on the desktop's accessibility bus (AT-SPI) that Qt's
// bridge sends wrongly or not at all, sent beside it. Sent on the bridge's own connection,
// so that they come from the program as the bridge's events do; nothing is sent while no
// bridge is connected.

// Tells that `control` became visible, or no longer is. Qt's bridge reports "visible" and
// "showing" together in a control's states, but on a change it sends "showing" alone (6.4
// and 6.8 alike): a client that keeps what the events told it (a screen reader does) would
// keep the old "visible" for ever. Were a later bridge to send it too, this one would repeat
// a state the client holds already.
void announceVisible(QAccessibleInterface* control, bool visible);

// Tells each new name that the bridge tells without it, with it. AT-SPI's
// object:property-change:accessible-name carries the new name as its data; the bridge of
// Qt 6.4 sends the object where the name belongs instead, and a screen reader then has nothing
// to say, while a client that keeps names keeps none. The bridge of Qt 6.8 sends the name, and
// a second event would only say it again. Which kind runs is heard from the bridge itself:
// the program listens to the name changes it sends on the accessibility bus, and each one
// that came without the name is sent again, with the name the object has then. Call before
// a name change is told; it starts listening once the bridge is connected, and a later call
// adds nothing.
void mendNameChanges();

} // namespace quarvel
