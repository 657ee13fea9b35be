#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

QString GetWindowsDir() {
    // The XDG base directory rules: an unset, empty or relative XDG_DATA_HOME means the default.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    QString folder = QDir::cleanPath(base + QStringLiteral("/Quarvel"));
    QDir().mkpath(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

namespace quarvel {

QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace quarvel
