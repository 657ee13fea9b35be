// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CheckFixture.h"
#include "HeldDisk.h"
#include "NetFixtures.h"
#include "NoNewFiles.h"
#include "ScriptedServer.h"
#include "StandardError.h"
#include "TestFiles.h"
#include "files/Paths.h"
#include "info/content.h"
#include "net/Download.h"
#include "net/HttpClient.h"

namespace {

const QByteArray kServed = "[Main]\r\nContent1=Served\r\nScrollingInfo=from the server\r\n";
const QByteArray kOnDisk = "[Main]\r\nContent1=On disk\r\n";

Reply served(const QByteArray& body = kServed, int pauseMs = 0) {
    const QByteArray bytes = "HTTP/1.0 200 OK\r\n\r\n" + body;
    return {bytes, Reply::End::Close, pauseMs > 0 ? 19 : -1, pauseMs};
}

struct stat statOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        qFatal("cannot stat %s", qPrintable(path));
    return st;
}

// A line of the trace with its numbers (times, sizes, ports) as "N", which differ from one
// run to the next.
QByteArray numbersAsN(const QByteArray& line) {
    return QString::fromUtf8(line)
        .replace(QRegularExpression(QStringLiteral("[0-9]+")), QStringLiteral("N"))
        .toUtf8();
}

// Whether `lines` hold lines beginning with each of `steps`, in that order, numbers aside.
bool holdInOrder(const QList<QByteArray>& lines, const QList<QByteArray>& steps) {
    qsizetype next = 0;
    for (const QByteArray& line : lines)
        if (next < steps.size() && numbersAsN(line).startsWith(numbersAsN(steps[next])))
            ++next;
    return next == steps.size();
}

// The trace's lines while `run` runs: QT_LOGGING_RULES="quarvel.*.debug=true", in-process.
QList<QByteArray> traced(const std::function<void()>& run) {
    const testing::StandardErrorCapture captured;
    QLoggingCategory::setFilterRules(QStringLiteral("quarvel.*.debug=true"));
    run();
    QLoggingCategory::setFilterRules(QString());
    return captured.lines();
}

using testing::CheckFixture;
using testing::kChecking;
using testing::kDisplaying;
using testing::NoNewFiles;
using testing::StandardErrorCapture;

} // namespace

// The ticker's checks on their own, as the window drives them: when a check fetches, what
// it does to the info file, what it says on standard error, a second check while one runs,
// another ticker's check, and the checks asked for while one settles.
class TestInfoCheck : public QObject {
    Q_OBJECT

    // Checks that fetch from `server` and count as online; they are started by hand.
    static std::unique_ptr<CheckFixture> fetching(const ScriptedServer& server) {
        auto ticker = std::make_unique<CheckFixture>(server.url());
        ticker->check.client().limits.idleMs = 2000;
        return ticker;
    }

private slots:
    void init() { QFile::remove(quarvel::content::infoFilePath()); }

    void theFirstCheckFetchesAndShows() {
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        ticker->check.firstCheck();
        QCOMPARE(ticker->logged, (QStringList{kChecking, kDisplaying}));
        QCOMPARE(ticker->shown, QString("Served"));
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kServed);
        QCOMPARE(server.requests().size(), 1);
    }

    void aFailedDownloadKeepsTheFileAndStillRefreshes() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({{"HTTP/1.0 404 Not Found\r\n\r\nmissing"}});
        auto ticker = fetching(server);
        ticker->check.update();
        QCOMPARE(ticker->logged, (QStringList{kChecking, kDisplaying}));
        QCOMPARE(ticker->shown, QString("On disk"));
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kOnDisk);
    }

    // The journal's line: one when the outcome changes, none while it stays; the Log
    // window's lines are as always.
    void aChangeOfOutcomeIsToldOnceOnStandardError() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        const Reply missing{"HTTP/1.0 404 Not Found\r\n\r\nmissing"};
        const Reply broken{"HTTP/1.0 500 Internal Server Error\r\n\r\n"};
        ScriptedServer server({served(), missing, missing, broken, broken, served(), served()});
        auto ticker = fetching(server);
        const StandardErrorCapture captured;
        QList<int> linesAfterEach;
        for (int check = 0; check < 7; ++check) {
            ticker->ask();
            linesAfterEach.append(int(captured.lines().size()));
        }
        QCOMPARE(server.requests().size(), 7);
        QCOMPARE(linesAfterEach, (QList<int>{0, 1, 1, 2, 2, 3, 3}));
        const QList<QByteArray> lines = captured.lines();
        const QByteArray address = server.url().toString().toUtf8();
        QVERIFY2(lines[0].startsWith("quarvel: the check for new info failed: HTTP 404 Not Found; "
                                     "from " +
                                     address + ", direct"),
                 lines[0].constData());
        // The first check fetched the file; the 404 that follows leaves it as it was.
        QVERIFY2(lines[0].contains("; the info shown last changed at ") &&
                     lines[0].contains(" s ago) and was last fetched at ") &&
                     lines[0].endsWith(" s ago)"),
                 lines[0].constData());
        QVERIFY2(lines[1].startsWith("quarvel: the check for new info failed: HTTP 500 Internal "
                                     "Server Error; from " +
                                     address),
                 lines[1].constData());
        QVERIFY2(lines[2].startsWith("quarvel: checks for new info work again: HTTP 200 OK"),
                 lines[2].constData());
        QVERIFY2(lines[2].contains(address), lines[2].constData());
        QStringList expected;
        for (int check = 0; check < 7; ++check)
            expected << kChecking << kDisplaying;
        QCOMPARE(ticker->logged, expected);
    }

    // A captive portal's login page answers 200 without an info document: a failed check for
    // the journal, from the first check on, and success only once info comes again.
    void aLoginPageIsAFailedCheck_data() {
        QTest::addColumn<bool>("fileOnDisk");
        QTest::addColumn<QByteArray>("age"); // how the first line ends: the info's age
        QTest::newRow("info on disk") << true << QByteArray("; the info shown last changed at ");
        // The page is stored, as there was no file to keep, but the strip shows no info.
        QTest::newRow("no info yet") << false << QByteArray("; no info has arrived yet");
    }
    void aLoginPageIsAFailedCheck() {
        QFETCH(bool, fileOnDisk);
        QFETCH(QByteArray, age);
        if (fileOnDisk)
            testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        const QByteArray page =
            "<html><form action=/login>Sign in to use the network</form></html>";
        const Reply portal{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + page};
        ScriptedServer server({portal, portal, served(), portal});
        auto ticker = fetching(server);
        ticker->refresh(); // as the strip's first showing does
        const StandardErrorCapture captured;
        QList<int> linesAfterEach;
        for (int check = 0; check < 4; ++check) {
            ticker->ask();
            linesAfterEach.append(int(captured.lines().size()));
        }
        QCOMPARE(linesAfterEach, (QList<int>{1, 1, 2, 3}));
        const QList<QByteArray> lines = captured.lines();
        const QByteArray failed =
            "quarvel: the check for new info failed: the server answered with a page that holds "
            "no info document (a login page?): HTTP 200 OK, " +
            QByteArray::number(page.size()) + " bytes; from " + server.url().toString().toUtf8() +
            ", direct";
        QVERIFY2(lines[0].startsWith(failed), lines[0].constData());
        QVERIFY2(fileOnDisk ? lines[0].contains(age) : lines[0].endsWith(age),
                 lines[0].constData());
        QVERIFY2(lines[1].startsWith("quarvel: checks for new info work again: HTTP 200 OK"),
                 lines[1].constData());
        QVERIFY2(lines[2].startsWith(failed), lines[2].constData());
        QCOMPARE(ticker->shown, QString("Served"));
    }

    // The connectivity watch says once that checks wait for a route, and once that they go
    // on; while nothing changes, it says nothing.
    void theWatchSaysWhenChecksWaitAndWhenTheyGoOn() {
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        const StandardErrorCapture captured;
        QList<int> linesAfterEach;
        for (const bool online : {true, false, false, true, true, false}) {
            ticker->online = online;
            ticker->check.watchConnectivity();
            linesAfterEach.append(int(captured.lines().size()));
        }
        QCOMPARE(linesAfterEach, (QList<int>{0, 1, 1, 2, 2, 3}));
        const QList<QByteArray> lines = captured.lines();
        const QByteArray waiting =
            "quarvel: no network route: checks wait until one appears (a test's cut)";
        QCOMPARE(lines[0], waiting);
        QCOMPARE(lines[1],
                 "quarvel: a network route is there again (a test's route): checks go on");
        QCOMPARE(lines[2], waiting);
        QCOMPARE(server.requests().size(), 0);
    }

    void offlineLeavesNoTrace() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        ticker->online = false;
        quarvel::InfoCheck& check = ticker->check;
        check.watchConnectivity();
        QVERIFY(check.offline());
        check.download();
        QVERIFY(ticker->logged.isEmpty());
        check.periodicCheck(); // periodic check: nothing at all
        QVERIFY(ticker->logged.isEmpty());
        check.firstCheck(); // the first check: the refresh alone
        QCOMPARE(ticker->logged, QStringList{kDisplaying});
        ticker->ask(); // the menu command: the refresh alone
        QCOMPARE(ticker->logged, (QStringList{kDisplaying, kDisplaying}));
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kOnDisk);

        ticker->online = true; // back online
        check.watchConnectivity();
        check.periodicCheck();
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(ticker->shown, QString("Served"));
    }

    void aSecondCheckDuringASlowDownloadLeavesOnlyItsLogLine() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({served(kServed, 600)});
        auto ticker = fetching(server);
        ticker->refresh();
        const qsizetype before = ticker->logged.size(); // the lines of this check on
        QStringList during;
        QTimer::singleShot(150, [&] {
            ticker->ask();     // turned away by the held local copy
            ticker->refresh(); // sees no document while the download holds it
            during = ticker->logged.mid(before);
            ticker->online = false; // going offline does not disturb the request
            ticker->check.watchConnectivity();
            ticker->ask(); // offline: the refresh alone, which finds nothing
        });
        ticker->check.update();
        QCOMPARE(during, (QStringList{kChecking, kChecking}));
        QCOMPARE(ticker->logged.mid(before), (QStringList{kChecking, kChecking, kDisplaying}));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(ticker->shown, QString("Served"));
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kServed);
    }

    // Another ticker of the same home (on another display, on the same beat) holds the file
    // for its download: this ticker's check waits until it lets go and shows what it left,
    // without a request of its own. A check of this ticker started meanwhile is still
    // turned away with its log line alone.
    void aCheckWaitsForAnotherTickersDownloadAndShowsWhatItLeft() {
        const QString info = quarvel::content::infoFilePath();
        testing::writeFile(info, kOnDisk);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        std::optional<quarvel::ExclusiveFile> otherTicker(std::in_place, info);
        QStringList during;
        const QObject scope; // the timers go with the test
        QTimer::singleShot(150, &scope, [&] {
            ticker->ask(); // this ticker's own second check: turned away
            during = ticker->logged;
        });
        // The other ticker's download ends: its new file in place, its lock let go.
        QTimer::singleShot(400, &scope, [&] {
            QVERIFY(quarvel::writeWhole(info, kServed));
            otherTicker.reset();
        });
        const StandardErrorCapture captured;
        ticker->ask();
        QVERIFY(!otherTicker); // it waited for the other ticker
        QCOMPARE(during, (QStringList{kChecking, kChecking}));
        QCOMPARE(ticker->caught.size(), 1); // the nested check's, and only that
        QCOMPARE(ticker->logged, (QStringList{kChecking, kChecking, kDisplaying}));
        QCOMPARE(ticker->shown, QString("Served"));
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(captured.lines(), QList<QByteArray>{});
    }

    // A disk that takes its time for the first check's file: events go on meanwhile, and a
    // second check asked for then is turned away by the held file with its log line alone,
    // as while the request runs; the first check then fetches, stores and shows.
    void aSecondCheckWhileTheDiskIsSlowLeavesOnlyItsLogLine() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        QTimer beat; // stands for the strip's scroll step
        int beats = 0;
        connect(&beat, &QTimer::timeout, [&] { ++beats; });
        beat.start(20);
        testing::HeldDisk disk;
        disk.hold();
        QStringList during;
        bool eventsWentOn = false;
        testing::whenTrue([&] { return disk.jobWaiting(); },
                          [&] {
                              const int before = beats;
                              testing::whenTrue([&, before] { return beats > before + 2; },
                                                [&, before] {
                                                    eventsWentOn = beats > before + 2;
                                                    disk.release();
                                                });
                              ticker->ask(); // waits for the disk too
                              during = ticker->logged;
                          });
        ticker->check.update();
        QVERIFY(eventsWentOn);
        QCOMPARE(during, (QStringList{kChecking, kChecking}));
        QCOMPARE(ticker->logged, (QStringList{kChecking, kChecking, kDisplaying}));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(ticker->shown, QString("Served"));
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kServed);
    }

    // Once the request has ended, a check asked for while the file is stored and shown runs
    // after that check, as it would had that taken no time, and not inside it: the newer
    // info is the one shown last.
    void aCheckAskedForWhileTheFileIsStoredRunsAfterIt() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({served(), served("[Main]\r\nContent1=Newer\r\n")});
        auto ticker = fetching(server);
        testing::HeldDisk disk;
        const QObject scope;
        connect(
            &ticker->check.client(), &quarvel::http::HttpClient::finished, &scope,
            [&] { disk.hold(); }, Qt::SingleShotConnection);
        QStringList during;
        testing::whenTrue([&] { return disk.jobWaiting(); },
                          [&] {
                              ticker->ask();
                              during = ticker->logged;
                              disk.release();
                          });
        ticker->check.update();
        QCOMPARE(during, QStringList{kChecking}); // nothing of the second one yet
        QCOMPARE(ticker->logged, (QStringList{kChecking, kDisplaying, kChecking, kDisplaying}));
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(ticker->shown, QString("Newer"));
        QVERIFY(ticker->caught.isEmpty());
    }

    void aServerThatKeepsTheConnectionOpenStillUpdatesTheTicker() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({{"HTTP/1.0 200 OK\r\nContent-Length: " +
                                    QByteArray::number(kServed.size()) + "\r\n\r\n" + kServed,
                                Reply::End::StaySilent}});
        auto ticker = fetching(server);
        ticker->check.update();
        QCOMPARE(ticker->shown, QString("Served"));
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kServed);
    }

    void anUnchangedAnswerTouchesNothingOnDisk() {
        const QString info = quarvel::content::infoFilePath();
        const QString folder = QFileInfo(info).path();
        testing::writeFile(info, kServed);
        // Times long past, so that any write, rename or new file would show.
        const timespec past[2] = {{978307200, 0}, {978307200, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(info).constData(), past, 0), 0);
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), past, 0), 0);
        const struct stat file = statOf(info);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        ticker->check.update();
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(ticker->logged, (QStringList{kChecking, kDisplaying})); // the refresh as ever
        QCOMPARE(ticker->shown, QString("Served"));
        const struct stat after = statOf(info);
        QCOMPARE(after.st_ino, file.st_ino);
        QCOMPARE(after.st_mtim.tv_sec, file.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, file.st_mtim.tv_nsec);
        QCOMPARE(after.st_ctim.tv_sec, file.st_ctim.tv_sec); // not even its mode
        QCOMPARE(after.st_ctim.tv_nsec, file.st_ctim.tv_nsec);
        QCOMPARE(statOf(folder).st_mtim.tv_sec, past[1].tv_sec); // no file made or removed

        server.setScript({served(kOnDisk)}); // a changed answer replaces it as ever
        ticker->check.update();
        QCOMPARE(testing::readFile(info), kOnDisk);
        QCOMPARE(ticker->shown, QString("On disk"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"info.txt"});
    }

    void aReplacedFileKeepsItsModeAndANewOneGetsTheUsualMode() {
        const QString info = quarvel::content::infoFilePath();
        testing::writeFile(info, kOnDisk);
        QCOMPARE(::chmod(QFile::encodeName(info).constData(), 0640), 0);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        ticker->check.update();
        QCOMPARE(testing::readFile(info), kServed);
        QCOMPARE(statOf(info).st_mode & 07777, mode_t(0640));

        QFile::remove(info);
        const mode_t umask = ::umask(0002);
        ticker->check.update();
        ::umask(umask);
        QCOMPARE(testing::readFile(info), kServed);
        QCOMPARE(statOf(info).st_mode & 07777, mode_t(0664));
    }

    void anAnswerWithoutADocumentKeepsTheFileThatHasOne_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a directory listing")
            << QByteArray("<html><head><title>Index of /</title></head><body><h1>Index of /</h1>"
                          "<a href=\"info.txt\">info.txt</a></body></html>\n");
        QTest::newRow("a script's error text")
            << QByteArray("Warning: include(prices.php): failed to open stream: No such file or "
                          "directory in /var/www/info.php on line 3\n");
        QTest::newRow("a network's login page")
            << QByteArray("<!DOCTYPE html>\n<html><body><form action=\"/login\" method=post>"
                          "Room=<input name=room></form></body></html>\n");
        QTest::newRow("an empty body") << QByteArray();
        QTest::newRow("[Main] without entries") << QByteArray("[Main]\r\n; soon\r\n");
        QTest::newRow("entries in other sections only") << QByteArray("[main2]\r\nContent1=x\r\n");
        QTest::newRow("entries in a repeated [Main] only")
            << QByteArray("[Main]\r\n[Other]\r\nx=1\r\n[MAIN]\r\nContent1=x\r\n");
    }
    void anAnswerWithoutADocumentKeepsTheFileThatHasOne() {
        QFETCH(QByteArray, body);
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({served(body)});
        auto ticker = fetching(server);
        ticker->check.update();
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kOnDisk);
        QCOMPARE(ticker->logged, (QStringList{kChecking, kDisplaying}));
        QCOMPARE(ticker->shown, QString("On disk"));
        QCOMPARE(QDir(QFileInfo(quarvel::content::infoFilePath()).path()).entryList(QDir::Files),
                 QStringList{"info.txt"});
    }

    // For a reader's bug report, the debug rule traces a check step by step: the route and
    // why, each connection, the request, each answer's status and body, each relocation, the
    // bytes, what was stored where, and the times. Without the rule it says nothing here.
    void theDebugRuleTracesACheckStepByStep() {
        const QString info = quarvel::content::infoFilePath();
        testing::writeFile(info, kOnDisk);
        ScriptedServer server({testing::relocate("/moved.txt"), served()});
        auto ticker = fetching(server);
        ticker->check.watchConnectivity();
        const QList<QByteArray> lines = traced([&] { ticker->ask(); });
        const QByteArray address = server.url().toEncoded();
        const QByteArray moved = server.url("/moved.txt").toEncoded();
        const QByteArray direct = "direct (a loopback host is never proxied)";
        const QByteArray bytes = QByteArray::number(kServed.size());
        const QList<QByteArray> steps{
            "quarvel: check 1: starts",
            "quarvel: check 1: downloads " + address + " into " + QFile::encodeName(info) +
                "; the route: a test's route",
            "quarvel: http: GET " + address +
                " (limits: 10000 ms to connect, 2000 ms of silence, 25000 ms in all, 10 "
                "relocations)",
            "quarvel: http: the route for " + address + ": " + direct,
            "quarvel: http: connecting to 127.0.0.1 port " + QByteArray::number(server.port()),
            "quarvel: http: connected after 0 ms",
            "quarvel: http: sent the request, 100 bytes: GET /info.txt HTTP/1.0",
            "quarvel: http: the answer after 0 ms: HTTP 302 Found, a body until the connection "
            "closes, a Location",
            "quarvel: http: relocation 1 of 10: to " + moved,
            "quarvel: http: the route for " + moved + ": " + direct,
            "quarvel: http: connecting to 127.0.0.1 port " + QByteArray::number(server.port()),
            "quarvel: http: connected after 0 ms",
            "quarvel: http: sent the request, 100 bytes: GET /moved.txt HTTP/1.0",
            "quarvel: http: the answer after 0 ms: HTTP 200 OK, a body until the connection closes",
            "quarvel: http: the request ended after 0 ms, " + bytes +
                " bytes of body received: HTTP 200 OK: " + bytes + " bytes",
            "quarvel: check 1: the request ended after 0 ms; its answer goes to the file",
            "quarvel: check 1: the download: HTTP 200 OK: " + bytes +
                " bytes; 1 relocation(s), last address " + moved + ", " + direct,
            "quarvel: check 1: the answer replaced the file (" + QFile::encodeName(info) + "; " +
                bytes + " bytes came); the file work took 0 ms",
            "quarvel: check 1: the display refresh took 0 ms",
            "quarvel: check 1: over after 0 ms",
        };
        QList<QByteArray> masked;
        for (const QByteArray& line : lines)
            masked.append(numbersAsN(line));
        QList<QByteArray> expected;
        for (const QByteArray& step : steps)
            expected.append(numbersAsN(step));
        QCOMPARE(masked, expected);
        QCOMPARE(ticker->logged, (QStringList{kChecking, kDisplaying})); // the Log's as ever

        // A second check turned away, and one while offline, say why.
        const QList<QByteArray> more = traced([&] {
            ScriptedServer slow({served(kServed, 400)});
            CheckFixture other(slow.url());
            QTimer::singleShot(100, [&] { other.ask(); });
            other.ask();
            other.online = false;
            other.check.watchConnectivity();
            other.check.periodicCheck();
        });
        QVERIFY2(
            holdInOrder(more, {"quarvel: check 1: starts",
                               "quarvel: check 2: starts inside check 1's wait",
                               "quarvel: check 2: turned away: this ticker's running check holds "
                               "the info file",
                               "quarvel: check 2: ends after 0 ms with an error, without a refresh",
                               "quarvel: check 1: over after",
                               "quarvel: checks: the periodic check waits for a network route (a "
                               "test's cut)"}),
            more.join('\n').constData());
        // Without the rule: nothing of it.
        const StandardErrorCapture quiet;
        ticker->ask();
        QCOMPARE(quiet.lines(), QList<QByteArray>{});
    }

    // Through a proxy list, the trace names each way tried and how it went, and the name
    // lookup; it never says a proxy's credentials, which the request still carries.
    void theTraceNamesEachWayTriedAndNoCredentials() {
        quint16 dead = 0;
        {
            QTcpServer probe; // a port where nothing listens
            probe.listen(QHostAddress::LocalHost);
            dead = probe.serverPort();
        }
        ScriptedServer proxy({served()});
        CheckFixture ticker(QUrl("http://info.quarvel.test/info.txt"));
        ticker.check.client().proxyRules = [&](const QUrl&) {
            const QString source = QStringLiteral("a test's PAC file");
            quarvel::http::Proxy route = quarvel::http::parseProxy(
                QStringLiteral("http://reader:s3cret@127.0.0.1:%1").arg(dead), source);
            route.next.push_back(quarvel::http::parseProxy(
                QStringLiteral("http://reader:s3cret@localhost:%1").arg(proxy.port()), source));
            return route;
        };
        const QList<QByteArray> lines = traced([&] { ticker.ask(); });
        const QByteArray deadWay =
            "proxy http://127.0.0.1:" + QByteArray::number(dead) + " (from a test's PAC file)";
        const QByteArray way = "proxy http://localhost:" + QByteArray::number(proxy.port()) +
                               " (from a test's PAC file)";
        QVERIFY2(holdInOrder(
                     lines, {"quarvel: http: GET http://info.quarvel.test/info.txt",
                             "quarvel: http: the route for http://info.quarvel.test/info.txt: " +
                                 deadWay + "; then, where it cannot be reached: " + way,
                             "quarvel: http: connecting to 127.0.0.1 port " +
                                 QByteArray::number(dead) + " (the proxy)",
                             "quarvel: http: " + deadWay +
                                 " cannot be reached (the connection to the proxy 127.0.0.1:" +
                                 QByteArray::number(dead) +
                                 " (from a test's PAC file) was refused): the next way, " + way,
                             "quarvel: http: looking up localhost",
                             "quarvel: http: the lookup took ", "quarvel: http: connected after ",
                             "quarvel: http: sent the request, 0 bytes: GET "
                             "http://info.quarvel.test/info.txt HTTP/1.0",
                             "quarvel: http: the answer after 0 ms: HTTP 200 OK",
                             "quarvel: check 1: the download: HTTP 200 OK: " +
                                 QByteArray::number(kServed.size()) +
                                 " bytes; 0 relocation(s), "
                                 "last address http://info.quarvel.test/info.txt, " +
                                 way + ", tried after the connection to the proxy 127.0.0.1:" +
                                 QByteArray::number(dead) + " (from a test's PAC file) was refused",
                             "quarvel: check 1: the answer replaced the file"}),
                 lines.join('\n').constData());
        const QByteArray basic = "Basic " + QByteArray("reader:s3cret").toBase64();
        QCOMPARE(proxy.requests().size(), 1);
        QVERIFY(proxy.requests().first().contains("Proxy-Authorization: " + basic + "\r\n"));
        for (const QByteArray& line : lines)
            QVERIFY2(!line.contains("s3cret") && !line.contains("reader") &&
                         !line.contains(QByteArray("reader:s3cret").toBase64()),
                     line.constData());
        QCOMPARE(ticker.shown, QString("Served"));
    }

    // The local copy cannot be taken: the check leaves its log line and ends there, with
    // no request and no refresh; the error goes to the error policy. A file held by another
    // program is waited for as long as a check may take (here a short one), no longer.
    void aLocalCopyThatCannotBeTakenEndsTheCheckBeforeAnyRequest_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("held by another program longer than a check takes") << true;
        QTest::newRow("a data folder that takes no new file") << false;
    }
    void aLocalCopyThatCannotBeTakenEndsTheCheckBeforeAnyRequest() {
        QFETCH(bool, held);
        const QString info = quarvel::content::infoFilePath();
        testing::writeFile(info, kOnDisk);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        ticker->check.client().limits.totalMs = 300;
        std::optional<quarvel::ExclusiveFile> holder;
        std::optional<NoNewFiles> readOnly;
        if (held) {
            holder.emplace(info);
        } else {
            readOnly.emplace(QFileInfo(info).path());
            if (!readOnly->ok())
                QSKIP("no folder here refuses new files to this user");
        }
        const StandardErrorCapture captured;
        ticker->ask();
        QCOMPARE(ticker->logged, QStringList{kChecking});
        QCOMPARE(ticker->caught.size(), 1);
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(ticker->shown, QString("No info")); // no refresh
        QCOMPARE(testing::readFile(info), kOnDisk);
        // A folder that takes no new file is a failed check, said with the folder and the
        // system's reason; a file held by another check is none.
        const QList<QByteArray> lines = captured.lines();
        if (held) {
            QCOMPARE(lines, QList<QByteArray>{});
        } else {
            QCOMPARE(lines.size(), 1);
            const QByteArray said = "quarvel: the check for new info failed: no new file can be "
                                    "made in " +
                                    QFile::encodeName(QFileInfo(info).path()) + ": ";
            QVERIFY2(lines[0].startsWith(said) && lines[0].contains("; from "),
                     lines[0].constData());
        }
    }
};

QUARVEL_CHECK_TEST_MAIN(TestInfoCheck)
#include "tst_info_check.moc"
