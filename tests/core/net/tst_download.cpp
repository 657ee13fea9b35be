// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "NetFixtures.h"
#include "ScriptedServer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "net/Download.h"
#include "net/HttpClient.h"

using quarvel::http::HttpClient;
using quarvel::http::Outcome;
using quarvel::http::Result;
using testing::ok;
using testing::quickClient;

// What a download does to its file: compared as the body comes, replaced only by a
// complete answer, kept on failure, held against a second check, no leftovers.
class TestDownload : public QObject {
    Q_OBJECT
private slots:
    void comparesTheBodyWithTheFile_data() {
        QTest::addColumn<QByteArray>("before"); // "<none>": no file
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QByteArray>("after");
        using quarvel::Stored;
        const QByteArray head = "HTTP/1.0 200 OK\r\n\r\n";
        QByteArray big; // no info document
        for (int i = 0; big.size() < 50000; ++i)
            big += "line " + QByteArray::number(i) + "\n";
        QByteArray changed = big;
        changed[40000] = '#';
        const QByteArray document = "[Main]\r\nContent1=a\r\n";
        const int unchanged = int(Stored::Unchanged);
        const int replaced = int(Stored::Replaced);
        QTest::newRow("the same bytes") << big << ok(big) << unchanged << big;
        QTest::newRow("the same bytes in two reads")
            << big << Reply{head + big, Reply::End::Close, head.size() + 20000, 50} << unchanged
            << big;
        QTest::newRow("empty, as the file is")
            << QByteArray() << ok("") << unchanged << QByteArray();
        QTest::newRow("the same document") << document << ok(document) << unchanged << document;
        QTest::newRow("shorter: the file's first part")
            << big << ok(big.left(30000)) << replaced << big.left(30000);
        QTest::newRow("longer: the file and more")
            << big << ok(big + "more") << replaced << big + "more";
        QTest::newRow("a different first byte")
            << big << ok("#" + big.mid(1)) << replaced << "#" + big.mid(1);
        QTest::newRow("a different byte after 40,000 the same")
            << big << ok(changed) << replaced << changed;
        QTest::newRow("a difference in the second read")
            << big << Reply{head + changed, Reply::End::Close, head.size() + 30000, 50} << replaced
            << changed;
        QTest::newRow("no file before") << QByteArray("<none>") << ok(big) << replaced << big;
        QTest::newRow("no file before, an empty body")
            << QByteArray("<none>") << ok("") << replaced << QByteArray();
        QTest::newRow("no document before, none in the body")
            << QByteArray("<html>old</html>") << ok("<html>new</html>") << replaced
            << QByteArray("<html>new</html>");
        QTest::newRow("a document, a body with another")
            << document << ok("[main]\nPrice1=2\n") << replaced << QByteArray("[main]\nPrice1=2\n");
        QTest::newRow("a document, a body without one")
            << document << ok("<html>login</html>") << int(Stored::KeptDocument) << document;
        QTest::newRow("a document, an empty body")
            << document << Reply{head.chopped(2) + "Content-Length: 0\r\n\r\n"}
            << int(Stored::KeptDocument) << document;
    }
    void comparesTheBodyWithTheFile() {
        QFETCH(QByteArray, before);
        QFETCH(Reply, reply);
        QFETCH(int, stored);
        QFETCH(QByteArray, after);
        ScriptedServer server({reply});
        QTemporaryDir dir;
        const QString file = dir.filePath("info.txt");
        if (before != "<none>")
            testing::writeFile(file, before);
        struct stat old {};
        const bool existed = ::stat(QFile::encodeName(file).constData(), &old) == 0;
        HttpClient client;
        const quarvel::DownloadResult result =
            quarvel::downloadFile(quickClient(client), server.url(), file);
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(int(result.stored), stored);
        QCOMPARE(testing::readFile(file), after);
        const bool untouched = stored != int(quarvel::Stored::Replaced);
        struct stat now {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &now), 0);
        if (existed)
            QCOMPARE(now.st_ino == old.st_ino, untouched); // the same file, not a new one
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"info.txt"});
    }

    void aFailedDownloadLeavesNoFileWhereThereWasNone_data() {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("404") << Reply{"HTTP/1.0 404 Not Found\r\n\r\n"};
        QTest::newRow("broken body")
            << Reply{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n[Main]\r\n"};
        QTest::newRow("silent") << Reply{"HTTP/1.0 200 OK\r\n\r\n[Ma", Reply::End::StaySilent};
    }
    void aFailedDownloadLeavesNoFileWhereThereWasNone() {
        QFETCH(Reply, reply);
        ScriptedServer server({reply});
        QTemporaryDir dir;
        HttpClient client;
        const quarvel::DownloadResult result =
            quarvel::downloadFile(quickClient(client), server.url(), dir.filePath("info.txt"));
        QVERIFY(!result.ok());
        QCOMPARE(result.stored, quarvel::Stored::Nothing);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A download killed before it finished leaves its new file beside the info file; the
    // next download removes exactly such files and nothing else in the folder.
    void leftoversOfKilledDownloads_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("left by a download") << "info.txt.download-aZ09xY" << true;
        QTest::newRow("five random characters") << "info.txt.download-aZ09x" << false;
        QTest::newRow("seven random characters") << "info.txt.download-aZ09xYz" << false;
        QTest::newRow("not alphanumeric") << "info.txt.download-aZ0_xY" << false;
        QTest::newRow("another file's") << "info.tx.download-aZ09xY" << false;
        QTest::newRow("a pattern character") << "info.txt.download-?Z09xY" << false;
        QTest::newRow("the user's own") << "info.txt.bak" << false;
    }
    void leftoversOfKilledDownloads() {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        ScriptedServer server({ok("fresh")});
        QTemporaryDir dir;
        testing::writeFile(dir.filePath(name), "left");
        HttpClient client;
        const Result result =
            quarvel::downloadFile(quickClient(client), server.url(), dir.filePath("info.txt"));
        QVERIFY2(result.outcome == Outcome::Success, qPrintable(result.message));
        QCOMPARE(QFile::exists(dir.filePath(name)), !removed);
        QCOMPARE(testing::readFile(dir.filePath("info.txt")), QByteArray("fresh"));
    }

    void aHeldLocalCopyTurnsTheCheckAway() {
        QTemporaryDir dir;
        const QString file = dir.filePath("info.txt");
        quarvel::ExclusiveFile held(file);
        ScriptedServer server({ok("x")});
        HttpClient client;
        QVERIFY_THROWS_EXCEPTION(quarvel::LocalCopyError,
                                 quarvel::downloadFile(client, server.url(), file));
        QCOMPARE(server.requests().size(), 0);
        QVERIFY_THROWS_EXCEPTION(quarvel::LocalCopyError,
                                 quarvel::ExclusiveFile(dir.filePath("no/such/folder/info.txt")));
    }
};

QUARVEL_TEST_MAIN(TestDownload)
#include "tst_download.moc"
