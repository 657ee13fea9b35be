// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "NoNewFiles.h"
#include "ScriptedServer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "info/InfoKeys.h"

namespace {

testing::Run
quarvelInfo(const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    return testing::runProgram(QStringLiteral(QUARVEL_INFO_BIN), arguments, environment);
}

// The environment of a program run in `locale`, found in `folder` when one is given.
QProcessEnvironment inLocale(const QString& locale, const QString& folder = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", locale);
    if (!folder.isEmpty())
        environment.insert("LOCPATH", folder);
    return environment;
}

const QByteArray kLoopbackRoute = "Route: direct (a loopback host is never proxied)\n";

QString write(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath("info.txt");
    testing::writeFile(path, bytes);
    return path;
}

} // namespace

class TestQuarvelInfo : public QObject {
    Q_OBJECT
private slots:
    void showPrintsAllKeysInOrderAsTheTickerReadsThem() {
        QTemporaryDir dir;
        const QString path =
            write(dir, "\xEF\xBB\xBF[main]\r\nPrice3 = 4,50 \r\ncontent1=Caf\xE9 &&\r\n"
                       "Link8=http://x/?a=b\r\nLink4=never read\r\n");
        const testing::Run run = quarvelInfo({"show", path}, inLocale("C.UTF-8"));
        QCOMPARE(run.code, 0);
        QVERIFY(run.err.isEmpty());
        const QList<QByteArray> lines = run.out.split('\n');
        QCOMPARE(lines.size(), 44); // 43 keys and the final line end

        const QList<QByteArray> keys = quarvel::info::allKeys();
        for (int i = 0; i < keys.size(); ++i)
            QVERIFY(lines[i].startsWith(keys[i] + '='));
        QCOMPARE(lines[0], QByteArray("ScrollingInfo="));
        QCOMPARE(lines[1], QByteArray("Content1=Caf\xC3\xA9 &&"));
        QCOMPARE(lines[26 + 2], QByteArray("Price3=4,50"));
        QCOMPARE(lines[42], QByteArray("Link8=http://x/?a=b"));
        QCOMPARE(lines[38], QByteArray("Link3="));
        QCOMPARE(lines[39], QByteArray("Link5="));
    }

    // Values as the ticker decodes them (UTF-8 where they are UTF-8, else Windows-1252),
    // printed in the encoding of the locale.
    void showPrintsValuesAsTheTickerDecodesThem_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("locale"); // "latin-9": one made for the test
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("Windows-1252 in a UTF-8 locale") << QByteArray("Caf\xE9 \x80 5") << "C.UTF-8"
                                                        << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC 5");
        QTest::newRow("UTF-8 in a UTF-8 locale")
            << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC 5") << "C.UTF-8"
            << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC 5");
        QTest::newRow("the C locale prints UTF-8")
            << QByteArray("Caf\xE9 \x80 5") << "C" << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC 5");
        QTest::newRow("UTF-8 cut inside its last character") << QByteArray(2046, 'a') + "\xC3\xA9"
                                                             << "C.UTF-8" << QByteArray(2046, 'a');
        QTest::newRow("Windows-1252 in a Latin-9 locale")
            << QByteArray("Caf\xE9 \x80 5") << "latin-9" << QByteArray("Caf\xE9 \xA4 5");
        QTest::newRow("UTF-8 in a Latin-9 locale, a letter it lacks")
            << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD") << "latin-9"
            << QByteArray("Caf\xE9 \xA4 ?");
    }
    void showPrintsValuesAsTheTickerDecodesThem() {
        QFETCH(QByteArray, value);
        QFETCH(QString, locale);
        QFETCH(QByteArray, printed);
        QTemporaryDir dir;
        QProcessEnvironment environment = inLocale(locale);
        if (locale == "latin-9") {
            const QString folder = dir.filePath("locales");
            QDir().mkpath(folder);
            if (QProcess::execute("localedef", {"-i", "en_US", "-f", "ISO-8859-15",
                                                folder + "/en_US.ISO-8859-15"}) != 0)
                QSKIP("localedef cannot make a Latin-9 locale (the locales package is missing)");
            environment = inLocale("en_US.ISO-8859-15", folder);
        }
        const QString path = write(dir, "[Main]\r\nContent1=" + value + "\r\n");
        const testing::Run run = quarvelInfo({"show", path}, environment);
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.split('\n').value(1), "Content1=" + printed);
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
        QCOMPARE(run.out, QByteArray("HTTP 200 OK: 20 bytes stored in " + path.toLocal8Bit() +
                                     "\nRoute: direct (a loopback host is never proxied)\n"));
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
                                  path.toLocal8Bit() + " holds one and was kept as it was.\n" +
                                  kLoopbackRoute);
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
                              " holds already; the file was left as it was\n" + kLoopbackRoute);
        QCOMPARE(testing::readFile(path), document);
    }

    void fetchToANewFileLeavesNoneWhenItFails() {
        QTemporaryDir dir;
        const QString path = dir.filePath("new.txt");
        ScriptedServer server({{"HTTP/1.0 404 Not Found\r\n\r\n"}});
        const testing::Run run = quarvelInfo({"fetch", server.url().toString(), path});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.out, "Download failed: HTTP 404 Not Found; " + path.toLocal8Bit() +
                              " was not made.\n" + kLoopbackRoute);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // fetch goes through the proxy that the environment names, and says so.
    void fetchSaysWhichProxyItUsed() {
        QTemporaryDir dir;
        const QString path = dir.filePath("info.txt");
        ScriptedServer proxy({{"HTTP/1.0 200 OK\r\n\r\n[Main]\r\nContent1=x\r\n"}});
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
            environment.remove(name);
        environment.insert("http_proxy",
                           QString("http://reader:secret@127.0.0.1:%1").arg(proxy.port()));
        process.setProcessEnvironment(environment);
        process.start(QUARVEL_INFO_BIN, {"fetch", "http://info.quarvel.test/info.txt", path});
        QVERIFY(process.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 20000);
        const QByteArray out = process.readAllStandardOutput();
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(out, "HTTP 200 OK: 20 bytes stored in " + path.toLocal8Bit() +
                          "\nRoute: proxy http://127.0.0.1:" + QByteArray::number(proxy.port()) +
                          " (from http_proxy)\n");
        QVERIFY(proxy.requests().first().startsWith("GET http://info.quarvel.test/info.txt "));
        QVERIFY(!out.contains("secret") && !process.readAllStandardError().contains("secret"));
    }

    // "Why does my ticker not update": one command fetches the built-in address into a
    // place of its own, lints what came, and leaves the ticker's own file alone.
    void checkFetchesTheBuiltInAddressAndLeavesTheTickersFileAlone() {
        QTemporaryDir home;
        const QString data = home.filePath("data");
        QDir().mkpath(data + "/Quarvel");
        const QString own = data + "/Quarvel/info.txt";
        testing::writeFile(own, "[Main]\r\nContent1=own\r\n");
        auto runCheck = [&] {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("XDG_DATA_HOME", data);
            process.setProcessEnvironment(environment);
            process.start(QUARVEL_INFO_E2E_BIN, {"check", "--timeout", "5"});
            process.waitForStarted();
            QDeadlineTimer deadline(20000);
            while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
                if (!process.waitForFinished(10))
                    QCoreApplication::processEvents();
            return testing::Run{process.exitCode(), process.readAllStandardOutput(),
                                process.readAllStandardError()};
        };
        const QByteArray address =
            "http://127.0.0.1:" + QByteArray::number(QUARVEL_E2E_PORT) + "/info.txt";
        {
            ScriptedServer server({{"HTTP/1.0 200 OK\r\n\r\n[Main]\r\nContnt1=typo\r\n"},
                                   {"HTTP/1.0 404 Not Found\r\n\r\n"}},
                                  QUARVEL_E2E_PORT);
            testing::Run run = runCheck();
            QCOMPARE(run.code, 0);
            QVERIFY2(run.out.startsWith("Address: " + address +
                                        "\nNetwork: the info host is this machine: the ticker "
                                        "checks.\n" +
                                        kLoopbackRoute + "Download: HTTP 200 OK: 22 bytes\n"),
                     run.out.constData());
            QVERIFY2(run.out.contains(address + ":2: warning: the ticker does not read Contnt1"),
                     run.out.constData());
            QVERIFY2(run.out.contains("The ticker's own info file, " + own.toLocal8Bit() +
                                      ", was last changed "),
                     run.out.constData());
            run = runCheck();
            QCOMPARE(run.code, 1);
            QVERIFY2(run.out.contains("Download failed: HTTP 404 Not Found\nThe server answered, "
                                      "but not with the info file"),
                     run.out.constData());
            QCOMPARE(server.requests().size(), 2);
        }
        // The ticker's own folder takes no new file: the download works, the ticker's would not.
        {
            ScriptedServer server({{"HTTP/1.0 200 OK\r\n\r\n[Main]\r\nContent1=x\r\n"}},
                                  QUARVEL_E2E_PORT);
            const testing::NoNewFiles readOnly(data + "/Quarvel");
            if (readOnly.ok()) {
                const testing::Run run = runCheck();
                QCOMPARE(run.code, 1);
                QVERIFY2(run.out.contains(
                             "The ticker cannot store new info: no new file can be made in " +
                             QFile::encodeName(data + "/Quarvel") + ": "),
                         run.out.constData());
            }
        }
        // Nothing listening: said, with the age of the ticker's own file.
        const testing::Run run = runCheck();
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.contains("Download failed: the connection to 127.0.0.1:" +
                                  QByteArray::number(QUARVEL_E2E_PORT) + " was refused"),
                 run.out.constData());
        QCOMPARE(testing::readFile(own), QByteArray("[Main]\r\nContent1=own\r\n"));
        QCOMPARE(QDir(data + "/Quarvel").entryList(QDir::Files), QStringList{"info.txt"});
    }

    void helpAndUsage() {
        const testing::Run help = quarvelInfo({"--help"});
        QCOMPARE(help.code, 0);
        for (const char* command : {"  show FILE", "  fetch URL FILE", "  check [--timeout",
                                    "  lint FILE", "  preview FILE"})
            QVERIFY2(help.out.contains(command), command);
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
