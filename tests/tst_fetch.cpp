#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include "Download.h"
#include "HttpClient.h"
#include "ScriptedServer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TickerUnit.h"
#include "content.h"
#include "log.h"

namespace {

const QByteArray kServed = "[Main]\r\nContent1=Served\r\nScrollingInfo=from the server\r\n";
const QByteArray kOnDisk = "[Main]\r\nContent1=On disk\r\n";

Reply served(const QByteArray& body = kServed, int pauseMs = 0) {
    const QByteArray bytes = "HTTP/1.0 200 OK\r\n\r\n" + body;
    return {bytes, Reply::End::Close, pauseMs > 0 ? 19 : -1, pauseMs};
}

// The messages of the log, without their times.
QStringList logged() {
    QStringList messages;
    for (const QString& line : logForm->Memo1->toPlainText().split('\n', Qt::SkipEmptyParts))
        messages.append(line.mid(line.indexOf(" : ")));
    return messages;
}

const QString kChecking = QStringLiteral(" : checking for new info");
const QString kDisplaying = QStringLiteral(" : displaying new info");

} // namespace

class TestFetch : public QObject {
    Q_OBJECT
    TlogForm* m_log = nullptr;

    // A ticker that fetches from `server` and counts as online unless told otherwise.
    std::unique_ptr<TTickerForm> ticker(const ScriptedServer& server, bool online = true) {
        auto form = std::make_unique<TTickerForm>();
        form->FInfoUrl = server.url();
        form->FIsConnected = [online](const QUrl&) { return online; };
        form->HttpCli1->limits.idleMs = 2000;
        // Ticks are driven by hand here.
        form->OffLineTimer->stop();
        form->FirstTimeTimer->stop();
        form->DownloadingTimer->stop();
        return form;
    }

private slots:
    void initTestCase() {
        m_log = new TlogForm;
        logForm = m_log;
    }
    void cleanupTestCase() {
        logForm = nullptr;
        delete m_log;
    }
    void init() {
        m_log->Memo1->clear();
        QFile::remove(content::infoFilePath());
    }

    void theFirstCheckFetchesAndShows() {
        ScriptedServer server({served()});
        auto form = ticker(server);
        form->FirstTimeTimer->start();
        form->FirstTimeTimerTimer(form->FirstTimeTimer);
        QVERIFY(!form->FirstTimeTimer->isActive());
        QCOMPARE(logged(), (QStringList{kChecking, kDisplaying}));
        QCOMPARE(form->content1->caption(), QString("Served"));
        QCOMPARE(testing::readFile(content::infoFilePath()), kServed);
        QCOMPARE(server.requests().size(), 1);
    }

    void aFailedDownloadKeepsTheFileAndStillRefreshes() {
        testing::writeFile(content::infoFilePath(), kOnDisk);
        ScriptedServer server({{"HTTP/1.0 404 Not Found\r\n\r\nmissing"}});
        auto form = ticker(server);
        form->UpdateInfo();
        QCOMPARE(logged(), (QStringList{kChecking, kDisplaying}));
        QCOMPARE(form->content1->caption(), QString("On disk"));
        QCOMPARE(testing::readFile(content::infoFilePath()), kOnDisk);
    }

    void offlineLeavesNoTrace() {
        testing::writeFile(content::infoFilePath(), kOnDisk);
        ScriptedServer server({served()});
        auto form = ticker(server, false);
        form->AreWeConnected(form->OffLineTimer);
        QVERIFY(form->FOffline);
        form->DownloadInfo();
        QVERIFY(logged().isEmpty());
        form->DownloadingTimerTimer(form->DownloadingTimer); // periodic check: nothing at all
        QVERIFY(logged().isEmpty());
        form->FirstTimeTimerTimer(form->FirstTimeTimer); // the first check: the refresh alone
        QCOMPARE(logged(), QStringList{kDisplaying});
        form->Checkfornewinfo1->trigger(); // the menu command: the refresh alone
        QCOMPARE(logged(), (QStringList{kDisplaying, kDisplaying}));
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(testing::readFile(content::infoFilePath()), kOnDisk);

        form->FIsConnected = [](const QUrl&) { return true; }; // back online
        form->AreWeConnected(form->OffLineTimer);
        form->DownloadingTimerTimer(form->DownloadingTimer);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(form->content1->caption(), QString("Served"));
    }

    void aSecondCheckDuringASlowDownloadLeavesOnlyItsLogLine() {
        testing::writeFile(content::infoFilePath(), kOnDisk);
        ScriptedServer server({served(kServed, 600)});
        auto form = ticker(server);
        form->DisplayInfo();
        m_log->Memo1->clear();
        QStringList during;
        QTimer::singleShot(150, [&] {
            form->Checkfornewinfo1->trigger(); // turned away by the held local copy
            form->DisplayInfo();               // sees no document while the download holds it
            during = logged();
            form->FOffline = true;             // going offline does not disturb the request
            form->Checkfornewinfo1->trigger(); // offline: the refresh alone, which finds nothing
        });
        form->UpdateInfo();
        QCOMPARE(during, (QStringList{kChecking, kChecking}));
        QCOMPARE(logged(), (QStringList{kChecking, kChecking, kDisplaying}));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(form->content1->caption(), QString("Served"));
        QCOMPARE(testing::readFile(content::infoFilePath()), kServed);
    }

    void periodicTicksDuringALongRequestEachLeaveOneLine() {
        testing::writeFile(content::infoFilePath(), kOnDisk);
        ScriptedServer server({served(kServed, 1000)});
        auto form = ticker(server);
        form->DownloadingTimer->setInterval(300); // the rhythm, compressed
        form->DownloadingTimer->start();
        QTRY_COMPARE_WITH_TIMEOUT(form->content1->caption(), QString("Served"), 5000);
        form->DownloadingTimer->stop();
        const QStringList lines = logged();
        // The first tick's check waits about a second; the ticks meanwhile are turned away.
        QVERIFY2(lines.indexOf(kDisplaying) >= 3, qPrintable(lines.join('|')));
        QCOMPARE(lines.mid(0, lines.indexOf(kDisplaying)),
                 QStringList(lines.indexOf(kDisplaying), kChecking));
        QCOMPARE(server.requests().size(), 1);
    }

    void aServerThatKeepsTheConnectionOpenStillUpdatesTheTicker() {
        testing::writeFile(content::infoFilePath(), kOnDisk);
        ScriptedServer server({{"HTTP/1.0 200 OK\r\nContent-Length: " +
                                    QByteArray::number(kServed.size()) + "\r\n\r\n" + kServed,
                                Reply::End::StaySilent}});
        auto form = ticker(server);
        form->UpdateInfo();
        QCOMPARE(form->content1->caption(), QString("Served"));
        QCOMPARE(testing::readFile(content::infoFilePath()), kServed);
    }

    void theLoopKeepsTheStripAliveWhileItWaits() {
        ScriptedServer server({served(kServed, 500)});
        auto form = ticker(server);
        form->LMDScrollText1->replaceLines("moving");
        form->LMDScrollText1->setScroll(true);
        form->UpdateInfo();
        QVERIFY2(form->LMDScrollText1->step() >= 3, "the line scrolled while the check waited");
    }

    void aHeldLocalCopySkipsTheRefresh() {
        testing::writeFile(content::infoFilePath(), kOnDisk);
        ScriptedServer server({served()});
        auto form = ticker(server);
        quarvel::ExclusiveFile held(content::infoFilePath()); // another program has it open
        QStringList caught;
        TApplication::instance()->setExceptionHandler(
            [&](QObject*, const std::exception& error) { caught.append(error.what()); });
        form->Checkfornewinfo1->trigger();
        QCOMPARE(logged(), QStringList{kChecking});
        QCOMPARE(caught.size(), 1);
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(form->content1->caption(), QString("No info"));
    }

    void theRhythmIsThirtySecondsAndTheFirstCheckComesOnce() {
        ScriptedServer server({served()});
        TTickerForm form;
        QCOMPARE(form.DownloadingTimer->interval(), 30000);
        QCOMPARE(form.FirstTimeTimer->interval(), 1000);
        form.FInfoUrl = server.url();
        form.FIsConnected = [](const QUrl&) { return true; };
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 5000);
        QVERIFY(!form.FirstTimeTimer->isActive());
        QVERIFY(form.DownloadingTimer->isActive()); // untouched by the first check
        QTRY_COMPARE(form.content1->caption(), QString("Served"));
    }
};

QUARVEL_TEST_MAIN(TestFetch)
#include "tst_fetch.moc"
