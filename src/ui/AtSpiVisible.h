#pragma once

class QAccessibleInterface;

namespace quarvel {

// Tells assistive technology on the desktop's accessibility bus that `control` became
// visible, or no longer is. Qt's bridge reports "visible" and "showing" together in a
// control's states, but on a change it sends "showing" alone: a client that keeps what the
// events told it (a screen reader does) would keep the old "visible" for ever. Sent on the
// bridge's own connection, so that it comes from the program as the bridge's events do;
// nothing is sent while no bridge is connected.
void announceVisible(QAccessibleInterface* control, bool visible);

} // namespace quarvel
