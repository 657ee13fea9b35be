// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMetaObject>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Reasons.h"
#include "desktop/Worker.h"
#include "files/ProfileFile.h"
#include "info/InfoKeys.h"

namespace quarvel {
namespace {

QString systemError(int code = errno) {
    return QString::fromLocal8Bit(std::strerror(code));
}

bool sameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

ExclusiveFile::ExclusiveFile(const QString& path) : m_path(path) {
    const QByteArray name = QFile::encodeName(path);
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        // Made here with the user's usual mode (0666 less the umask), or opened as it is.
        m_created = true;
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno == EEXIST) {
            m_created = false;
            m_fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
            if (m_fd < 0 && errno == ENOENT && attempt < kAttempts)
                continue; // removed in between
        }
        if (m_fd < 0) {
            const int code = errno;
            // A folder that takes no new file (read-only, or missing and not to be made) is
            // the cause: the file's own error would hide it.
            if (code == ENOENT || code == EROFS || code == EACCES)
                if (const QString refusal = newFileRefusal(QFileInfo(path).absolutePath());
                    !refusal.isEmpty())
                    throw LocalCopyError(refusal);
            throw LocalCopyError(
                reasons::text(reasons::Reason::CannotOpen).arg(path, systemError(code)));
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            ::close(m_fd);
            m_fd = -1;
            if (code == EWOULDBLOCK)
                throw LocalCopyError(reasons::text(reasons::Reason::HeldByAnother).arg(path),
                                     LocalCopyError::Cause::Held);
            throw LocalCopyError(
                reasons::text(reasons::Reason::CannotLock).arg(path, systemError(code)));
        }
        // The lock is on the file that was opened. Another download that ended in between
        // may have put a new file in its place; then the lock holds nothing, and the file
        // now there is taken afresh.
        struct stat held {};
        struct stat named {};
        if (::fstat(m_fd, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
            sameInode(held, named))
            return;
        ::close(m_fd);
        m_fd = -1;
        if (attempt >= kAttempts)
            throw LocalCopyError(reasons::text(reasons::Reason::BeingReplaced).arg(path),
                                 LocalCopyError::Cause::Held);
    }
}

ExclusiveFile::~ExclusiveFile() {
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

void ExclusiveFile::removeIfCreated() {
    if (m_created && m_fd >= 0)
        ::unlink(QFile::encodeName(m_path).constData()); // still held: no one else uses it
    m_created = false;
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

// Reads up to `size` bytes of `fd` from `offset`; fewer when the file ends, -1 on an error.
qint64 readAt(int fd, char* data, qint64 size, qint64 offset) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, data + done, static_cast<size_t>(size - done),
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Takes a response body as it arrives and compares it with the file already there. Only
// from the first difference on does it write a new file beside it (the part that matched
// copied in first), so that a body the file already holds makes no write at all. It works
// on the worker, one batch of the body at a time.
class BodyStore {
public:
    // `old` is the file already there, `oldSize` bytes long, or -1 when there is none.
    BodyStore(int old, qint64 oldSize, QString newFileTemplate)
        : m_old(old), m_oldSize(oldSize), m_template(std::move(newFileTemplate)) {}

    // Stores `size` bytes of the body; false, with error() set, when they cannot be stored.
    bool take(const char* data, qint64 size) {
        qint64 done = 0;
        if (!m_new) {
            done = matching(data, size);
            m_matched += done;
            if (done == size)
                return true;
            if (!diverge())
                return false;
        }
        if (m_new->write(data + done, size - done) != size - done) {
            m_error = m_new->errorString();
            return false;
        }
        return true;
    }

    // Whether the body so far is the whole of the old file, byte for byte.
    bool sameAsOld() const { return !m_new && m_oldSize >= 0 && m_matched == m_oldSize; }

    // The body in a new file, made now if it matched the old file so far; nullptr, with
    // error() set, when it cannot be made.
    QTemporaryFile* newFile() { return m_new || diverge() ? m_new.get() : nullptr; }

    const QString& error() const { return m_error; }

    // Removes the new file, unless it has taken the old one's place.
    void drop() { m_new.reset(); }

private:
    // How many of the `size` bytes at `data` are the old file's next bytes.
    qint64 matching(const char* data, qint64 size) {
        char buffer[16384];
        qint64 matched = 0;
        while (matched < size && m_oldSize >= 0) {
            const qint64 want = std::min(
                {qint64(sizeof buffer), size - matched, m_oldSize - (m_matched + matched)});
            if (want <= 0)
                break;
            const qint64 got = readAt(m_old, buffer, want, m_matched + matched);
            if (got <= 0)
                break; // unreadable or shorter than it was: a difference
            const qint64 same = std::mismatch(buffer, buffer + got, data + matched).first - buffer;
            matched += same;
            if (same < got)
                break;
        }
        return matched;
    }

    // Makes the new file and copies into it the part of the old one the body matched.
    bool diverge() {
        auto file = std::make_unique<QTemporaryFile>(m_template);
        if (!file->open()) {
            m_error = file->errorString();
            return false;
        }
        char buffer[65536];
        for (qint64 at = 0; at < m_matched;) {
            const qint64 got =
                readAt(m_old, buffer, std::min(qint64(sizeof buffer), m_matched - at), at);
            if (got <= 0) {
                m_error = QStringLiteral("the file already there cannot be read: %1")
                              .arg(got < 0 ? systemError() : QStringLiteral("it shrank"));
                return false;
            }
            if (file->write(buffer, got) != got) {
                m_error = file->errorString();
                return false;
            }
            at += got;
        }
        m_new = std::move(file);
        return true;
    }

    int m_old;
    qint64 m_oldSize;
    QString m_template;
    qint64 m_matched = 0;
    std::unique_ptr<QTemporaryFile> m_new;
    QString m_error;
};

// One download's hold on its file and what it has stored, made and used on the worker only.
struct LocalCopy {
    QString path;
    std::unique_ptr<ExclusiveFile> hold;
    qint64 oldSize = -1;
    mode_t mode = 0;
    std::unique_ptr<BodyStore> body;
};

// The receive stream on the GUI thread: it hands the body on to the worker as it comes and
// never waits. bytesToWrite() is what the worker has not stored yet, and bytesWritten() is
// emitted as it stores it, so that the client reads no further while the disk is far
// behind. Once storing has failed, writes fail with the reason.
class QueuedBody : public QIODevice {
public:
    explicit QueuedBody(std::shared_ptr<LocalCopy> copy) : m_copy(std::move(copy)) {
        m_shared = std::make_shared<Shared>();
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }

    // Why storing failed; empty while it has not.
    QString failure() const {
        const std::lock_guard lock(m_shared->mutex);
        return m_shared->failed ? m_shared->error : QString();
    }

    qint64 bytesToWrite() const override {
        const std::lock_guard lock(m_shared->mutex);
        return m_shared->pending.size() + m_shared->storing;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override {
        {
            const std::lock_guard lock(m_shared->mutex);
            if (m_shared->failed) {
                setErrorString(m_shared->error);
                return -1;
            }
            m_shared->pending.append(data, size);
            if (std::exchange(m_shared->drainAsked, true))
                return size; // a drain is on its way: it takes these too
        }
        // Without a worker the drain runs at once, and takes the lock itself.
        Worker::post(
            [shared = m_shared, copy = m_copy, device = this] { drain(*shared, *copy, device); });
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->failed) {
            setErrorString(m_shared->error);
            return -1;
        }
        return size;
    }

private:
    struct Shared {
        mutable std::mutex mutex;
        QByteArray pending;
        qint64 storing = 0;
        bool drainAsked = false;
        bool failed = false;
        QString error;
    };

    // On the worker: stores what has come so far in one go, which keeps a slow disk's
    // operations few.
    static void drain(Shared& shared, LocalCopy& copy, QIODevice* device) {
        QByteArray batch;
        {
            const std::lock_guard lock(shared.mutex);
            batch.swap(shared.pending);
            shared.storing = batch.size();
            shared.drainAsked = false;
            if (shared.failed)
                batch.clear();
        }
        const bool stored = batch.isEmpty() || copy.body->take(batch.constData(), batch.size());
        {
            const std::lock_guard lock(shared.mutex);
            shared.storing = 0;
            if (!stored && !shared.failed) {
                shared.failed = true;
                shared.error = copy.body->error();
            }
        }
        // The device lives until the download's last job, which runs after this one: what is
        // posted to it here is delivered or dropped with it, never sent to a device gone.
        const qint64 written = batch.size();
        QMetaObject::invokeMethod(
            device, [device, written] { emit device->bytesWritten(written); },
            Qt::QueuedConnection);
    }

    std::shared_ptr<LocalCopy> m_copy;
    std::shared_ptr<Shared> m_shared;
};

// Whether `bytes` hold an info document: a [Main] section with at least one entry.
bool holdsDocument(const QByteArray& bytes) {
    return ProfileFile::fromBytes(bytes).sectionExists(info::kSection);
}

} // namespace

QString newFileRefusal(const QString& folder) {
    const QString wanted = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString there = wanted;
    while (!QFileInfo::exists(there) && QFileInfo(there).path() != there)
        there = QFileInfo(there).path();
    if (::access(QFile::encodeName(there).constData(), W_OK | X_OK) != 0) {
        const QString why = systemError();
        if (there != wanted)
            return reasons::text(reasons::Reason::FolderCannotBeMade).arg(wanted, there, why);
        return reasons::text(reasons::Reason::NoNewFile).arg(there, why);
    }
    return {};
}

QDateTime lastChanged(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

namespace {

// On the worker: holds the file at `path` for `copy` and readies the store for the body.
// Throws LocalCopyError, leaving nothing behind, when that cannot be done.
void take(LocalCopy& copy, const QString& path) {
    copy.path = path;
    auto hold = std::make_unique<ExclusiveFile>(path);
    // Unless the download goes on, a file made just now for the lock goes again.
    struct Cleanup {
        ExclusiveFile* hold;
        ~Cleanup() {
            if (hold)
                hold->removeIfCreated();
        }
    } cleanup{hold.get()};

    // The body can only be stored in a new file beside the old one: without leave to make
    // one, the check ends here, before any request. (This asks; it writes nothing.)
    if (const QString refusal = newFileRefusal(QFileInfo(path).absolutePath()); !refusal.isEmpty())
        throw LocalCopyError(refusal);
    removeLeftovers(path);

    struct stat old {};
    if (::fstat(hold->handle(), &old) != 0)
        throw LocalCopyError(
            reasons::text(reasons::Reason::CannotExamine).arg(path, systemError()));
    copy.oldSize = hold->created() ? -1 : qint64(old.st_size);
    // A file made just now already has the user's usual mode.
    copy.mode = old.st_mode & 0777;
    copy.body = std::make_unique<BodyStore>(hold->handle(), copy.oldSize,
                                            path + QStringLiteral(".download-XXXXXX"));
    cleanup.hold = nullptr;
    copy.hold = std::move(hold);
}

// On the worker, once the request has ended with `result` and the body is stored as far as
// it came: replaces the file with the body, or keeps it, and lets the file go.
void store(LocalCopy& copy, DownloadResult& result, const QString& storingFailure) {
    ExclusiveFile& hold = *copy.hold;
    const qint64 oldSize = copy.oldSize;
    bool replaced = false;
    const auto failed = [&result](const QString& why) {
        result.outcome = http::Outcome::WriteFailed;
        result.message = reasons::text(reasons::Reason::CannotStore).arg(why);
    };
    [&] {
        if (!result.ok())
            return;
        if (!storingFailure.isEmpty())
            return failed(storingFailure);
        BodyStore& body = *copy.body;
        if (body.sameAsOld()) {
            result.stored = Stored::Unchanged;
            QByteArray same(oldSize, Qt::Uninitialized);
            result.document =
                readAt(hold.handle(), same.data(), oldSize, 0) == oldSize && holdsDocument(same);
            return;
        }
        QTemporaryFile* received = body.newFile();
        if (!received)
            return failed(body.error());
        if (!received->flush())
            return failed(received->errorString());

        // A complete answer without a document (a listing, an error page, a login page)
        // does not replace a file that holds one.
        received->seek(0);
        result.document = holdsDocument(received->readAll());
        if (oldSize > 0 && !result.document) {
            QByteArray previous(oldSize, Qt::Uninitialized);
            const qint64 got = readAt(hold.handle(), previous.data(), oldSize, 0);
            if (got == oldSize && holdsDocument(previous)) {
                result.stored = Stored::KeptDocument;
                result.message +=
                    QStringLiteral(", with no info document (no [Main] section with entries)");
                return;
            }
        }

        if (::fchmod(received->handle(), copy.mode) != 0 || ::fsync(received->handle()) != 0)
            return failed(systemError());
        if (::rename(QFile::encodeName(received->fileName()).constData(),
                     QFile::encodeName(copy.path).constData()) != 0)
            return failed(systemError());
        received->setAutoRemove(false);
        replaced = true;
        result.stored = Stored::Replaced;
    }();
    // As when the download's objects go: the new file unless it took the old one's place,
    // then the file made for the lock unless a body took its place, then the lock.
    copy.body->drop();
    if (!replaced)
        hold.removeIfCreated();
    copy.hold.reset();
    copy.body.reset();
    result.fileChanged = lastChanged(copy.path);
}

} // namespace

DownloadResult downloadFile(http::HttpClient& client, const QUrl& url,
                            const std::function<QString()>& where,
                            const std::function<void()>& requestEnded) {
    const auto copy = std::make_shared<LocalCopy>();
    Worker::run([&] { take(*copy, where()); });
    DownloadResult result;
    {
        QueuedBody body(copy);
        static_cast<http::Result&>(result) = client.get(url, &body);
        if (requestEnded)
            requestEnded();
        // After the last of the body's batches, which were handed over before it.
        Worker::run([&] { store(*copy, result, body.failure()); });
    }
    return result;
}

DownloadResult downloadFile(http::HttpClient& client, const QUrl& url, const QString& path) {
    return downloadFile(client, url, [&path] { return path; });
}

} // namespace quarvel
