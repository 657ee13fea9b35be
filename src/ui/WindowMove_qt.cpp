#include "WindowMove.h"

#include <QWindow>

bool startWindowManagerMove(QWindow* window, const QPoint&, Qt::MouseButton) {
    return window && window->startSystemMove();
}
