// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <stdexcept>

#include "HttpClient.h"

namespace quarvel {

// The local copy of a download could not be opened: the folder is not writable, or
// another check holds the file.
class LocalCopyError : public std::runtime_error {
public:
    enum class Cause {
        Storage, // the folder or the file cannot be written: the check cannot work
        Held,    // another check holds the file: this one has nothing to do
    };
    explicit LocalCopyError(const QString& what, Cause cause = Cause::Storage)
        : std::runtime_error(what.toStdString()), m_cause(cause) {}
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

// Why no new file can be made in `folder` (or, while it is missing, why it cannot be made in
// the nearest folder above it that is there), in plain words naming the folder, with the
// system's reason, or an empty string when one can. It asks; it writes nothing.
QString newFileRefusal(const QString& folder);

// Holds a file open for reading and writing, created when missing, with an exclusive lock
// (flock) for as long as it lives: a second holder and every reader that asks for the lock
// are turned away. Throws LocalCopyError when the file cannot be opened or is held.
class ExclusiveFile {
public:
    explicit ExclusiveFile(const QString& path);
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    int handle() const { return m_fd; }
    // Whether there was no file before this holder made it (empty, with the user's usual
    // mode).
    bool created() const { return m_created; }
    // Removes the file again if this holder made it, so that nothing is left behind.
    void removeIfCreated();

private:
    QString m_path;
    int m_fd = -1;
    bool m_created = false;
};

// What a download did to its file.
enum class Stored {
    Nothing,      // the request failed: the file is as it was, or still not there
    Replaced,     // the body replaced the file, or is the new file
    Unchanged,    // the body is what the file already held: the file was not touched
    KeptDocument, // the body holds no info document and the file does: the file was kept
};

struct DownloadResult : http::Result {
    Stored stored = Stored::Nothing;
    // For a complete answer: whether its body holds an info document. A captive portal or a
    // proxy's login page answers 200 with a page that holds none.
    bool document = false;
    // When the file there after the download last changed; invalid when there is none.
    QDateTime fileChanged;
};

// When the file at `path` last changed; invalid when there is none. Asks the disk.
QDateTime lastChanged(const QString& path);

// Downloads `url` into the file at `path` with `client`, holding the file exclusively
// while the request runs. Every file operation runs on the program's worker (Worker.h), the
// GUI thread waiting for each in a nested wait as for the network: taking the file before
// the request, storing the body while it arrives (the socket is read no further while the
// disk is far behind), and replacing the file after it. The body is compared with the file as it
// arrives; from the first difference on it goes to a new file beside it, which replaces the file,
// with the old file's mode (or the user's usual mode for a new file), only after a complete
// response. A body the file already holds touches nothing on disk; a body without an info document
// does not replace a file that holds one; every failure keeps the previous file as it was,
// and leaves no file where there was none. Throws LocalCopyError, before any request, when
// the file cannot be held or no new file can be made beside it.
DownloadResult downloadFile(http::HttpClient& client, const QUrl& url, const QString& path);
// The same for the file whose path `where` gives, asked for on the worker: finding the folder
// may touch the disk too. `requestEnded`, when given, is called on the caller's thread as
// soon as the request has ended, before the body takes the file's place.
DownloadResult downloadFile(http::HttpClient& client, const QUrl& url,
                            const std::function<QString()>& where,
                            const std::function<void()>& requestEnded = {});

} // namespace quarvel
