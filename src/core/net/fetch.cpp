// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fetch.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "Reasons.h"
#include "desktop/QuitGate.h"
#include "desktop/Worker.h"
#include "info/content.h"

namespace quarvel::fetch {

DownloadResult downloadInfo(http::HttpClient& client, const QUrl& url,
                            const std::function<void()>& requestEnded) {
    // Where the data folder is, and making it when missing, is the worker's to find out.
    return downloadFile(
        client, url, [] { return content::infoFilePath(); }, requestEnded);
}

namespace {

// Whether the file at `path` is free of every check's lock now: a reader's shared lock is
// granted (and let go at once), or there is no file to hold.
bool freeOfChecks(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true; // gone, or unreadable: nothing to wait for
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    ::close(fd);
    return free;
}

} // namespace

bool waitForOtherCheck(const http::HttpClient& client, const QString& path) {
    constexpr int kAskEveryMs = 100;
    QElapsedTimer waited;
    waited.start();
    const qint64 limit = qint64(client.limits.totalMs) + kFileWorkMs;
    // Asking for the lock is file work, the worker's; between two askings the wait goes on
    // dispatching events, as every wait of a check does.
    const auto ask = [&path] { return Worker::call([&path] { return freeOfChecks(path); }); };
    bool free = ask();
    while (!free && !QuitGate::quitHeld() && !waited.hasExpired(limit)) {
        QEventLoop pause;
        QTimer::singleShot(kAskEveryMs, &pause, &QEventLoop::quit);
        QuitGate::runNested(pause);
        free = ask();
    }
    return free;
}

QString ageText(qint64 seconds) {
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(std::max<qint64>(seconds, 0));
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes % 60);
    const qint64 days = hours / 24;
    return QStringLiteral("%1 %2 %3 h").arg(days).arg(days == 1 ? "day" : "days").arg(hours % 24);
}

Moment Moment::now() {
    timespec boot{};
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    return {QDateTime::currentDateTime(), qint64(boot.tv_sec) * 1000 + boot.tv_nsec / 1000000};
}

namespace {

// Differences of the two clocks below this are the clocks' own grain, not a move.
constexpr qint64 kClockSlackMs = 2000;
// A file whose time is this near the moment a check stored it is the file that check stored.
constexpr qint64 kSameFileMs = 5000;

// How long ago `then` was, on the clock since boot, and, where the wall clock has moved
// since, by how much: then the wall times in the line do not differ by the age.
QString sinceText(const Moment& then, const Moment& now) {
    QString text =
        QStringLiteral("%1 ago").arg(ageText((now.sinceBootMs - then.sinceBootMs) / 1000));
    const qint64 moved = then.wall.msecsTo(now.wall) - (now.sinceBootMs - then.sinceBootMs);
    if (std::abs(moved) > kClockSlackMs)
        text += QStringLiteral("; the clock has been %1 %2 since")
                    .arg(moved < 0 ? QStringLiteral("set back") : QStringLiteral("put forward"),
                         ageText(std::abs(moved) / 1000));
    return text;
}

} // namespace

QString fileAgeText(const QDateTime& changed, const QDateTime& now) {
    const qint64 ahead = now.msecsTo(changed);
    if (ahead > kClockSlackMs)
        return QStringLiteral("%1 later than the clock's time now: the clock has been set back "
                              "since")
            .arg(ageText(ahead / 1000));
    return QStringLiteral("%1 ago").arg(ageText(changed.secsTo(now)));
}

QByteArray OutcomeWatch::after(const DownloadResult& result, const QUrl& url,
                               const QString& infoPath, const Moment& now, bool infoShown) {
    return after(
        result, url, [&infoPath] { return lastChanged(infoPath); }, now, infoShown);
}

QByteArray OutcomeWatch::after(const DownloadResult& result, const QUrl& url,
                               const std::function<QDateTime()>& fileChanged, const Moment& now,
                               bool infoShown) {
    const QString address = url.toDisplayString(QUrl::RemoveUserInfo);
    const QString route = result.route();
    // A page without an info document (a captive portal's or a proxy's login page) came
    // through, but no info did: for the reader that is a failed check.
    const bool noDocument = result.ok() && !result.document;
    if (result.ok() && !noDocument) {
        m_lastFetched = now;
        if (result.stored == Stored::Replaced)
            m_lastStored = now;
    }
    if (result.ok() && !noDocument) {
        if (m_last.isEmpty())
            return {};
        m_last.clear();
        return QStringLiteral("quarvel: checks for new info work again: %1 from %2, %3")
            .arg(result.message, address, route)
            .toUtf8();
    }
    // The kind of failure, its status and its route; not the wording, which holds counts
    // that differ from one check to the next.
    const QString kind =
        QStringLiteral("%1 %2 %3")
            .arg(noDocument ? QStringLiteral("no document") : QString::number(int(result.outcome)))
            .arg(result.status)
            .arg(result.proxy.problem.isEmpty() ? route : result.proxy.problem);
    if (kind == m_last)
        return {};
    m_last = kind;
    // Two times, as they differ: an answer the file already holds leaves the file as it
    // was, so its time says when the info last changed, not when it was last fetched. A
    // file that holds no document (a login page stored where there was no file) holds no
    // info: nothing is shown from it.
    QString age = QStringLiteral("no info has arrived yet");
    const QDateTime changed = infoShown ? fileChanged() : QDateTime();
    if (infoShown && !changed.isValid()) {
        age = QStringLiteral("the info file shown has been removed since");
    } else if (infoShown) {
        const bool storedHere =
            m_lastStored.isValid() && std::abs(m_lastStored.wall.msecsTo(changed)) <= kSameFileMs;
        age = QStringLiteral("the info shown last changed at %1 (%2)")
                  .arg(changed.toString(Qt::ISODate),
                       storedHere ? sinceText(m_lastStored, now) : fileAgeText(changed, now.wall));
        age +=
            m_lastFetched.isValid()
                ? QStringLiteral(" and was last fetched at %1 (%2)")
                      .arg(m_lastFetched.wall.toString(Qt::ISODate), sinceText(m_lastFetched, now))
                : QStringLiteral(" and has not been fetched since the ticker started");
    }
    const QString why = noDocument ? reasons::text(reasons::Reason::NoDocument)
                                         .arg(result.status)
                                         .arg(QString::fromLatin1(result.reason))
                                         .arg(result.bodyBytes)
                                   : result.message;
    return QStringLiteral("quarvel: the check for new info failed: %1; from %2, %3; %4")
        .arg(why, address, route, age)
        .toUtf8();
}

} // namespace quarvel::fetch
