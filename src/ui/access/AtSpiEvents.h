#pragma once

class QAccessibleInterface;
class QString;

namespace quarvel {

// Events for assistive technology on the desktop's accessibility bus (AT-SPI) that Qt's
// bridge sends wrongly or not at all, sent beside it. Sent on the bridge's own connection,
// so that they come from the program as the bridge's events do; nothing is sent while no
// bridge is connected.

// Tells that `control` became visible, or no longer is. Qt's bridge reports "visible" and
// "showing" together in a control's states, but on a change it sends "showing" alone: a
// client that keeps what the events told it (a screen reader does) would keep the old
// "visible" for ever.
void announceVisible(QAccessibleInterface* control, bool visible);

// Tells that `control` is now named `name`. The bridge of Qt 6.4 sends the change with the
// object where the new name belongs (AT-SPI's object:property-change:accessible-name carries
// the name as its data): a screen reader then has nothing to say, and a client that keeps
// names keeps none.
void announceName(QAccessibleInterface* control, const QString& name);

} // namespace quarvel
