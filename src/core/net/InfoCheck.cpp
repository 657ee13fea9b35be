// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "InfoCheck.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <utility>

#include "Download.h"
#include "Reasons.h"
#include "desktop/Worker.h"
#include "info/content.h"
#include "log/Journal.h"
#include "log/LogMessages.h"

namespace quarvel {

namespace {

QString storedText(Stored stored) {
    switch (stored) {
    case Stored::Nothing:
        return QStringLiteral("nothing stored, the file is as it was");
    case Stored::Replaced:
        return QStringLiteral("the answer replaced the file");
    case Stored::Unchanged:
        return QStringLiteral("the file holds the answer already and was not touched");
    case Stored::KeptDocument:
        return QStringLiteral("the answer holds no info document: the file's was kept");
    }
    return {};
}

// One step of check number `check`, for the trace.
template <typename Line> void traceCheck(int check, Line&& line) {
    journal::trace(journal::checks(), [&] {
        return (check > 0 ? QStringLiteral("quarvel: check %1: ").arg(check)
                          : QStringLiteral("quarvel: checks: ")) +
               line();
    });
}

} // namespace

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
        traceCheck(0, [this] {
            return QStringLiteral("a check asked for while check %1 stores and shows its file "
                                  "runs after that one")
                .arg(m_settlingCheck);
        });
        return;
    }
    const int check = ++m_checksStarted;
    const int outer = std::exchange(m_currentCheck, check);
    QElapsedTimer clock;
    clock.start();
    traceCheck(check, [&] {
        return outer ? QStringLiteral("starts inside check %1's wait").arg(outer)
                     : QStringLiteral("starts");
    });
    try {
        // A local copy that cannot be taken leaves download() with an error, and the
        // refresh is skipped with it.
        download();
        if (m_window.refresh) {
            const qint64 refreshFrom = clock.elapsed();
            m_window.refresh();
            traceCheck(check, [&] {
                return QStringLiteral("the display refresh took %1 ms")
                    .arg(clock.elapsed() - refreshFrom);
            });
        }
    } catch (const std::exception& error) {
        traceCheck(check, [&] {
            return QStringLiteral("ends after %1 ms with an error, without a refresh: %2")
                .arg(clock.elapsed())
                .arg(QString::fromUtf8(error.what()));
        });
        m_currentCheck = outer;
        settled(check);
        throw;
    } catch (...) {
        m_currentCheck = outer;
        settled(check);
        throw;
    }
    traceCheck(check, [&] { return QStringLiteral("over after %1 ms").arg(clock.elapsed()); });
    m_currentCheck = outer;
    settled(check);
}

void InfoCheck::settled(int check) {
    if (m_settlingCheck != check)
        return;
    m_settlingCheck = 0;
    const int waiting = std::exchange(m_checksAfter, 0);
    // After Exit the program ends with this check.
    if (m_window.quitAsked && m_window.quitAsked()) {
        if (waiting > 0)
            traceCheck(check, [&] {
                return QStringLiteral("the program ends: %1 checks asked for meanwhile do not run")
                    .arg(waiting);
            });
        return;
    }
    for (int i = 0; i < waiting; ++i) {
        if (m_window.guarded)
            m_window.guarded([this] { update(); });
        else
            update();
    }
}

void InfoCheck::download() {
    const int check = m_currentCheck;
    if (m_offline) {
        traceCheck(check, [this] {
            return QStringLiteral("no download: no network route (%1)").arg(m_reachWhy);
        });
        return;
    }
    log(logmessages::checkingForNewInfo());
    // Whether this ticker's own check is running already, and this one started in its wait.
    const bool ownCheckRuns = m_checksRunning > 0;
    ++m_checksRunning;
    const auto checkEnds = qScopeGuard([this] { --m_checksRunning; });
    // A failed request keeps the last good file. The window says nothing of how it went;
    // a change of outcome is told on standard error, which the desktop session keeps in
    // the user's journal.
    DownloadResult result;
    QElapsedTimer clock;
    clock.start();
    qint64 requestMs = -1;
    traceCheck(check, [this] {
        return QStringLiteral("downloads %1 into %2; the route: %3")
            .arg(m_infoUrl.toDisplayString(QUrl::RemoveUserInfo), content::infoFilePath(),
                 m_reachWhy.isEmpty() ? QStringLiteral("not asked yet") : m_reachWhy);
    });
    try {
        result = fetch::downloadInfo(m_client, m_infoUrl, [&, this] {
            m_settlingCheck = check; // none when called outside update()
            requestMs = clock.elapsed();
            traceCheck(check, [&] {
                return QStringLiteral("the request ended after %1 ms; its answer goes to the "
                                      "file")
                    .arg(requestMs);
            });
        });
    } catch (const LocalCopyError& error) {
        traceCheck(check, [&] {
            if (error.cause() == LocalCopyError::Cause::Storage)
                return QStringLiteral("the info file cannot be taken: %1")
                    .arg(QString::fromUtf8(error.what()));
            if (ownCheckRuns)
                return QStringLiteral("turned away: this ticker's running check holds the info "
                                      "file");
            return QStringLiteral("the info file is held by another program's check: waiting "
                                  "for it");
        });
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
        if (error.cause() == LocalCopyError::Cause::Held && !ownCheckRuns) {
            const bool free = fetch::waitForOtherCheck(m_client, content::infoFilePath());
            traceCheck(check, [&] {
                return (free ? QStringLiteral("the other check let the info file go after %1 ms: "
                                              "what it left is shown")
                             : QStringLiteral("the info file is still held after %1 ms: no "
                                              "download, no refresh"))
                    .arg(clock.elapsed());
            });
            if (free)
                return;
        }
        throw;
    }
    traceCheck(check, [&] {
        const QString outcome =
            result.ok() ? result.message : QStringLiteral("failed: %1").arg(result.message);
        return QStringLiteral("the download: %1; %2 relocation(s), last address %3, %4")
            .arg(outcome)
            .arg(result.relocations)
            .arg(result.finalUrl.toDisplayString(QUrl::RemoveUserInfo), result.route());
    });
    traceCheck(check, [&] {
        return QStringLiteral("%1 (%2; %3 bytes came); the file work took %4 ms")
            .arg(storedText(result.stored), content::infoFilePath())
            .arg(result.bodyBytes)
            .arg(clock.elapsed() - requestMs);
    });
    tellOutcome(result);
}

void InfoCheck::tellOutcome(const DownloadResult& result) {
    // The scroll starts with the first document shown and never stops: until then the strip
    // shows no info at all, whatever the file holds. When the file last changed was learnt
    // where the check's file work is done.
    const QByteArray line = m_outcomes.after(
        result, m_infoUrl, [&result] { return result.fileChanged; }, fetch::Moment::now(),
        m_window.infoShown && m_window.infoShown());
    // A failure is a warning; success again is news.
    if (!line.isEmpty())
        journal::say(journal::checks(), line, m_outcomes.failing() ? QtWarningMsg : QtInfoMsg);
}

void InfoCheck::watchConnectivity() {
    const Reach reach =
        m_isConnected ? m_isConnected(m_infoUrl) : Reach{false, QStringLiteral("nothing tells")};
    m_offline = !reach.connected;
    m_reachWhy = reach.why;
    // Checks that wait for a route send nothing and fail nothing: the one line that says
    // they wait, and the one that says they go on, are all a reader sees of it.
    if (m_offline != m_offlineSaid) {
        m_offlineSaid = m_offline;
        using reasons::Reason;
        const QString line = QStringLiteral("quarvel: ") +
                             reasons::text(m_offline ? Reason::NoRoute : Reason::RouteAgain);
        journal::say(journal::network(), line.arg(reach.why));
    }
}

void InfoCheck::periodicCheck() {
    if (!m_offline) {
        update();
        return;
    }
    traceCheck(0, [this] {
        return QStringLiteral("the periodic check waits for a network route (%1)").arg(m_reachWhy);
    });
}

void InfoCheck::firstCheck() {
    watchConnectivity();
    traceCheck(0, [] { return QStringLiteral("the first check, a second after the start"); });
    update();
}

} // namespace quarvel
