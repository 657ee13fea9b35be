#pragma once

#include <QPoint>
#include <Qt>

class QWindow;

namespace quarvel {

// Hands an interactive move of `window` to the window manager, as if its title bar had been
// pressed at `pressGlobal` with `button`: the window then follows the pointer from that
// press on until the button is released. Returns false where no window manager takes the
// move; the caller then moves the window itself.
bool startWindowManagerMove(QWindow* window, const QPoint& pressGlobal, Qt::MouseButton button);

// Whether a mouse button is held down now, as the display server sees it: also while the
// window manager holds the pointer for a move, when the program gets no mouse events.
bool pointerButtonHeld();

} // namespace quarvel
