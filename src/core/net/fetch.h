// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>

#include "Download.h"

// When the ticker checks for new info, and the download of one check.
namespace quarvel::fetch {

// One moment on two clocks: the wall clock, which the user, NTP or another system may set
// back or forward, and the time since boot (CLOCK_BOOTTIME), which never jumps. It counts
// the time the machine was suspended, unlike CLOCK_MONOTONIC: info fetched before a night
// in suspend is a night old for the reader, and a suspend is no move of the clock.
struct Moment {
    QDateTime wall;         // invalid: no such moment
    qint64 sinceBootMs = 0; // on the clock since boot
    bool isValid() const { return wall.isValid(); }
    static Moment now();
};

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

// Time for a check's file work after its request: comparing, writing out, replacing.
inline constexpr int kFileWorkMs = 2000;

// The info file at `path` is held by a check of another process: another ticker of the same
// user, on another display with the same home, whose download brings what this check would.
// Waits in a nested wait, asking for the file every tenth of a second, until that check
// lets it go, and at most as long as such a check may take (`client`'s time for a whole
// request, and its file work). True once the file is free; false when it is still held
// then, or when a quit was asked for meanwhile (nothing is lost by ending the wait).
bool waitForOtherCheck(const http::HttpClient& client, const QString& path);

// Tells when the checks' outcome changes: their first failure, a failure for another reason
// (another kind of failure, another HTTP status, another route, other ways of the desktop's
// proxy list passed over), and success after failures.
// A complete answer whose body holds no info document (a login page) is a failure here,
// though the download itself went well.
// The line says what failed, where (the address, and the proxy if one was used, never its
// credentials), when the info shown last changed and when a check last fetched it, so that
// a reader or an administrator can tell from the journal why the ticker shows old info. Checks that
// go as the last one did say nothing; so does success from the start.
// Ages are measured on the clock since boot where both ends lie in the program's life: the
// wall clock may be set back or forward meanwhile (an NTP correction, another system's clock
// after a dual boot), and a time it moved is said. A file's time from before the start has
// only the wall clock to go by; one after the clock's "now" says that the clock was set back.
class OutcomeWatch {
public:
    // The line for a check that ended with `result` (no line end), or empty. `infoShown`:
    // whether the strip shows info from a document at all.
    QByteArray after(const DownloadResult& result, const QUrl& url, const QString& infoPath,
                     const Moment& now, bool infoShown);
    // The same, with when the info file last changed (invalid: there is none) asked of
    // `fileChanged` only when a line says it, so that the caller may have learnt it where
    // file work is done.
    QByteArray after(const DownloadResult& result, const QUrl& url,
                     const std::function<QDateTime()>& fileChanged, const Moment& now,
                     bool infoShown);
    // Whether the checks fail, by the last one: the last line said a failure.
    bool failing() const { return !m_last.isEmpty(); }

private:
    QString m_last;       // what the last line said happened; empty: all well
    Moment m_lastFetched; // when a check last brought the info file
    Moment m_lastStored;  // when a check of this program last put new info in the file
};

// "45 s", "12 min", "3 h 5 min", "2 days 4 h": how long ago, in words a reader takes in.
QString ageText(qint64 seconds);

// How long ago a file's time `changed` was by the wall clock, the only one that knows of it:
// "45 s ago", or, for a time after `now`, that the clock has been set back since.
QString fileAgeText(const QDateTime& changed, const QDateTime& now);

} // namespace quarvel::fetch
