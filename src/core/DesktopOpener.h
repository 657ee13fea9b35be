#pragma once

#include <QString>

namespace quarvel {

// Hands `target` to the desktop's default opener (xdg-open), as one argument, unchanged and
// without a shell, and returns without waiting for it. The outcome is not examined.
void openWithDesktop(const QString& target);

} // namespace quarvel
