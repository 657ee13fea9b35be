#pragma once

#include <QString>
#include <QUrl>

#include <stdexcept>

#include "HttpClient.h"

namespace quarvel {

// The local copy of a download could not be opened: the folder is not writable, or
// another check holds the file.
class LocalCopyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Holds a file open for reading and writing, created when missing, with an exclusive lock
// (flock) for as long as it lives: a second holder and every reader that asks for the lock
// are turned away. Throws LocalCopyError when the file cannot be opened or is held.
class ExclusiveFile {
public:
    explicit ExclusiveFile(const QString& path);
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

private:
    int m_fd = -1;
};

// Downloads `url` into the file at `path` with `client`, holding the file exclusively
// while the request runs. The body goes to a new file beside it that replaces the file
// only after a complete response; every failure keeps the previous file as it was.
// Throws LocalCopyError, before any request, when the file cannot be held.
http::Result downloadFile(http::HttpClient& client, const QUrl& url, const QString& path);

} // namespace quarvel
