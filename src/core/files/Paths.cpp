// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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
namespace {

// The process's umask, read without changing it: setting it to read it back, as umask()
// alone can, would give a file that another thread makes meanwhile the wrong mode.
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask);
        }
    }
    const mode_t mask = ::umask(0); // kernels before 4.7 do not tell
    ::umask(mask);
    return mask;
}

} // namespace

QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    // Not QSaveFile: it buffers the bytes, and a write that fails as the buffer is flushed
    // on commit (a full disk) goes unnoticed, so that it renames an empty file over the old
    // one. Here every write and the sync are checked before the rename.
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const auto systemError = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    // A link stays a link: the file it leads to is replaced.
    const QFileInfo info(path);
    const QString target =
        info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : path;
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return fail(file.errorString());
    const int fd = file.handle();
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(systemError());
        done += written;
    }
    // The old file's mode, or the usual one of a new file.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(target).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode = 0666 & ~currentUmask();
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return fail(systemError());
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(target).constData()) != 0)
        return fail(systemError());
    file.setAutoRemove(false); // it is the file now
    // The rename itself out to the disk too, so that a crash right after it cannot undo it.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(target).path()).constData(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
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
