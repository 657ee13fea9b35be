#include "Download.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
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

http::Result downloadFile(http::HttpClient& client, const QUrl& url, const QString& path) {
    ExclusiveFile hold(path);
    QSaveFile received(path);
    if (!received.open(QIODevice::WriteOnly)) {
        http::Result failed;
        failed.outcome = http::Outcome::WriteFailed;
        failed.message =
            QStringLiteral("the download cannot be stored: %1").arg(received.errorString());
        return failed;
    }
    http::Result result = client.get(url, &received);
    if (result.ok() && !received.commit()) {
        result.outcome = http::Outcome::WriteFailed;
        result.message =
            QStringLiteral("the download cannot be stored: %1").arg(received.errorString());
    }
    return result; // without a commit the new file is thrown away
}

} // namespace quarvel
