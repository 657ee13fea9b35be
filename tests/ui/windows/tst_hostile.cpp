// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/mount.h>

#include "ScriptedServer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "info/content.h"
#include "net/HttpClient.h"

namespace {

// The two captions differ on purpose: "previous" on the label or in the file means the old info
// survived, "next" means the good reply was stored. Changing one caption also means changing the
// literals compared further down.
const QByteArray kPrevious = "[Main]\r\nContent1=previous\r\n";
const QByteArray kGood = "HTTP/1.0 200 OK\r\n\r\n[Main]\r\nContent1=next\r\n";

// The bounds the tests give the client: short, so that every hostile row ends quickly.
constexpr int kIdleMs = 700;
// The drip rows wait kIdleMs / 2, 350 ms, which stays under the 700 ms idle limit. Silence
// therefore cannot end them, and it takes the 2000 ms total limit to do so. Keep that gap when
// changing either number.
constexpr int kTotalMs = 2000;

} // namespace

// The server rows run twice, through the command-line tool and through the window's own check, so
// both must cope with the same replies. The remaining tests make the disk or the process fail
// instead. They work on the process environment and on real folders, so each test has to put back
// what it changed.
class TestHostile : public QObject {
    Q_OBJECT

private slots:

    // Shared by the two tests below, whose own _data functions call it. Qt Test does not run a
    // slot ending in _data as a test, so this one adds rows only. Each row must fail as a
    // download, since both tests expect the previous file to remain.
    void hostileServers_data() {
        QTest::addColumn<QList<Reply>>("script");
        const QByteArray ok = "HTTP/1.0 200 OK\r\n";
        // No blank line is ever appended, so the header is still unfinished when the connection
        // closes after the last of the 10,000 lines.
        QByteArray manyLines = "HTTP/1.0 200 OK\r\n";
        for (int i = 0; i < 10000; ++i)
            manyLines += "X-Line-" + QByteArray::number(i) + ": filler\r\n";
        const auto close = Reply::End::Close;
        QTest::newRow("accepts and never answers") << QList<Reply>{{"", Reply::End::StaySilent}};
        QTest::newRow("slow drip of the header")
            << QList<Reply>{{ok + "Content-Length: 4\r\n\r\nbody", close, -1, 0, kIdleMs / 2}};
        // The status line with its line break is 17 bytes and the blank line adds 2, so the offset
        // is 19: the header is complete there and the slow part falls in the body.
        QTest::newRow("slow drip of the body") << QList<Reply>{
            {ok + "\r\n" + kPrevious + "and so on", close, int(ok.size()) + 2, 0, kIdleMs / 2}};
        QTest::newRow("endless body") << QList<Reply>{{ok + "\r\n", close, -1, 0, 0, true}};
        QTest::newRow("10,000 header lines, then the connection closes")
            << QList<Reply>{{manyLines}};
        QTest::newRow("a header line of 1 MiB")
            << QList<Reply>{{ok + "X: " + QByteArray(1 << 20, 'a') + "\r\n\r\nx"}};
        QTest::newRow("garbage for a status line")
            << QList<Reply>{{QByteArray("\x16\x03\x01 garbage\r\n\r\nbody")}};
        QTest::newRow("non-numeric status") << QList<Reply>{{"HTTP/1.0 OK! Fine\r\n\r\nbody"}};
        QTest::newRow("status out of range, high")
            << QList<Reply>{{"HTTP/1.0 999 Odd\r\n\r\nbody"}};
        QTest::newRow("status out of range, low") << QList<Reply>{{"HTTP/1.0 099 Odd\r\n\r\nbody"}};
        QTest::newRow("non-numeric Content-Length")
            << QList<Reply>{{ok + "Content-Length: four\r\n\r\nbody"}};
        QTest::newRow("negative Content-Length")
            << QList<Reply>{{ok + "Content-Length: -4\r\n\r\nbody"}};
        // The number is beyond what a 64-bit integer can hold, so converting it has to fail rather
        // than wrap to some plausible length.
        QTest::newRow("overflowing Content-Length")
            << QList<Reply>{{ok + "Content-Length: 99999999999999999999999\r\n\r\nbody"}};
        // Taking the lone CR for a line end would give 4, the true length of the body; dropping it
        // would give 40. Neither reading may turn this into a stored file.
        QTest::newRow("bare CR inside a header")
            << QList<Reply>{{ok + "Content-Length: 4\r0\r\n\r\nbody"}};
        // "HTTP/1.0 404 Not Found" is 22 characters, so the first 23 bytes end with the CR. The LF
        // follows 100 ms later, in a separate read.
        QTest::newRow("CR at the end of one read, its LF in the next")
            << QList<Reply>{{"HTTP/1.0 404 Not Found\r\n\r\n", close, 23, 100}};
        QTest::newRow("relocation loop")
            << QList<Reply>{{"HTTP/1.0 302 Found\r\nLocation: /info.txt\r\n\r\n"}};
        // The second reply is for a client that follows the redirect. It is a 404, so the row
        // fails whether the redirect is followed or refused.
        QTest::newRow("relocation to //host/path")
            << QList<Reply>{{"HTTP/1.0 301 Moved\r\nLocation: //127.0.0.1:{PORT}/info.txt\r\n\r\n"},
                            {"HTTP/1.0 404 Not Found\r\n\r\n"}};
        QTest::newRow("reset in the middle of the header")
            << QList<Reply>{{ok + "Content-Length: 100\r\nX-Cut", Reply::End::Reset, 20, 50}};
        // The header is exactly 40 bytes (17 + 21 + 2), so the pause comes right after it. Then 12
        // of the promised 100 body bytes follow before the reset.
        QTest::newRow("reset in the middle of the body") << QList<Reply>{
            {ok + "Content-Length: 100\r\n\r\n[Main]\r\nCont", Reply::End::Reset, 40, 50}};
    }

    // Each hostile server against the publisher's tool: it ends within its bound, says the
    // download failed, and leaves the file as it was.
    void hostileServersThroughQuarvelInfoFetch() {
        QFETCH(QList<Reply>, script);
        ScriptedServer server(script);
        QTemporaryDir dir;
        const QString path = dir.filePath("info.txt");
        testing::writeFile(path, kPrevious);
        QElapsedTimer clock;
        clock.start();
        const testing::Run run =
            testing::runProgram(QStringLiteral(QUARVEL_INFO_BIN),
                                {"fetch", server.url().toString(), path, "--timeout", "2"});
        // The tool gets a timeout of 2; the wider bound of 8 seconds leaves room for starting the
        // process on a busy machine.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString("took %1 ms").arg(clock.elapsed())));
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.startsWith("Download failed: "), run.out.constData());
        QCOMPARE(testing::readFile(path), kPrevious);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"info.txt"});
    }
    void hostileServersThroughQuarvelInfoFetch_data() { hostileServers_data(); }

    // Each hostile server against the ticker's own check: it ends within its bound, the file
    // and the display keep their values, and the next check works.
    void hostileServersThroughUpdateInfo() {
        QFETCH(QList<Reply>, script);
        ScriptedServer server(script);
        testing::writeFile(quarvel::content::infoFilePath(), kPrevious);
        testing::TickerFixture ticker({.infoUrl = server.url()}); // checks are driven by hand
        TTickerForm& form = ticker.form();
        form.HttpCli1->limits.idleMs = kIdleMs;
        form.HttpCli1->limits.totalMs = kTotalMs;
        // Puts "previous" on the label before the failing check, and accounts for the first line
        // of the log compared below.
        form.DisplayInfo();
        QElapsedTimer clock;
        clock.start();
        form.UpdateInfo();
        QVERIFY2(clock.elapsed() < kTotalMs + 2000,
                 qPrintable(QString("took %1 ms").arg(clock.elapsed())));
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), kPrevious);
        QCOMPARE(form.content1->caption(), QString("previous"));

        server.setScript({{kGood}});
        form.UpdateInfo();
        QCOMPARE(form.content1->caption(), QString("next"));
        // One line comes from DisplayInfo and two from each UpdateInfo. The failed check logs the
        // same pair as the good one, because it still refreshes the display from the file it kept.
        QCOMPARE(ticker.logMessages(),
                 (QStringList{" : displaying new info", " : checking for new info",
                              " : displaying new info", " : checking for new info",
                              " : displaying new info"}));
    }
    void hostileServersThroughUpdateInfo_data() { hostileServers_data(); }

    void anUnwritableDataFolderEndsEachCheckQuietly() {
        // The data folder's parent is a file: nothing can be created there.
        QTemporaryDir home;
        testing::writeFile(home.filePath("blocked"), "a file, not a folder");
        // The old value is put back before the first comparison: a failing QCOMPARE returns from
        // the function at once, and later tests would inherit the blocked folder.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.filePath("blocked/data").toLocal8Bit());
        ScriptedServer server({{kGood}});
        testing::TickerFixture ticker({.infoUrl = server.url()});
        TTickerForm& form = ticker.form();
        form.Checkfornewinfo1->trigger(); // the menu command
        guarded(form.DownloadingTimer, [&] { form.DownloadingTimerTimer(form.DownloadingTimer); });
        qputenv("XDG_DATA_HOME", dataHome);
        // Neither check reaches its "displaying" line: without a local copy to write, it ends
        // before the request and before the refresh.
        QCOMPARE(ticker.logMessages(),
                 (QStringList{" : checking for new info", " : checking for new info"}));
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(form.content1->caption(), QString("No info"));
    }

    void aFullDiskKeepsThePreviousFile() {
        // A small tmpfs as the data folder, nearly full already.
        QTemporaryDir home;
        const QString folder = home.filePath("data/Quarvel");
        QVERIFY(QDir().mkpath(folder));
        // The mount has to come before the files are written, since it would hide anything already
        // in the folder. Skipping here is harmless to later tests because the environment is still
        // unchanged.
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("a tmpfs cannot be mounted here (needs root)");
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
        testing::writeFile(quarvel::content::infoFilePath(), kPrevious);
        // The filler leaves less than 24 of the 64 KiB free, and the first reply carries 100 KiB,
        // so storing it runs out of space. Once the filler is gone, the short second reply fits.
        testing::writeFile(folder + "/filler", QByteArray(40 * 1024, 'f'));
        ScriptedServer server(
            {{"HTTP/1.0 200 OK\r\n\r\n[Main]\r\nContent1=" + QByteArray(100 * 1024, 'x') + "\r\n"},
             {kGood}});
        testing::TickerFixture ticker({.infoUrl = server.url()});
        TTickerForm& form = ticker.form();
        form.UpdateInfo();
        // Results are gathered in locals and compared only after the environment is restored and
        // the tmpfs unmounted, as a failed comparison would otherwise return with both still in
        // place.
        const QByteArray kept = testing::readFile(quarvel::content::infoFilePath());
        const QStringList left = QDir(folder).entryList(QDir::Files);
        QFile::remove(folder + "/filler");
        form.UpdateInfo(); // with room again, the next check works
        const QString after = form.content1->caption();
        qputenv("XDG_DATA_HOME", dataHome);
        ::umount(QFile::encodeName(folder).constData());
        QCOMPARE(kept, kPrevious);
        QCOMPARE(left, (QStringList{"filler", "info.txt"}));
        QCOMPARE(after, QString("next"));
    }

    void killedInTheMiddleOfADownload() {
        // The real program, fetching from a server that sends half the body and then waits.
        QTemporaryDir home;
        const QString data = home.filePath("data");
        const QString info = data + "/Quarvel/info.txt";
        QVERIFY(QDir().mkpath(data + "/Quarvel"));
        testing::writeFile(info, kPrevious);
        // Only 21 of the announced 1000 body bytes arrive, and the connection stays open, so the
        // program is still waiting when it is killed. It is started without arguments, which is
        // why the server is given a fixed port.
        ScriptedServer server(
            {{"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n[Main]\r\nContent1=half",
              Reply::End::StaySilent}},
            QUARVEL_E2E_PORT);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_DATA_HOME", data);
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        QProcess ticker;
        ticker.setProcessEnvironment(environment);
        ticker.start(QStringLiteral(QUARVEL_E2E_BIN), {});
        QVERIFY(ticker.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 10000);
        // Part of the body has arrived: it differs from the file, so the ticker has a new file
        // open beside it (with no name until it takes the old one's place).
        const auto holdsANewFile = [&] {
            // With an error code, a process that has gone or a descriptor closed in the meantime
            // gives an empty result here instead of an exception; the caller simply polls again.
            std::error_code error;
            const std::filesystem::path fds = "/proc/" + std::to_string(ticker.processId()) + "/fd";
            for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
                const QString target = QString::fromStdString(
                    std::filesystem::read_symlink(fd.path(), error).string());
                // Linux shows an open file without a name as a path in its folder with a made-up
                // last part, so the folder prefix matches. The info file itself is excluded
                // because the program may have it open too.
                if (target.startsWith(data + "/Quarvel/") && target != info)
                    return true;
            }
            return false;
        };
        // Killing before this point could hit the program with nothing written yet, and the test
        // would pass without trying the interrupted store. SIGKILL cannot be caught, so no cleanup
        // code runs.
        QTRY_VERIFY_WITH_TIMEOUT(holdsANewFile(), 10000);
        ::kill(static_cast<pid_t>(ticker.processId()), SIGKILL);
        QVERIFY(ticker.waitForFinished());
        QCOMPARE(testing::readFile(info), kPrevious);

        // The next run is not blocked: its first check replaces the file, and the new file
        // left behind by the killed download is gone.
        server.setScript({{kGood}});
        // The same QProcess keeps its environment, so the second run finds the data folder exactly
        // as the killed one left it.
        ticker.start(QStringLiteral(QUARVEL_E2E_BIN), {});
        QVERIFY(ticker.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(testing::readFile(info),
                                  QByteArray("[Main]\r\nContent1=next\r\n"), 10000);
        ticker.terminate();
        ticker.waitForFinished();
        QCOMPARE(QDir(data + "/Quarvel").entryList(QDir::Files), QStringList{"info.txt"});
    }
};

QUARVEL_TEST_MAIN(TestHostile)
#include "tst_hostile.moc"
