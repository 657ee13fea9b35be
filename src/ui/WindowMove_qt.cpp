#include "WindowMove.h"

#include <QWindow>

namespace quarvel {

bool startWindowManagerMove(QWindow* window, const QPoint&, Qt::MouseButton) {
    return window && window->startSystemMove();
}

} // namespace quarvel
