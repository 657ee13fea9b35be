#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>

#include "Download.h"

// When the ticker checks for new info, and the download of one check.
namespace quarvel::fetch {

inline constexpr int kConnectivityInterval = 1000; // ms between two connectivity checks
inline constexpr int kFirstCheckDelay = 1000;      // ms from start to the first check
inline constexpr int kUpdateInterval = 30000;      // ms between two periodic checks

// Downloads `url` into the info file with `client`, holding the file for the whole request:
// a second check started meanwhile is turned away, and a refresh meanwhile sees no
// document. A failed request keeps the last good file; how it went is returned, for those
// who ask. Throws LocalCopyError, before any request, when the info file cannot be held.
// `requestEnded` is called once the request has ended, before the file is stored.
DownloadResult downloadInfo(http::HttpClient& client, const QUrl& url,
                            const std::function<void()>& requestEnded = {});

// Tells when the checks' outcome changes: their first failure, a failure for another reason
// (another kind of failure, another HTTP status, another route, other ways of the desktop's
// proxy list passed over), and success after failures.
// A complete answer whose body holds no info document (a login page) is a failure here,
// though the download itself went well.
// The line says what failed, where (the address, and the proxy if one was used, never its
// credentials), when the info shown last changed and when a check last fetched it, so that
// a reader or an administrator can tell from the journal why the ticker shows old info. Checks that
// go as the last one did say nothing; so does success from the start.
class OutcomeWatch {
public:
    // The line for a check that ended with `result` (no line end), or empty.
    QByteArray after(const DownloadResult& result, const QUrl& url, const QString& infoPath,
                     const QDateTime& now);
    // The same, with when the info file last changed (invalid: there is none) asked of
    // `fileChanged` only when a line says it.
    QByteArray after(const DownloadResult& result, const QUrl& url,
                     const std::function<QDateTime()>& fileChanged, const QDateTime& now);

private:
    QString m_last;          // what the last line said happened; empty: all well
    QDateTime m_lastFetched; // when a check last brought the info file
};

// "45 s", "12 min", "3 h 5 min", "2 days 4 h": how long ago, in words a reader takes in.
QString ageText(qint64 seconds);

} // namespace quarvel::fetch
