#pragma once

class QWindow;

namespace quarvel {

// Puts `window` on every workspace of the desktop (EWMH: on all desktops, and sticky) and
// puts it back there whenever the window manager or another program takes it off. Call
// it before the window is first mapped, when the window manager reads these wishes;
// calling it again does no harm.
void keepOnAllDesktops(QWindow* window);

} // namespace quarvel
