#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include "Download.h"
#include "HttpClient.h"
#include "ScriptedServer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "content.h"

namespace {

const QByteArray kServed = "[Main]\r\nContent1=Served\r\nScrollingInfo=from the server\r\n";
const QByteArray kOnDisk = "[Main]\r\nContent1=On disk\r\n";

Reply served(const QByteArray& body = kServed, int pauseMs = 0) {
    const QByteArray bytes = "HTTP/1.0 200 OK\r\n\r\n" + body;
    return {bytes, Reply::End::Close, pauseMs > 0 ? 19 : -1, pauseMs};
}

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

    void theLoopKeepsTheStripAliveWhileItWaits() {
        ScriptedServer server({served(kServed, 500)});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        form.LMDScrollText1->replaceLines("moving");
        form.LMDScrollText1->setScroll(true);
        form.UpdateInfo();
        QVERIFY2(form.LMDScrollText1->step() >= 3, "the line scrolled while the check waited");
    }

    void aHeldLocalCopySkipsTheRefresh() {
        testing::writeFile(quarvel::content::infoFilePath(), kOnDisk);
        ScriptedServer server({served()});
        auto ticker = fetching(server);
        TTickerForm& form = ticker->form();
        quarvel::ExclusiveFile held(
            quarvel::content::infoFilePath()); // another program has it open
        QStringList caught;
        TApplication::instance()->setExceptionHandler(
            [&](QObject*, const std::exception& error) { caught.append(error.what()); });
        form.Checkfornewinfo1->trigger();
        QCOMPARE(ticker->logMessages(), QStringList{kChecking});
        QCOMPARE(caught.size(), 1);
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(form.content1->caption(), QString("No info"));
    }

    void theRhythmIsThirtySecondsAndTheFirstCheckComesOnce() {
        ScriptedServer server({served()});
        testing::TickerFixture ticker({.infoUrl = server.url(), .startTimers = true});
        TTickerForm& form = ticker.form();
        QCOMPARE(form.DownloadingTimer->interval(), 30000);
        QCOMPARE(form.FirstTimeTimer->interval(), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 5000);
        QVERIFY(!form.FirstTimeTimer->isActive());
        QVERIFY(form.DownloadingTimer->isActive()); // untouched by the first check
        QTRY_COMPARE(form.content1->caption(), QString("Served"));
    }
};

QUARVEL_TEST_MAIN(TestFetch)
#include "tst_fetch.moc"
