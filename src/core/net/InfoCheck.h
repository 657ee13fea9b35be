// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

#include "Connectivity.h"
#include "HttpClient.h"
#include "fetch.h"

namespace quarvel {

// The ticker's checks for new info, as one object: when a check runs (the first one, the
// periodic one, the one the user asks for), one check's download into the info file, the
// wait for another ticker's check, the connectivity watch, and what checks and the watch
// say on standard error, which the desktop session keeps in the user's journal. The
// ticker window owns one and drives it: its timers' handlers and its menu command call in,
// and the window lends it what is the window's, given as Window.
//
// Rules:
// - Everything runs on the GUI thread. A check's waits (for the server, for the disk, for
//   another ticker's check) dispatch events, so that any member may run nested in another
//   one's wait.
// - At most one request is in flight: a check started while one of its own runs finds the
//   info file held, leaves its log line alone and ends with the error, which passes on to
//   whoever started it (the error policy). The running check is not disturbed.
// - A check that finds the info file held by no check of its own (another ticker of the
//   same home) waits for that one and shows what it left.
// - Once a check's request has ended, a check asked for while its file is stored and shown
//   runs after it, under the error policy, rather than inside its waits; not when the
//   program is ending.
// - offline() is the ticker's FOffline: written by watchConnectivity() alone, clear until
//   then.
class InfoCheck {
public:
    // What the check takes from the window that drives it.
    struct Window {
        // Adds a line to the Log window (AddLogLine).
        std::function<void(const QString& message)> log;
        // The display refresh that follows a check's download (DisplayInfo).
        std::function<void()> refresh;
        // Whether the strip shows info from a document at all.
        std::function<bool()> infoShown;
        // Whether the program is ending.
        std::function<bool()> quitAsked;
        // Runs `check` under the program's error policy.
        std::function<void(const std::function<void()>& check)> guarded;
        // An error that a check has said on standard error itself, which the error policy
        // need not say again.
        std::function<void(const QByteArray& reason)> said;
    };

    // Checks of `infoUrl`, whose route `isConnected` tells (asked every second).
    InfoCheck(QUrl infoUrl, std::function<Reach(const QUrl& infoUrl)> isConnected, Window window);
    InfoCheck(const InfoCheck&) = delete;
    InfoCheck& operator=(const InfoCheck&) = delete;

    // The client of every request (the window's HttpCli1).
    http::HttpClient& client() { return m_client; }
    const QUrl& infoUrl() const { return m_infoUrl; }
    // FOffline: whether the last connectivity check found no route.
    bool offline() const { return m_offline; }

    // One check (UpdateInfo): the download, then the display refresh. A local copy that
    // cannot be taken leaves it with that error, before any request and without the
    // refresh.
    void update();
    // A check's download (DownloadInfo): nothing while offline; else its log line, and the
    // request into the info file, whose outcome is said on standard error when it changes.
    // Throws LocalCopyError when the info file cannot be taken.
    void download();
    // The connectivity watch (AreWeConnected): asks whether the route is there and keeps the
    // answer; says on standard error when it changes.
    void watchConnectivity();
    // The periodic check (DownloadingTimerTimer): a check while online, else nothing at all.
    void periodicCheck();
    // The first check (FirstTimeTimerTimer, once its timer is stopped): the connectivity
    // watch, so that offline() is fresh, then a check whatever it says.
    void firstCheck();

private:
    // Says on standard error how a check went, when that differs from the last one.
    void tellOutcome(const DownloadResult& result);
    // The end of check number `check`: once the one whose file was being stored and shown
    // is over, the checks asked for meanwhile run.
    void settled(int check);
    void log(const QString& message) const;

    const QUrl m_infoUrl;
    const std::function<Reach(const QUrl&)> m_isConnected;
    const Window m_window;
    http::HttpClient m_client;
    // Says on standard error when the checks' outcome changes.
    fetch::OutcomeWatch m_outcomes;
    bool m_offline = false;     // FOffline
    bool m_offlineSaid = false; // the last line of the connectivity watch said "no route"
    QString m_reachWhy;         // why the route is there, or not, by the last answer
    int m_checksRunning = 0;    // downloads under way, nested in one another
    // The checks in update(): each numbered as it starts; the innermost one running; the
    // one whose request has ended and whose file is being stored and shown (0: none); and
    // how many checks were asked for meanwhile, to run after it.
    int m_checksStarted = 0;
    int m_currentCheck = 0;
    int m_settlingCheck = 0;
    int m_checksAfter = 0;
};

} // namespace quarvel
