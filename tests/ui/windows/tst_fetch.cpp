#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HeldDisk.h"
#include "NoNewFiles.h"
#include "ScriptedServer.h"
#include "StandardError.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TickerFixture.h"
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

using testing::NoNewFiles;
using testing::StandardErrorCapture;

const QString kChecking = QStringLiteral(" : checking for new info");
const QString kDisplaying = QStringLiteral(" : displaying new info");

} // namespace

class TestFetch : public QObject {
    Q_OBJECT

    // A ticker that fetches from `server` and counts as online; ticks are driven by hand.
    static std::unique_ptr<testing::TickerFixture> fetching(const ScriptedServer& server) {
        auto ticker = std::make_unique<testing::TickerFixture>(
            testing::TickerOptions{.infoUrl = server.url()});
        ticker->form().HttpCli1->limits.idleMs = 2000;
        return ticker;
    }

private slots:
    void init() { QFile::remove(quarvel::content::infoFilePath()); }

    void theFirstCheckFetchesAndShows() {
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.FirstTimeTimer->start();
        form.FirstTimeTimerTimer(form.FirstTimeTimer);
        QVERIFY(!form.FirstTimeTimer->isActive());
        QCOMPARE(ticker->logMessages(), (QStringList{kChecking, kDisplaying}));
        QCOMPARE(form.content1->caption(), QString("Served"));
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kServed);
        QCOMPARE(server.requests().size(), 1);
    }

    void aFailedDownloadKeepsTheFileAndStillRefreshes() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({{"HTTP/1.0 404 Not Found\r\n\r\nmissing"}});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.UpdateInfo();
        QCOMPARE(ticker->logMessages(), (QStringList{kChecking, kDisplaying}));
        QCOMPARE(form.content1->caption(), QString("On disk"));
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kOnDisk);
    }

    // The journal's line: one when the outcome changes, none while it stays; the window and
    // the Log window's lines are as always.
    void aChangeOfOutcomeIsToldOnceOnStandardError() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        const Reply missing{"HTTP/1.0 404 Not Found\r\n\r\nmissing"};
        const Reply broken{"HTTP/1.0 500 Internal Server Error\r\n\r\n"};
        ScriptedServer server({served(), missing, missing, broken, broken, served(), served()});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        const StandardErrorCapture captured;
        QList<int> linesAfterEach;
        for (int check = 0; check < 7; ++check) {
            form.Checkfornewinfo1->trigger();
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
        QCOMPARE(ticker->logMessages(), expected);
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
        TTickerForm& form = ticker->form();
        form.DisplayInfo(); // as the strip's first showing does
        const StandardErrorCapture captured;
        QList<int> linesAfterEach;
        for (int check = 0; check < 4; ++check) {
            form.Checkfornewinfo1->trigger();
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
        QCOMPARE(form.content1->caption(), QString("Served"));
    }

    // The connectivity watch says once that checks wait for a route, and once that they go
    // on; while nothing changes, it says nothing.
    void theWatchSaysWhenChecksWaitAndWhenTheyGoOn() {
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        const StandardErrorCapture captured;
        QList<int> linesAfterEach;
        for (const bool online : {true, false, false, true, true, false}) {
            ticker->online = online;
            form.AreWeConnected(form.OffLineTimer);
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
        TTickerForm& form = ticker->form();
        form.AreWeConnected(form.OffLineTimer);
        QVERIFY(form.FOffline);
        form.DownloadInfo();
        QVERIFY(ticker->logMessages().isEmpty());
        form.DownloadingTimerTimer(form.DownloadingTimer); // periodic check: nothing at all
        QVERIFY(ticker->logMessages().isEmpty());
        form.FirstTimeTimerTimer(form.FirstTimeTimer); // the first check: the refresh alone
        QCOMPARE(ticker->logMessages(), QStringList{kDisplaying});
        form.Checkfornewinfo1->trigger(); // the menu command: the refresh alone
        QCOMPARE(ticker->logMessages(), (QStringList{kDisplaying, kDisplaying}));
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kOnDisk);

        ticker->online = true; // back online
        form.AreWeConnected(form.OffLineTimer);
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
        const qsizetype before = ticker->logMessages().size(); // the lines of this check on
        QStringList during;
        QTimer::singleShot(150, [&] {
            form.Checkfornewinfo1->trigger(); // turned away by the held local copy
            form.DisplayInfo();               // sees no document while the download holds it
            during = ticker->logMessages().mid(before);
            form.FOffline = true;             // going offline does not disturb the request
            form.Checkfornewinfo1->trigger(); // offline: the refresh alone, which finds nothing
        });
        form.UpdateInfo();
        QCOMPARE(during, (QStringList{kChecking, kChecking}));
        QCOMPARE(ticker->logMessages().mid(before),
                 (QStringList{kChecking, kChecking, kDisplaying}));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(form.content1->caption(), QString("Served"));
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
        TTickerForm& form = ticker->form();
        std::optional<quarvel::ExclusiveFile> otherTicker(std::in_place, info);
        QStringList caught;
        TApplication::instance()->setExceptionHandler(
            [&](QObject*, const std::exception& error) { caught.append(error.what()); });
        QStringList during;
        const QObject scope; // the timers go with the test
        QTimer::singleShot(150, &scope, [&] {
            form.Checkfornewinfo1->trigger(); // this ticker's own second check: turned away
            during = ticker->logMessages();
        });
        // The other ticker's download ends: its new file in place, its lock let go.
        QTimer::singleShot(400, &scope, [&] {
            QVERIFY(quarvel::writeWhole(info, kServed));
            otherTicker.reset();
        });
        const StandardErrorCapture captured;
        form.Checkfornewinfo1->trigger();
        TApplication::instance()->setExceptionHandler({});
        QVERIFY(!otherTicker); // it waited for the other ticker
        QCOMPARE(during, (QStringList{kChecking, kChecking}));
        QCOMPARE(caught.size(), 1); // the nested check's, and only that
        QCOMPARE(ticker->logMessages(), (QStringList{kChecking, kChecking, kDisplaying}));
        QCOMPARE(form.content1->caption(), QString("Served"));
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(captured.lines(), QList<QByteArray>{});
    }

    // A disk that takes its time for the first check's file: the strip goes on meanwhile,
    // and a second check asked for then is turned away by the held file with its log line
    // alone, as while the request runs; the first check then fetches, stores and shows.
    void aSecondCheckWhileTheDiskIsSlowLeavesOnlyItsLogLine() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.LMDScrollText1->setScroll(true);
        testing::HeldDisk disk;
        disk.hold();
        QStringList during;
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
                              during = ticker->logMessages();
                          });
        form.UpdateInfo();
        QVERIFY(stripWentOn);
        QCOMPARE(during, (QStringList{kChecking, kChecking}));
        QCOMPARE(ticker->logMessages(), (QStringList{kChecking, kChecking, kDisplaying}));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(form.content1->caption(), QString("Served"));
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kServed);
    }

    // Once the request has ended, a check asked for while the file is stored and shown runs
    // after that check, as it would had that taken no time, and not inside it: the newer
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
        QStringList during;
        testing::whenTrue([&] { return disk.jobWaiting(); },
                          [&] {
                              form.Checkfornewinfo1->trigger();
                              during = ticker->logMessages();
                              disk.release();
                          });
        form.UpdateInfo();
        QCOMPARE(during, QStringList{kChecking}); // nothing of the second one yet
        QCOMPARE(ticker->logMessages(),
                 (QStringList{kChecking, kDisplaying, kChecking, kDisplaying}));
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(form.content1->caption(), QString("Newer"));
    }

    void periodicTicksDuringALongRequestEachLeaveOneLine() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({served(kServed, 1000)});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.DownloadingTimer->setInterval(300); // the rhythm, compressed
        form.DownloadingTimer->start();
        QTRY_COMPARE_WITH_TIMEOUT(form.content1->caption(), QString("Served"), 5000);
        form.DownloadingTimer->stop();
        const QStringList lines = ticker->logMessages();
        // The first tick's check waits about a second; the ticks meanwhile are turned away.
        QVERIFY2(lines.indexOf(kDisplaying) >= 3, qPrintable(lines.join('|')));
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
        TTickerForm& form = ticker->form();
        form.UpdateInfo();
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(ticker->logMessages(),
                 (QStringList{kChecking, kDisplaying})); // the refresh as ever
        QCOMPARE(form.content1->caption(), QString("Served"));
        const struct stat after = statOf(info);
        QCOMPARE(after.st_ino, file.st_ino);
        QCOMPARE(after.st_mtim.tv_sec, file.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, file.st_mtim.tv_nsec);
        QCOMPARE(after.st_ctim.tv_sec, file.st_ctim.tv_sec); // not even its mode
        QCOMPARE(after.st_ctim.tv_nsec, file.st_ctim.tv_nsec);
        QCOMPARE(statOf(folder).st_mtim.tv_sec, past[1].tv_sec); // no file made or removed

        server.setScript({served(kOnDisk)}); // a changed answer replaces it as ever
        form.UpdateInfo();
        QCOMPARE(testing::readFile(info), kOnDisk);
        QCOMPARE(form.content1->caption(), QString("On disk"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"info.txt"});
    }

    void aReplacedFileKeepsItsModeAndANewOneGetsTheUsualMode() {
        const QString info = quarvel::content::infoFilePath();
        testing::writeFile(info, kOnDisk);
        QCOMPARE(::chmod(QFile::encodeName(info).constData(), 0640), 0);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.UpdateInfo();
        QCOMPARE(testing::readFile(info), kServed);
        QCOMPARE(statOf(info).st_mode & 07777, mode_t(0640));

        QFile::remove(info);
        const mode_t umask = ::umask(0002);
        form.UpdateInfo();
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
        TTickerForm& form = ticker->form();
        form.UpdateInfo();
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kOnDisk);
        QCOMPARE(ticker->logMessages(), (QStringList{kChecking, kDisplaying}));
        QCOMPARE(form.content1->caption(), QString("On disk"));
        QCOMPARE(QDir(QFileInfo(quarvel::content::infoFilePath()).path()).entryList(QDir::Files),
                 QStringList{"info.txt"});
    }

    void theLoopKeepsTheStripAliveWhileItWaits() {
        ScriptedServer server({served(kServed, 500)});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.LMDScrollText1->replaceLines("moving");
        form.LMDScrollText1->setScroll(true);
        form.UpdateInfo();
        QVERIFY2(form.LMDScrollText1->step() >= 3, "the line scrolled while the check waited");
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
        const StandardErrorCapture captured;
        form.Checkfornewinfo1->trigger();
        TApplication::instance()->setExceptionHandler({});
        QCOMPARE(ticker->logMessages(), QStringList{kChecking});
        QCOMPARE(caught.size(), 1);
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(form.content1->caption(), QString("No info")); // no refresh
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

    void theFirstCheckComesFromItsTimerAboutASecondAfterStart() {
        ScriptedServer server({served()});
        testing::TickerFixture ticker({.infoUrl = server.url(), .startTimers = true});
        TTickerForm& form = ticker.form();
        QVERIFY(form.FirstTimeTimer->isActive());
        QCOMPARE(form.FirstTimeTimer->interval(), 1000);
        QVERIFY(form.FirstTimeTimer->remainingTime() > 900); // not earlier than a second
        qsizetype requestsWhenItTicked = -1;
        QObject::connect(form.FirstTimeTimer, &QTimer::timeout,
                         [&] { requestsWhenItTicked = server.requests().size(); });
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 5000);
        QCOMPARE(requestsWhenItTicked, 0); // nothing was fetched before the timer's tick
        QVERIFY(!form.FirstTimeTimer->isActive());
        QTRY_COMPARE(form.content1->caption(), QString("Served"));
    }

    void checksChosenByTheUserLeaveTheThirtySecondRhythmAlone() {
        ScriptedServer server({served(), served()});
        testing::TickerFixture ticker({.infoUrl = server.url(), .startTimers = true});
        TTickerForm& form = ticker.form();
        QCOMPARE(form.DownloadingTimer->interval(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 5000); // the first check
        const int beforeChosen = form.DownloadingTimer->remainingTime();
        form.Checkfornewinfo1->trigger();
        QCOMPARE(server.requests().size(), 2);
        // A restarted timer would have its full interval again.
        QVERIFY2(form.DownloadingTimer->remainingTime() <= beforeChosen,
                 qPrintable(QString("%1 ms left before, %2 after")
                                .arg(beforeChosen)
                                .arg(form.DownloadingTimer->remainingTime())));
        QVERIFY(beforeChosen < 29500); // the first check did not move it either
    }
};

QUARVEL_TEST_MAIN(TestFetch)
#include "tst_fetch.moc"
