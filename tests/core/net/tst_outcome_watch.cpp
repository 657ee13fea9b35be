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

using quarvel::http::HttpClient;
using quarvel::http::Outcome;
using testing::kPrevious;
using testing::ProxyEnvironment;
using testing::quickClient;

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
        const QByteArray line = watch.after(result, url, file, QDateTime::currentDateTime());
        const QByteArray proxyName = "127.0.0.1:" + QByteArray::number(proxy.port());
        QCOMPARE(line, "quarvel: the check for new info failed: the proxy " + proxyName +
                           " (from http_proxy) did not accept the user name and password in its "
                           "address (HTTP 407 Proxy Authentication Required); from "
                           "http://info.quarvel.test/info.txt, proxy http://" +
                           proxyName + " (from http_proxy); the info shown last changed at " +
                           changed.toString(Qt::ISODate).toUtf8() +
                           " (3 h 5 min ago) and has not been fetched since the ticker started");
        QVERIFY(watch.after(result, url, file, QDateTime::currentDateTime()).isEmpty());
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
        QVERIFY(watch.after(same, url, file, now.addSecs(-40)).isEmpty());
        QCOMPARE(watch.after(failed, url, file, now),
                 "quarvel: the check for new info failed: HTTP 503 Service Unavailable; from "
                 "http://info.quarvel.test/info.txt, direct; the info shown last changed at " +
                     changed.toString(Qt::ISODate).toUtf8() +
                     " (4 min ago) and was last fetched at " +
                     now.addSecs(-40).toString(Qt::ISODate).toUtf8() + " (40 s ago)");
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
