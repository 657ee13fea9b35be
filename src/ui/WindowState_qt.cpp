#include "WindowState.h"

namespace quarvel {

// Qt has no setting of its own for a window on all workspaces; where there is no X11 the
// window stays where the platform puts it.
void keepOnAllDesktops(QWindow*) {}

} // namespace quarvel
