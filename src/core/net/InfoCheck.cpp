#include "InfoCheck.h"

#include <QScopeGuard>

#include <cstdio>
#include <utility>

#include "Download.h"
#include "Reasons.h"
#include "desktop/Worker.h"
#include "info/content.h"

namespace quarvel {

InfoCheck::InfoCheck(QUrl infoUrl, std::function<Reach(const QUrl& infoUrl)> isConnected,
                     Window window)
    : m_infoUrl(std::move(infoUrl)), m_isConnected(std::move(isConnected)),
      m_window(std::move(window)) {}

void InfoCheck::log(const QString& message) const {
    if (m_window.log)
        m_window.log(message);
}

void InfoCheck::update() {
    // Once a check's request has ended, storing and showing its file take the disk's time,
    // and the waits for it dispatch events. A check asked for meanwhile would, were that
    // time nothing, have started after this one: it does so now, rather than inside it (and
    // its newer info shown before this one's older). While the request runs, a second check
    // is turned away by the held file, as ever.
    if (m_settlingCheck != 0) {
        ++m_checksAfter;
        return;
    }
    const int check = ++m_checksStarted;
    const int outer = std::exchange(m_currentCheck, check);
    try {
        // A local copy that cannot be taken leaves download() with an error, and the
        // refresh is skipped with it.
        download();
        if (m_window.refresh)
            m_window.refresh();
    } catch (...) {
        m_currentCheck = outer;
        settled(check);
        throw;
    }
    m_currentCheck = outer;
    settled(check);
}

void InfoCheck::settled(int check) {
    if (m_settlingCheck != check)
        return;
    m_settlingCheck = 0;
    const int waiting = std::exchange(m_checksAfter, 0);
    // After Exit the program ends with this check.
    if (m_window.quitAsked && m_window.quitAsked())
        return;
    for (int i = 0; i < waiting; ++i) {
        if (m_window.guarded)
            m_window.guarded([this] { update(); });
        else
            update();
    }
}

void InfoCheck::download() {
    if (m_offline)
        return;
    log(QStringLiteral(" : checking for new info"));
    // Whether this ticker's own check is running already, and this one started in its wait.
    const bool ownCheckRuns = m_checksRunning > 0;
    ++m_checksRunning;
    const auto checkEnds = qScopeGuard([this] { --m_checksRunning; });
    // A failed request keeps the last good file. The window says nothing of how it went;
    // a change of outcome is told on standard error, which the desktop session keeps in
    // the user's journal.
    DownloadResult result;
    try {
        result = fetch::downloadInfo(m_client, m_infoUrl, [this, check = m_currentCheck] {
            m_settlingCheck = check; // none when called outside update()
        });
    } catch (const LocalCopyError& error) {
        // A data folder that takes no new file (a read-only or full home) fails every check
        // before its request: that is the line's to say, and it is said there alone. A file
        // held by another check is no failure: that check goes on.
        if (error.cause() == LocalCopyError::Cause::Storage) {
            result.outcome = http::Outcome::WriteFailed;
            result.message = QString::fromStdString(error.what());
            result.fileChanged = Worker::call([] { return lastChanged(content::infoFilePath()); });
            tellOutcome(result);
            if (m_window.said)
                m_window.said(QByteArray(error.what()));
        }
        // Held by no check of this ticker: by another ticker of the same home, on another
        // display, whose checks keep the same beat. Its download brings what this one would,
        // so this check waits for it and shows what it left; turned away, it would never
        // show new info while the two beats meet.
        if (error.cause() == LocalCopyError::Cause::Held && !ownCheckRuns &&
            fetch::waitForOtherCheck(m_client, content::infoFilePath()))
            return;
        throw;
    }
    tellOutcome(result);
}

void InfoCheck::tellOutcome(const DownloadResult& result) {
    // The scroll starts with the first document shown and never stops: until then the strip
    // shows no info at all, whatever the file holds. When the file last changed was learnt
    // where the check's file work is done.
    const QByteArray line = m_outcomes.after(
        result, m_infoUrl, [&result] { return result.fileChanged; }, fetch::Moment::now(),
        m_window.infoShown && m_window.infoShown());
    if (!line.isEmpty()) {
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
    }
}

void InfoCheck::watchConnectivity() {
    const Reach reach =
        m_isConnected ? m_isConnected(m_infoUrl) : Reach{false, QStringLiteral("nothing tells")};
    m_offline = !reach.connected;
    // Checks that wait for a route send nothing and fail nothing: the one line that says
    // they wait, and the one that says they go on, are all a reader sees of it.
    if (m_offline != m_offlineSaid) {
        m_offlineSaid = m_offline;
        using reasons::Reason;
        const QString line = QStringLiteral("quarvel: ") +
                             reasons::text(m_offline ? Reason::NoRoute : Reason::RouteAgain);
        std::fprintf(stderr, "%s\n", qPrintable(line.arg(reach.why)));
        std::fflush(stderr);
    }
}

void InfoCheck::periodicCheck() {
    if (!m_offline)
        update();
}

void InfoCheck::firstCheck() {
    watchConnectivity();
    update();
}

} // namespace quarvel
