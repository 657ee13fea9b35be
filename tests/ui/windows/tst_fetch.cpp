// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

#include "HeldDisk.h"
#include "NoNewFiles.h"
#include "ScriptedServer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "files/Paths.h"
#include "info/content.h"
#include "net/Download.h"
#include "net/HttpClient.h"

namespace {

// The two bodies must differ in bytes and in Content1, since tests tell by either one which
// document was stored or shown. Both have an entry under [Main], without which an answer is not
// taken as info.
const QByteArray kServed = "[Main]\r\nContent1=Served\r\nScrollingInfo=from the server\r\n";
const QByteArray kOnDisk = "[Main]\r\nContent1=On disk\r\n";

// A pause is placed after byte 19, the end of the header with its blank line, so the client has
// the status while it waits for the body. Without a pause the position is -1.
Reply served(const QByteArray& body = kServed, int pauseMs = 0) {
    const QByteArray bytes = "HTTP/1.0 200 OK\r\n\r\n" + body;
    return {bytes, Reply::End::Close, pauseMs > 0 ? 19 : -1, pauseMs};
}

using testing::NoNewFiles;

// The complete text of the two log lines. A check that reaches its refresh leaves them in this
// order, and a check that is turned away leaves the first alone.
const QString kChecking = QStringLiteral(" : checking for new info");
const QString kDisplaying = QStringLiteral(" : displaying new info");

} // namespace

// The window's checks: its timers and handlers drive them, its labels show what they
// brought, and the strip goes on while they wait. What a check does (the schedule, the
// info file, the journal's lines) is tested on the check itself (tests/core/net).
class TestFetch : public QObject {
    Q_OBJECT

    // A ticker that fetches from `server` and counts as online; ticks are driven by hand.
    static std::unique_ptr<testing::TickerFixture> fetching(const ScriptedServer& server) {
        auto ticker = std::make_unique<testing::TickerFixture>(
            testing::TickerOptions{.infoUrl = server.url()});
        // Lies above the longest scripted pause of 1000 ms, so a slow answer is not taken for a
        // dead connection.
        ticker->form().HttpCli1->limits.idleMs = 2000;
        return ticker;
    }

private slots:
    // Runs before each test, so one that needs a stored document has to write it itself.
    void init() { QFile::remove(quarvel::content::infoFilePath()); }

    void theFirstCheckFetchesAndShows() {
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.FirstTimeTimer->start();
        form.FirstTimeTimerTimer(form.FirstTimeTimer);
        QVERIFY(!form.FirstTimeTimer->isActive());
        QCOMPARE(form.content1->caption(), QString("Served"));
    }

    void aFailedDownloadKeepsTheFileAndStillRefreshes() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({{"HTTP/1.0 404 Not Found\r\n\r\nmissing"}});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.UpdateInfo();
        QCOMPARE(form.content1->caption(), QString("On disk"));
    }

    // A captive portal's login page answers 200 without an info document: the strip shows
    // the info that came between.
    void aLoginPageIsAFailedCheck_data() {
        QTest::addColumn<bool>("fileOnDisk");
        QTest::newRow("info on disk") << true;
        QTest::newRow("no info yet") << false;
    }
    void aLoginPageIsAFailedCheck() {
        QFETCH(bool, fileOnDisk);
        if (fileOnDisk)
            testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        const QByteArray page =
            "<html><form action=/login>Sign in to use the network</form></html>";
        const Reply portal{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + page};
        ScriptedServer server({portal, portal, served(), portal});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.DisplayInfo(); // as the strip's first showing does
        for (int check = 0; check < 4; ++check)
            form.Checkfornewinfo1->trigger();
        QCOMPARE(form.content1->caption(), QString("Served"));
    }

    // The window's handlers, offline and back online: FOffline follows the connectivity
    // check, and the check that fetches again shows what it brought.
    void offlineLeavesNoTrace() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        ticker->online = false;
        TTickerForm& form = ticker->form();
        form.AreWeConnected(form.OffLineTimer);
        QVERIFY(form.FOffline());
        form.DownloadInfo();
        form.DownloadingTimerTimer(form.DownloadingTimer); // periodic check: nothing at all
        form.FirstTimeTimerTimer(form.FirstTimeTimer);     // the first check: the refresh alone
        form.Checkfornewinfo1->trigger();                  // the menu command: the refresh alone
        QCOMPARE(server.requests().size(), 0);

        ticker->online = true; // back online
        form.AreWeConnected(form.OffLineTimer);
        QVERIFY(!form.FOffline());
        form.DownloadingTimerTimer(form.DownloadingTimer);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(form.content1->caption(), QString("Served"));
    }

    void aSecondCheckDuringASlowDownloadLeavesOnlyItsLogLine() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({served(kServed, 600)});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.DisplayInfo();
        QTimer::singleShot(150, [&] {
            form.Checkfornewinfo1->trigger(); // turned away by the held local copy
            form.DisplayInfo();               // sees no document while the download holds it
            ticker->online = false;           // going offline does not disturb the request
            form.AreWeConnected(form.OffLineTimer);
            form.Checkfornewinfo1->trigger(); // offline: the refresh alone, which finds nothing
        });
        form.UpdateInfo();
        QCOMPARE(form.content1->caption(), QString("Served"));
    }

    // Another ticker of the same home holds the file for its download: this ticker's check
    // waits until it lets go and shows what it left.
    void aCheckWaitsForAnotherTickersDownloadAndShowsWhatItLeft() {
        const QString info = quarvel::content::infoFilePath();
        testing::writeFile(info, kOnDisk);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        std::optional<quarvel::ExclusiveFile> otherTicker(std::in_place, info);
        QStringList caught;
        TApplication::instance()->setExceptionHandler(
            [&](QObject*, const std::exception& error) { caught.append(error.what()); });
        const QObject scope; // the timers go with the test
        QTimer::singleShot(150, &scope, [&] {
            form.Checkfornewinfo1->trigger(); // this ticker's own second check: turned away
        });
        // The other ticker's download ends: its new file in place, its lock let go.
        QTimer::singleShot(400, &scope, [&] {
            QVERIFY(quarvel::writeWhole(info, kServed));
            otherTicker.reset();
        });
        form.Checkfornewinfo1->trigger();
        TApplication::instance()->setExceptionHandler({});
        QCOMPARE(caught.size(), 1); // the nested check's, and only that
        QCOMPARE(form.content1->caption(), QString("Served"));
    }

    // A disk that takes its time for the first check's file: the strip goes on meanwhile,
    // and the first check then shows what it fetched.
    void aSecondCheckWhileTheDiskIsSlowLeavesOnlyItsLogLine() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.LMDScrollText1->setScroll(true);
        testing::HeldDisk disk;
        disk.hold();
        bool stripWentOn = false;
        testing::whenTrue([&] { return disk.jobWaiting(); },
                          [&] {
                              const int step = form.LMDScrollText1->step();
                              testing::whenTrue(
                                  [&, step] { return form.LMDScrollText1->step() > step + 2; },
                                  [&, step] {
                                      stripWentOn = form.LMDScrollText1->step() > step + 2;
                                      disk.release();
                                  });
                              form.Checkfornewinfo1->trigger(); // waits for the disk too
                          });
        form.UpdateInfo();
        QVERIFY(stripWentOn);
        QCOMPARE(form.content1->caption(), QString("Served"));
    }

    // A check asked for while the file is stored and shown runs after that check: the newer
    // info is the one shown last.
    void aCheckAskedForWhileTheFileIsStoredRunsAfterIt() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({served(), served("[Main]\r\nContent1=Newer\r\n")});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        testing::HeldDisk disk;
        connect(
            form.HttpCli1, &quarvel::http::HttpClient::finished, &form, [&] { disk.hold(); },
            Qt::SingleShotConnection);
        testing::whenTrue([&] { return disk.jobWaiting(); },
                          [&] {
                              form.Checkfornewinfo1->trigger();
                              disk.release();
                          });
        form.UpdateInfo();
        QCOMPARE(form.content1->caption(), QString("Newer"));
    }

    void periodicTicksDuringALongRequestEachLeaveOneLine() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        // With ticks every 300 ms, the first starts the request and those at about 600, 900 and
        // 1200 ms fall into its pause, which ends near 1300 ms.
        ScriptedServer server({served(kServed, 1000)});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.DownloadingTimer->setInterval(300); // the rhythm, compressed
        form.DownloadingTimer->start();
        // The macro keeps the event loop turning while it waits, and that is what lets the timer
        // tick at all.
        QTRY_COMPARE_WITH_TIMEOUT(form.content1->caption(), QString("Served"), 5000);
        // Stopped before the log is read, so no further tick can start another check.
        form.DownloadingTimer->stop();
        const QStringList lines = ticker->logMessages();
        // The first tick's check waits about a second; the ticks meanwhile are turned away.
        QVERIFY2(lines.indexOf(kDisplaying) >= 3, qPrintable(lines.join('|')));
        // indexOf gives the number of lines before the first refresh, and each of them has to be a
        // checking line. A refresh that never came would give -1 and fail the test above.
        QCOMPARE(lines.mid(0, lines.indexOf(kDisplaying)),
                 QStringList(lines.indexOf(kDisplaying), kChecking));
        QCOMPARE(server.requests().size(), 1);
    }

    void aServerThatKeepsTheConnectionOpenStillUpdatesTheTicker() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({{"HTTP/1.0 200 OK\r\nContent-Length: " +
                                    QByteArray::number(kServed.size()) + "\r\n\r\n" + kServed,
                                Reply::End::StaySilent}});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.UpdateInfo();
        QCOMPARE(form.content1->caption(), QString("Served"));
    }

    // An answer the file holds already, and then a changed one: the strip shows each.
    void anUnchangedAnswerTouchesNothingOnDisk() {
        testing::writeFile(quarvel::content::infoFilePath(), kServed);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.UpdateInfo();
        QCOMPARE(form.content1->caption(), QString("Served"));

        server.setScript({served(kOnDisk)}); // a changed answer replaces it as ever
        form.UpdateInfo();
        QCOMPARE(form.content1->caption(), QString("On disk"));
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
        TTickerForm& form = ticker->form();
        form.UpdateInfo();
        QCOMPARE(form.content1->caption(), QString("On disk"));
    }

    // The local copy cannot be taken: the check ends before any request, without a refresh.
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
        TTickerForm& form = ticker->form();
        form.HttpCli1->limits.totalMs = 300;
        std::optional<quarvel::ExclusiveFile> holder;
        std::optional<NoNewFiles> readOnly;
        if (held) {
            holder.emplace(info);
        } else {
            readOnly.emplace(QFileInfo(info).path());
            if (!readOnly->ok())
                QSKIP("no folder here refuses new files to this user");
        }
        QStringList caught;
        TApplication::instance()->setExceptionHandler(
            [&](QObject*, const std::exception& error) { caught.append(error.what()); });
        form.Checkfornewinfo1->trigger();
        TApplication::instance()->setExceptionHandler({});
        QCOMPARE(caught.size(), 1);                             // to the error policy
        QCOMPARE(form.content1->caption(), QString("No info")); // no refresh
    }

    // At least 3 steps within the 500 ms pause show that the waiting check serves the scroll
    // timer; a blocking read would leave the step count where it was.
    void theLoopKeepsTheStripAliveWhileItWaits() {
        ScriptedServer server({served(kServed, 500)});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.LMDScrollText1->replaceLines("moving");
        form.LMDScrollText1->setScroll(true);
        form.UpdateInfo();
        QVERIFY2(form.LMDScrollText1->step() >= 3, "the line scrolled while the check waited");
    }

    void theFirstCheckComesFromItsTimerAboutASecondAfterStart() {
        ScriptedServer server({served()});
        // Here the form's own timers run, unlike in the tests that call the slots by hand.
        testing::TickerFixture ticker({.infoUrl = server.url(), .startTimers = true});
        TTickerForm& form = ticker.form();
        QVERIFY(form.FirstTimeTimer->isActive());
        QCOMPARE(form.FirstTimeTimer->interval(), 1000);
        // Leaves up to 100 ms for the time between starting the timer and reaching this line.
        QVERIFY(form.FirstTimeTimer->remainingTime() > 900); // not earlier than a second
        // -1 stands for no tick yet, so it can't be confused with a tick at which no request had
        // been made.
        qsizetype requestsWhenItTicked = -1;
        QObject::connect(form.FirstTimeTimer, &QTimer::timeout,
                         [&] { requestsWhenItTicked = server.requests().size(); });
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 5000);
        QCOMPARE(requestsWhenItTicked, 0); // nothing was fetched before the timer's tick
        QVERIFY(!form.FirstTimeTimer->isActive());
        // The server counts the request before the answer has been stored and shown, so the
        // caption needs a wait of its own.
        QTRY_COMPARE(form.content1->caption(), QString("Served"));
    }

    void checksChosenByTheUserLeaveTheThirtySecondRhythmAlone() {
        ScriptedServer server({served(), served()});
        testing::TickerFixture ticker({.infoUrl = server.url(), .startTimers = true});
        TTickerForm& form = ticker.form();
        QCOMPARE(form.DownloadingTimer->interval(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 5000); // the first check
        // Read just before the chosen check; since that check returns when finished, the two
        // readings enclose exactly its duration.
        const int beforeChosen = form.DownloadingTimer->remainingTime();
        form.Checkfornewinfo1->trigger();
        QCOMPARE(server.requests().size(), 2);
        // A restarted timer would have its full interval again.
        QVERIFY2(form.DownloadingTimer->remainingTime() <= beforeChosen,
                 qPrintable(QString("%1 ms left before, %2 after")
                                .arg(beforeChosen)
                                .arg(form.DownloadingTimer->remainingTime())));
        // The first check comes about 1000 ms after the start, which leaves about 29000 ms of the
        // 30000. A restart at that moment would leave nearly the full interval, above the limit.
        QVERIFY(beforeChosen < 29500); // the first check did not move it either
    }
};

QUARVEL_TEST_MAIN(TestFetch)
#include "tst_fetch.moc"
