// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include "ScriptedServer.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "info/content.h"
#include "net/HttpClient.h"

namespace {

int openFileDescriptors() {
    return static_cast<int>(
        QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// A field of /proc/self/status, in kB.
qint64 statusKb(const QByteArray& field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

// How long the checks run: QUARVEL_SOAK_SECONDS, 60 by default.
int soakSeconds() {
    const int asked = qEnvironmentVariableIntValue("QUARVEL_SOAK_SECONDS");
    return asked > 0 ? asked : 60;
}

int count(const QString& text, const QString& what) {
    return static_cast<int>(text.count(what));
}

} // namespace

// Weeks of running, compressed: checks at a high rate against a server that alternates
// good answers, failures, slow answers and broken connections.
class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void resourcesStayFlatAndTheLogKeepsCount() {
        const int seconds = soakSeconds();
        QFile::remove(quarvel::content::infoFilePath());
        ScriptedServer server(
            {{"HTTP/1.0 200 OK\r\n\r\n[Main]\r\nContent1=good\r\nScrollingInfo=<b>up</b>\r\n"},
             {"HTTP/1.0 404 Not Found\r\n\r\n"},
             {"HTTP/1.0 200 OK\r\n\r\n[Main]\r\nContent1=slow\r\n", Reply::End::Close, 19, 150},
             {"HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n[Main]\r\n", Reply::End::Reset},
             {"HTTP/1.0 500 Server Error\r\n\r\n"}});
        server.setCycling(true);

        testing::TickerFixture ticker({.infoUrl = server.url()});
        TTickerForm& form = ticker.form();
        TlogForm& log = ticker.log();
        form.HttpCli1->limits.idleMs = 1000;
        form.HttpCli1->limits.totalMs = 2000;
        // The rhythm, compressed; no first check.
        form.OffLineTimer->start(20);
        form.DownloadingTimer->start(40);
        int ticks = 0;
        QObject::connect(form.DownloadingTimer, &QTimer::timeout, [&] { ++ticks; });
        int turnedAway = 0; // checks that found the local copy held by the running one
        TApplication::instance()->setExceptionHandler(
            [&](QObject*, const std::exception&) { ++turnedAway; });
        form.show();
        form.LMDScrollText1->setScroll(true);

        QTest::qWait(5000); // warm-up: caches, fonts, the first sockets
        const int fdsBefore = openFileDescriptors();
        const qint64 rssBefore = statusKb("VmRSS");
        const int ticksBefore = ticks;
        QTest::qWait(seconds * 1000);
        form.DownloadingTimer->stop();
        // The last check ends: the ticks on their way have been handled (a call posted after
        // them has been made, and the test is back from whatever they waited in), and the
        // server has seen every connection closed.
        bool handled = false;
        QMetaObject::invokeMethod(
            &form, [&] { handled = true; }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(handled && server.openConnections() == 0, 30000);
        const int fdsAfter = openFileDescriptors();
        const qint64 rssAfter = statusKb("VmRSS");

        const QString text = log.Memo1->toPlainText();
        const int checking = count(text, " : checking for new info");
        const int displaying = count(text, " : displaying new info");
        qInfo("soak: %d s, %d checks (%d turned away), %d requests; fds %d -> %d; RSS %lld -> %lld "
              "kB;"
              " log %d lines",
              seconds, ticks - ticksBefore, turnedAway, int(server.requests().size()), fdsBefore,
              fdsAfter, rssBefore, rssAfter, int(log.Memo1->lineCount()));

        QVERIFY(ticks - ticksBefore > seconds * 5); // the checks did run often
        QVERIFY2(fdsAfter <= fdsBefore + 4, "open file descriptors and sockets stay flat");
        // The log is never trimmed and holds at most 64 bytes a line; beyond that, flat.
        // (AddressSanitizer keeps freed memory in quarantine: there, memory tells nothing.)
#ifndef __SANITIZE_ADDRESS__
        const int logLines = int(log.Memo1->lineCount());
        QVERIFY2(rssAfter - rssBefore < 4096 + logLines * 64 / 1024,
                 "memory stays flat, the log's own lines aside");
#endif
        // One line per check and one per refresh that found a document; a check turned away
        // leaves only its own line. The first answer is good, so every refresh finds one.
        QCOMPARE(checking, ticks);
        QCOMPARE(displaying, ticks - turnedAway);
        QCOMPARE(QDir(QFileInfo(quarvel::content::infoFilePath()).path()).entryList(QDir::Files),
                 QStringList{"info.txt"});
    }
};

int main(int argc, char** argv) {
    // QtTest ends a test function after QTEST_FUNCTION_TIMEOUT, five minutes unless set; a
    // soak runs as long as it is asked to, so the watchdog waits that long and a margin
    // for the warm-up and a slow (sanitized) build. A watchdog set by hand stays.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((qint64(soakSeconds()) + 300) * 1000));
    testing::TestHome home;
    TApplication app(argc, argv);
    quarvel::installFontSubstitutes();
    TestSoak test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_soak.moc"
