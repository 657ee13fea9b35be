// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "NetFixtures.h"
#include "ScriptedServer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "net/Download.h"
#include "net/HttpClient.h"
#include "net/fetch.h"

using quarvel::fetch::Moment;
using quarvel::http::HttpClient;
using quarvel::http::Outcome;
using testing::kPrevious;
using testing::ProxyEnvironment;
using testing::quickClient;

namespace {
constexpr int kNoFile = -1000000; // no info file at all
} // namespace

// The journal's line when the checks' outcome changes: what failed, where, and how old
// the info shown is.
class TestOutcomeWatch : public QObject {
    Q_OBJECT
private slots:
    // The journal's line for a failure through a proxy names the proxy and where it was set,
    // never its credentials, and how old the info file is.
    void theJournalLineNamesTheProxyButNotItsCredentials() {
        ScriptedServer proxy({{"HTTP/1.0 407 Proxy Authentication Required\r\n\r\n"}});
        const ProxyEnvironment environment(
            {{"http_proxy", "http://reader:secret@127.0.0.1:" + QByteArray::number(proxy.port())}});
        QTemporaryDir dir;
        const QString file = dir.filePath("info.txt");
        testing::writeFile(file, kPrevious);
        const QDateTime changed = QDateTime::currentDateTime().addSecs(-(3 * 3600 + 5 * 60 + 7));
        {
            QFile touch(file);
            QVERIFY(touch.open(QIODevice::ReadWrite));
            QVERIFY(touch.setFileTime(changed, QFileDevice::FileModificationTime));
        }
        HttpClient client;
        const QUrl url("http://info.quarvel.test/info.txt");
        const quarvel::DownloadResult result =
            quarvel::downloadFile(quickClient(client), url, file);
        quarvel::fetch::OutcomeWatch watch;
        const QByteArray line = watch.after(result, url, file, Moment::now(), true);
        const QByteArray proxyName = "127.0.0.1:" + QByteArray::number(proxy.port());
        QCOMPARE(line, "quarvel: the check for new info failed: the proxy " + proxyName +
                           " (from http_proxy) did not accept the user name and password in its "
                           "address (HTTP 407 Proxy Authentication Required); from "
                           "http://info.quarvel.test/info.txt, proxy http://" +
                           proxyName + " (from http_proxy); the info shown last changed at " +
                           changed.toString(Qt::ISODate).toUtf8() +
                           " (3 h 5 min ago) and has not been fetched since the ticker started");
        QVERIFY(watch.after(result, url, file, Moment::now(), true).isEmpty());
    }

    // An answer the file already holds does not touch the file: the line tells the time the
    // info last changed from the time a check last fetched it.
    void theLineTellsWhenTheInfoChangedAndWhenItWasFetched() {
        QTemporaryDir dir;
        const QString file = dir.filePath("info.txt");
        testing::writeFile(file, kPrevious);
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime changed = now.addSecs(-4 * 60 - 40);
        {
            QFile touch(file);
            QVERIFY(touch.open(QIODevice::ReadWrite));
            QVERIFY(touch.setFileTime(changed, QFileDevice::FileModificationTime));
        }
        const QUrl url("http://info.quarvel.test/info.txt");
        quarvel::DownloadResult same;
        same.status = 200;
        same.stored = quarvel::Stored::Unchanged;
        same.document = true;
        quarvel::DownloadResult failed;
        failed.outcome = Outcome::HttpError;
        failed.status = 503;
        failed.message = "HTTP 503 Service Unavailable";
        quarvel::fetch::OutcomeWatch watch;
        QVERIFY(watch.after(same, url, file, Moment{now.addSecs(-40), 1000}, true).isEmpty());
        QCOMPARE(watch.after(failed, url, file, Moment{now, 41000}, true),
                 "quarvel: the check for new info failed: HTTP 503 Service Unavailable; from "
                 "http://info.quarvel.test/info.txt, direct; the info shown last changed at " +
                     changed.toString(Qt::ISODate).toUtf8() +
                     " (4 min ago) and was last fetched at " +
                     now.addSecs(-40).toString(Qt::ISODate).toUtf8() + " (40 s ago)");
    }

    // How old the info is, on two clocks: the one since boot, which never jumps, for what
    // happened in the program's life, and the wall clock for a file's time from before it.
    // Where the wall clock moved (set back, put forward), the line says so, and a suspend,
    // which both clocks count, is no move. A strip that shows no info says so, whatever
    // file is there.
    void theAgesDoNotJumpWithTheClock_data() {
        QTest::addColumn<int>("fileSecs"); // the file's time after the first moment; kNoFile
        QTest::addColumn<int>("first");    // a check at the first moment that went well
        QTest::addColumn<int>("wallStep"); // s from the first moment to the failure, walled
        QTest::addColumn<int>("bootStep"); // the same on the clock since boot
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("age"); // %1 the file's time, %2 the first moment's
        const int none = int(quarvel::Stored::Nothing);
        const int same = int(quarvel::Stored::Unchanged);
        const int stored = int(quarvel::Stored::Replaced);
        QTest::newRow("no file, nothing shown")
            << kNoFile << none << 60 << 60 << false << "no info has arrived yet";
        QTest::newRow("a login page stored where there was no file")
            << 0 << none << 60 << 60 << false << "no info has arrived yet";
        QTest::newRow("the file shown removed since")
            << kNoFile << same << 60 << 60 << true << "the info file shown has been removed since";
        QTest::newRow("fetched, then a night in suspend")
            << -600 << same << 8 * 3600 << 8 * 3600 << true
            << "the info shown last changed at %1 (8 h 10 min ago) and was last fetched at %2 "
               "(8 h 0 min ago)";
        QTest::newRow("fetched, then the clock set back an hour")
            << -600 << same << -3600 + 40 << 40 << true
            << "the info shown last changed at %1 (49 min later than the clock's time now: the "
               "clock has been set back since) and was last fetched at %2 (40 s ago; the clock "
               "has been set back 1 h 0 min since)";
        QTest::newRow("fetched, then the clock put forward a day")
            << -600 << same << 24 * 3600 + 40 << 40 << true
            << "the info shown last changed at %1 (1 day 0 h ago) and was last fetched at %2 (40 "
               "s ago; the clock has been put forward 1 day 0 h since)";
        QTest::newRow("stored here, then the clock set back an hour")
            << 0 << stored << -3600 + 30 << 30 << true
            << "the info shown last changed at %1 (30 s ago; the clock has been set back 1 h 0 "
               "min since) and was last fetched at %2 (30 s ago; the clock has been set back 1 h "
               "0 min since)";
        QTest::newRow("stored here, then by another ticker of the same home")
            << 120 << stored << 180 << 180 << true
            << "the info shown last changed at %1 (1 min ago) and was last fetched at %2 (3 min "
               "ago)";
        QTest::newRow("a file from before the start, ahead of the clock")
            << 600 << none << 0 << 0 << true
            << "the info shown last changed at %1 (10 min later than the clock's time now: the "
               "clock has been set back since) and has not been fetched since the ticker started";
        QTest::newRow("a file from before the start, a second ahead: the clocks' grain")
            << 1 << none << 0 << 0 << true
            << "the info shown last changed at %1 (0 s ago) and has not been fetched since the "
               "ticker started";
    }
    void theAgesDoNotJumpWithTheClock() {
        QFETCH(int, fileSecs);
        QFETCH(int, first);
        QFETCH(int, wallStep);
        QFETCH(int, bootStep);
        QFETCH(bool, shown);
        QFETCH(QString, age);
        QTemporaryDir dir;
        const QString file = dir.filePath("info.txt");
        const QDateTime start(QDate(2026, 12, 14), QTime(10, 14, 30));
        const QDateTime fileTime = start.addSecs(fileSecs);
        if (fileSecs != kNoFile) {
            testing::writeFile(file, kPrevious);
            QFile touch(file);
            QVERIFY(touch.open(QIODevice::ReadWrite));
            QVERIFY(touch.setFileTime(fileTime, QFileDevice::FileModificationTime));
        }
        const QUrl url("http://info.quarvel.test/info.txt");
        quarvel::fetch::OutcomeWatch watch;
        const qint64 boot = 5 * 24 * 3600 * 1000LL; // five days up
        if (first != int(quarvel::Stored::Nothing)) {
            quarvel::DownloadResult fine;
            fine.status = 200;
            fine.stored = quarvel::Stored(first);
            fine.document = true;
            QVERIFY(watch.after(fine, url, file, Moment{start, boot}, true).isEmpty());
        }
        quarvel::DownloadResult failed;
        failed.outcome = Outcome::HttpError;
        failed.status = 503;
        failed.message = "HTTP 503 Service Unavailable";
        const QByteArray line = watch.after(
            failed, url, file, Moment{start.addSecs(wallStep), boot + bootStep * 1000LL}, shown);
        const QString expected =
            QStringLiteral("quarvel: the check for new info failed: HTTP 503 Service Unavailable; "
                           "from http://info.quarvel.test/info.txt, direct; ") +
            QString(age)
                .replace(QLatin1String("%1"), fileTime.toString(Qt::ISODate))
                .replace(QLatin1String("%2"), start.toString(Qt::ISODate));
        QCOMPARE(QString::fromUtf8(line), expected);
    }

    void agesInWords_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("words");
        QTest::newRow("seconds") << qint64(45) << "45 s";
        QTest::newRow("a clock a little behind") << qint64(-3) << "0 s";
        QTest::newRow("minutes") << qint64(12 * 60 + 59) << "12 min";
        QTest::newRow("hours") << qint64(3 * 3600 + 5 * 60) << "3 h 5 min";
        QTest::newRow("one day") << qint64(24 * 3600 + 4 * 3600) << "1 day 4 h";
        QTest::newRow("days") << qint64(9 * 24 * 3600) << "9 days 0 h";
    }
    void agesInWords() {
        QFETCH(qint64, seconds);
        QFETCH(QString, words);
        QCOMPARE(quarvel::fetch::ageText(seconds), words);
    }
};

QUARVEL_TEST_MAIN(TestOutcomeWatch)
#include "tst_outcome_watch.moc"
