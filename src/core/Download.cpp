#include "Download.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quarvel {

ExclusiveFile::ExclusiveFile(const QString& path) {
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        throw LocalCopyError(QStringLiteral("%1 cannot be opened: %2")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(errno)))
                                 .toStdString());
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(m_fd);
        m_fd = -1;
        throw LocalCopyError(
            code == EWOULDBLOCK
                ? QStringLiteral("%1 is held by another download").arg(path).toStdString()
                : QStringLiteral("%1 cannot be locked: %2")
                      .arg(path, QString::fromLocal8Bit(std::strerror(code)))
                      .toStdString());
    }
}

ExclusiveFile::~ExclusiveFile() {
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

namespace {

// New files that a download killed before it finished left beside `path`. Only a holder
// of the lock may call this: no other download is writing one then.
void removeLeftovers(const QString& path) {
    const QFileInfo target(path);
    const QDir folder = target.dir();
    // Plain string tests rather than a pattern: matching patterns would load a regular
    // expression engine into a program that runs for weeks, for a handful of names.
    const QString prefix = target.fileName() + QStringLiteral(".download-");
    constexpr qsizetype kRandomPart = 6; // QTemporaryFile's XXXXXX
    const auto alphanumeric = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    };
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
        if (name.size() != prefix.size() + kRandomPart || !name.startsWith(prefix))
            continue;
        if (std::all_of(name.cbegin() + prefix.size(), name.cend(), alphanumeric))
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

http::Result downloadFile(http::HttpClient& client, const QUrl& url, const QString& path) {
    ExclusiveFile hold(path);
    removeLeftovers(path);
    auto failed = [](const QString& why) {
        http::Result result;
        result.outcome = http::Outcome::WriteFailed;
        result.message = QStringLiteral("the download cannot be stored: %1").arg(why);
        return result;
    };
    // The body goes to a new file beside the old one; without a complete answer it is
    // thrown away, and the old file stays as it was.
    QTemporaryFile received(path + QStringLiteral(".download-XXXXXX"));
    if (!received.open())
        return failed(received.errorString());
    http::Result result = client.get(url, &received);
    if (!result.ok())
        return result;
    if (!received.flush() || ::fsync(received.handle()) != 0)
        return failed(received.errorString());
    if (::rename(QFile::encodeName(received.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    received.setAutoRemove(false);
    return result;
}

} // namespace quarvel
