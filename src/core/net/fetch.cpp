#include "fetch.h"

#include <algorithm>

#include "info/content.h"

namespace quarvel::fetch {

DownloadResult downloadInfo(http::HttpClient& client, const QUrl& url,
                            const std::function<void()>& requestEnded) {
    // Where the data folder is, and making it when missing, is the worker's to find out.
    return downloadFile(
        client, url, [] { return content::infoFilePath(); }, requestEnded);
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

QByteArray OutcomeWatch::after(const DownloadResult& result, const QUrl& url,
                               const QString& infoPath, const QDateTime& now) {
    return after(
        result, url, [&infoPath] { return lastChanged(infoPath); }, now);
}

QByteArray OutcomeWatch::after(const DownloadResult& result, const QUrl& url,
                               const std::function<QDateTime()>& fileChanged,
                               const QDateTime& now) {
    const QString address = url.toDisplayString(QUrl::RemoveUserInfo);
    const QString route = result.route();
    // A page without an info document (a captive portal's or a proxy's login page) came
    // through, but no info did: for the reader that is a failed check.
    const bool noDocument = result.ok() && !result.document;
    if (result.ok() && !noDocument)
        m_lastFetched = now;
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
    // was, so its time says when the info last changed, not when it was last fetched.
    QString age = QStringLiteral("no info has been downloaded yet");
    if (const QDateTime changed = fileChanged(); changed.isValid()) {
        age = QStringLiteral("the info shown last changed at %1 (%2 ago)")
                  .arg(changed.toString(Qt::ISODate), ageText(changed.secsTo(now)));
        age +=
            m_lastFetched.isValid()
                ? QStringLiteral(" and was last fetched at %1 (%2 ago)")
                      .arg(m_lastFetched.toString(Qt::ISODate), ageText(m_lastFetched.secsTo(now)))
                : QStringLiteral(" and has not been fetched since the ticker started");
    }
    const QString why =
        noDocument ? QStringLiteral("the server answered with a page that holds no info document "
                                    "(a login page?): HTTP %1 %2, %3 bytes")
                         .arg(result.status)
                         .arg(QString::fromLatin1(result.reason))
                         .arg(result.bodyBytes)
                   : result.message;
    return QStringLiteral("quarvel: the check for new info failed: %1; from %2, %3; %4")
        .arg(why, address, route, age)
        .toUtf8();
}

} // namespace quarvel::fetch
