#include "DesktopOpener.h"

#include <QProcess>

namespace quarvel {

void openWithDesktop(const QString& target) {
    QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

} // namespace quarvel
