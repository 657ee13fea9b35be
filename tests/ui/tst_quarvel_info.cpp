#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "InfoKeys.h"
#include "ScriptedServer.h"
#include "TestFiles.h"
#include "TestMain.h"

namespace {

testing::Run quarvelInfo(const QStringList& arguments) {
    return testing::runProgram(QStringLiteral(QUARVEL_INFO_BIN), arguments);
}

QString write(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath("info.txt");
    testing::writeFile(path, bytes);
    return path;
}

} // namespace

class TestQuarvelInfo : public QObject {
    Q_OBJECT
private slots:
    void showPrintsAllKeysInOrderByteForByte() {
        QTemporaryDir dir;
        const QString path =
            write(dir, "\xEF\xBB\xBF[main]\r\nPrice3 = 4,50 \r\ncontent1=Caf\xE9 &&\r\n"
                       "Link8=http://x/?a=b\r\nLink4=never read\r\n");
        const testing::Run run = quarvelInfo({"show", path});
        QCOMPARE(run.code, 0);
        QVERIFY(run.err.isEmpty());
        const QList<QByteArray> lines = run.out.split('\n');
        QCOMPARE(lines.size(), 44); // 43 keys and the final line end

        const QList<QByteArray> keys = quarvel::info::allKeys();
        for (int i = 0; i < keys.size(); ++i)
            QVERIFY(lines[i].startsWith(keys[i] + '='));
        QCOMPARE(lines[0], QByteArray("ScrollingInfo="));
        QCOMPARE(lines[1], QByteArray("Content1=Caf\xE9 &&"));
        QCOMPARE(lines[26 + 2], QByteArray("Price3=4,50"));
        QCOMPARE(lines[42], QByteArray("Link8=http://x/?a=b"));
        QCOMPARE(lines[38], QByteArray("Link3="));
        QCOMPARE(lines[39], QByteArray("Link5="));
    }

    void showExplainsWhyAFileWouldBeIgnored_data() {
        QTest::addColumn<QByteArray>("file"); // "<none>": no such file; "<dir>": a folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such file") << QByteArray("<none>") << "no such file";
        QTest::newRow("unreadable") << QByteArray("<dir>") << "cannot be read: Is a directory";
        QTest::newRow("no [Main]")
            << QByteArray("[Other]\nContent1=x\n") << "has no [Main] section";
        QTest::newRow("[Main] without entries")
            << QByteArray("[Main]\n; nothing\n") << "[Main] section without entries";
    }
    void showExplainsWhyAFileWouldBeIgnored() {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString path = dir.filePath("info.txt");
        if (file == "<dir>")
            path = dir.path();
        else if (file != "<none>")
            write(dir, file);
        const testing::Run run = quarvelInfo({"show", path});
        QCOMPARE(run.code, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(reason.toUtf8()), run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
    }

    void fetchSaysWhatHappenedAndKeepsTheLastGoodFile() {
        QTemporaryDir dir;
        const QString path = write(dir, "previous");
        ScriptedServer server({{"HTTP/1.0 302 Found\r\nLocation: /real.txt\r\n\r\n"},
                               {"HTTP/1.0 200 OK\r\n\r\n[Main]\r\nContent1=x\r\n"},
                               {"HTTP/1.0 404 Not Found\r\n\r\n"}});
        testing::Run run = quarvelInfo({"fetch", server.url().toString(), path});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out,
                 QByteArray("HTTP 200 OK: 20 bytes stored in " + path.toLocal8Bit() + "\n"));
        run = quarvelInfo({"fetch", server.url().toString(), path});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.startsWith("Download failed: HTTP 404 Not Found;"), run.out.constData());
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("[Main]\r\nContent1=x\r\n"));
        QCOMPARE(quarvelInfo({"fetch", "not an address", path}).code, 2);

        ScriptedServer lintable({{"HTTP/1.0 200 OK\r\n\r\n[Main]\r\nContnt1=x\r\n"},
                                 {"HTTP/1.0 200 OK\r\n\r\n[Other]\r\nx=1\r\n"}});
        run = quarvelInfo({"fetch", lintable.url().toString(), path, "--lint"});
        QCOMPARE(run.code, 0); // warnings only
        QVERIFY2(run.out.contains(
                     ":2: warning: the ticker does not read Contnt1; did you mean Content1?"),
                 run.out.constData());
        // Into a new file, which has no document to keep.
        const QString fresh = dir.filePath("fresh.txt");
        run = quarvelInfo({"fetch", "--lint", lintable.url().toString(), fresh});
        QCOMPARE(run.code, 1); // the ticker would ignore what it got
        QVERIFY2(run.out.contains(":1: error: no [Main] section"), run.out.constData());
    }

    void fetchKeepsADocumentAgainstAnAnswerWithoutOne() {
        QTemporaryDir dir;
        const QByteArray document = "[Main]\r\nContent1=kept\r\n";
        const QString path = write(dir, document);
        const QByteArray login =
            "<html><body><form action=/login>Room:<input></form></body></html>";
        ScriptedServer server({{"HTTP/1.0 200 OK\r\n\r\n" + login}});
        for (const QStringList& extra : {QStringList{}, QStringList{"--lint"}}) {
            const testing::Run run =
                quarvelInfo(QStringList{"fetch", server.url().toString(), path} + extra);
            QCOMPARE(run.code, 1);
            QCOMPARE(run.out, "Not stored: HTTP 200 OK: " + QByteArray::number(login.size()) +
                                  " bytes, with no info document (no [Main] section with "
                                  "entries); " +
                                  path.toLocal8Bit() + " holds one and was kept as it was.\n");
            QCOMPARE(testing::readFile(path), document);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"info.txt"});
    }

    void fetchOfWhatTheFileHoldsLeavesItAsItIs() {
        QTemporaryDir dir;
        const QByteArray document = "[Main]\r\nContent1=same\r\n";
        const QString path = write(dir, document);
        ScriptedServer server({{"HTTP/1.0 200 OK\r\n\r\n" + document}});
        const testing::Run run = quarvelInfo({"fetch", server.url().toString(), path});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, "HTTP 200 OK: 23 bytes, the same as " + path.toLocal8Bit() +
                              " holds already; the file was left as it was\n");
        QCOMPARE(testing::readFile(path), document);
    }

    void fetchToANewFileLeavesNoneWhenItFails() {
        QTemporaryDir dir;
        const QString path = dir.filePath("new.txt");
        ScriptedServer server({{"HTTP/1.0 404 Not Found\r\n\r\n"}});
        const testing::Run run = quarvelInfo({"fetch", server.url().toString(), path});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.out,
                 "Download failed: HTTP 404 Not Found; " + path.toLocal8Bit() + " was not made.\n");
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void helpAndUsage() {
        const testing::Run help = quarvelInfo({"--help"});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains("show FILE"));
        QCOMPARE(quarvelInfo({}).code, 2);
        QCOMPARE(quarvelInfo({"frobnicate"}).code, 2);
        QCOMPARE(quarvelInfo({"show"}).code, 2);
    }

    void versionNamesTheReleaseAndTheBuiltInAddress() {
        // The release is the project's, and the address is the one quarvel of the same
        // build downloads from: a publisher checks a package's address with it.
        const testing::Run run = quarvelInfo({"--version"});
        QCOMPARE(run.code, 0);
        QVERIFY(run.err.isEmpty());
        QCOMPARE(run.out, QByteArray("quarvel-info " QUARVEL_VERSION "\n"
                                     "Info address built into quarvel: " QUARVEL_INFO_URL "\n"));
        QVERIFY(quarvelInfo({"--help"}).out.contains("--version"));
    }
};

QUARVEL_TEST_MAIN(TestQuarvelInfo)
#include "tst_quarvel_info.moc"
