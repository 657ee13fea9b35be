// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "TestMain.h"
#include "desktop/SingleInstance.h"
#include "desktop/TerminationSignals.h"

using quarvel::SingleInstance;
using Claim = SingleInstance::Claim;
Q_DECLARE_METATYPE(std::optional<SingleInstance::ProgramFile>)

namespace {

// A later start, as another process makes it: from another thread, so that the first one's
// event loop can answer while the later one waits.
std::future<Claim> laterStart(const QString& folder, const QString& key) {
    return std::async(std::launch::async,
                      [folder, key] { return SingleInstance(folder, key).claim(); });
}

template <typename T> bool ready(std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void namesADisplayForAFileName_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("key");
        QTest::newRow("local X display") << "xcb"
                                         << ":0"
                                         << "xcb-_0";
        QTest::newRow("a screen of it is the same display") << "xcb"
                                                            << ":0.1"
                                                            << "xcb-_0";
        QTest::newRow("display 10") << "xcb"
                                    << ":10"
                                    << "xcb-_10";
        QTest::newRow("over the network") << "xcb"
                                          << "localhost:10.0"
                                          << "xcb-localhost_10";
        QTest::newRow("a path cannot leave the folder") << "xcb"
                                                        << "../../x/:3"
                                                        << "xcb-.._.._x__3";
        QTest::newRow("Wayland") << "wayland"
                                 << "wayland-1"
                                 << "wayland-wayland-1";
        QTest::newRow("no display") << "offscreen"
                                    << ""
                                    << "offscreen";
    }
    void namesADisplayForAFileName() {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, key);
        QCOMPARE(SingleInstance::keyFor(platform, display), key);
        QVERIFY(!SingleInstance::keyFor(platform, display).contains(u'/'));
    }

    // The first start is the one; a later one on the same display asks it to come forward
    // and stands down; one on another display is a ticker of its own.
    void aLaterStartHandsOver() {
        QTemporaryDir folder;
        SingleInstance first(folder.path(), "xcb-_0");
        QCOMPARE(first.claim(), Claim::First);
        QSignalSpy asked(&first, &SingleInstance::comeForwardAsked);

        auto later = laterStart(folder.path(), "xcb-_0");
        QTRY_VERIFY_WITH_TIMEOUT(ready(later), 10000); // the loop answers meanwhile
        QCOMPARE(later.get(), Claim::AnotherRuns);
        QTRY_COMPARE(asked.size(), 1);

        auto elsewhere = laterStart(folder.path(), "xcb-_1");
        QTRY_VERIFY_WITH_TIMEOUT(ready(elsewhere), 10000);
        QCOMPARE(elsewhere.get(), Claim::First);
        QCOMPARE(asked.size(), 1);
    }

    // A ticker that ended, or was killed and left its lock file and socket behind, does not
    // keep the next start from being the one.
    void aTickerGoneLeavesNothingInTheWay_data() {
        QTest::addColumn<bool>("killed");
        QTest::newRow("ended") << false;
        QTest::newRow("killed: lock file and socket left") << true;
    }
    void aTickerGoneLeavesNothingInTheWay() {
        QFETCH(bool, killed);
        QTemporaryDir folder;
        SingleInstance probe(folder.path(), "xcb-_0");
        if (killed) {
            QFile lock(probe.lockPath());
            QVERIFY(lock.open(QIODevice::WriteOnly));
            QFile socket(probe.socketPath()); // a dead socket's file is still there
            QVERIFY(socket.open(QIODevice::WriteOnly));
        } else {
            SingleInstance earlier(folder.path(), "xcb-_0");
            QCOMPARE(earlier.claim(), Claim::First);
        }
        SingleInstance next(folder.path(), "xcb-_0");
        QCOMPARE(next.claim(), Claim::First);
        QSignalSpy asked(&next, &SingleInstance::comeForwardAsked);
        auto later = laterStart(folder.path(), "xcb-_0");
        QTRY_VERIFY_WITH_TIMEOUT(ready(later), 10000); // the loop answers meanwhile
        QCOMPARE(later.get(), Claim::AnotherRuns);
        QTRY_COMPARE(asked.size(), 1); // it listens where the dead one did
    }

    // A later start of this user's whose program file is not the running ticker's (a package
    // upgrade replaced the file the ticker runs) takes over; every other comes forward.
    void takesOverFromAnotherProgramOnly_data() {
        using File = SingleInstance::ProgramFile;
        using Handover = SingleInstance::Handover;
        QTest::addColumn<bool>("sameUser");
        QTest::addColumn<std::optional<File>>("running");
        QTest::addColumn<std::optional<File>>("own");
        QTest::addColumn<Handover>("expected");
        const File program{2049, 1234};
        QTest::newRow("the same file")
            << true << std::optional(program) << std::optional(program) << Handover::ComeForward;
        QTest::newRow("replaced: another inode")
            << true << std::optional(program) << std::optional(File{2049, 5678})
            << Handover::TakeOver;
        QTest::newRow("another file system")
            << true << std::optional(program) << std::optional(File{2050, 1234})
            << Handover::TakeOver;
        QTest::newRow("the running one's file cannot be told")
            << true << std::optional<File>() << std::optional(program) << Handover::ComeForward;
        QTest::newRow("this start's file cannot be told")
            << true << std::optional(program) << std::optional<File>() << Handover::ComeForward;
        QTest::newRow("another user's ticker is never touched")
            << false << std::optional(program) << std::optional(File{2049, 5678})
            << Handover::ComeForward;
    }
    void takesOverFromAnotherProgramOnly() {
        using File = SingleInstance::ProgramFile;
        QFETCH(bool, sameUser);
        QFETCH(std::optional<File>, running);
        QFETCH(std::optional<File>, own);
        QFETCH(SingleInstance::Handover, expected);
        const uid_t user = sameUser ? ::geteuid() : ::geteuid() + 1;
        QCOMPARE(SingleInstance::handOver(user, running, own), expected);
    }

    // The file a process runs, as the kernel tells it: this test's own, and what stat gives
    // for the program's path.
    void tellsTheProgramFileOfAProcess() {
        const std::optional<SingleInstance::ProgramFile> own = SingleInstance::ownProgram();
        QVERIFY(own);
        struct stat file {};
        QVERIFY(::stat(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(),
                       &file) == 0);
        QCOMPARE(own->inode, file.st_ino);
        QCOMPARE(own->device, file.st_dev);
        QVERIFY(!SingleInstance::programOf(-1));
    }

    void withoutARuntimeFolderItRunsUnguarded() {
        QTemporaryDir folder;
        SingleInstance instance(folder.filePath("missing"), "xcb-_0");
        QString why;
        QCOMPARE(instance.claim(&why), Claim::Unguarded);
        QVERIFY(!why.isEmpty());
    }

    // Where the lock is kept. Without XDG_RUNTIME_DIR a start must meet a ticker started with
    // it (the login's /run/user/UID), and never use a folder someone else could enter.
    void findsAPrivateRuntimeFolder_data() {
        QTest::addColumn<bool>("variableSet");
        QTest::addColumn<QString>("login");    // "": missing, else the mode it is made with
        QTest::addColumn<QString>("standIn");  // "": missing, "link", "other user", or a mode
        QTest::addColumn<QString>("expected"); // "variable", "login", "stand-in" or ""
        QTest::newRow("the variable") << true << "700"
                                      << ""
                                      << "variable";
        QTest::newRow("the login's folder") << false << "700"
                                            << ""
                                            << "login";
        QTest::newRow("no login folder: the stand-in, made") << false << ""
                                                             << ""
                                                             << "stand-in";
        QTest::newRow("a login folder open to others is passed over") << false << "755"
                                                                      << "700"
                                                                      << "stand-in";
        QTest::newRow("the stand-in is the user's but open: closed first") << false << ""
                                                                           << "755"
                                                                           << "stand-in";
        QTest::newRow("the stand-in is a link") << false << ""
                                                << "link"
                                                << "";
        QTest::newRow("the stand-in is another user's") << false << ""
                                                        << "other user"
                                                        << "";
    }
    void findsAPrivateRuntimeFolder() {
        QFETCH(bool, variableSet);
        QFETCH(QString, login);
        QFETCH(QString, standIn);
        QFETCH(QString, expected);
        if (standIn == u"other user" && ::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QTemporaryDir base;
        const QString variable = base.filePath("xdg");
        const QString loginFolder = base.filePath("login");
        const QString standInFolder = base.filePath("runtime-me");
        const auto make = [](const QString& path, const QString& mode) {
            QVERIFY(QDir().mkdir(path));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode.toUInt(nullptr, 8)) == 0);
        };
        if (!login.isEmpty())
            make(loginFolder, login);
        if (standIn == u"link") {
            make(base.filePath("elsewhere"), "700");
            QVERIFY(QFile::link(base.filePath("elsewhere"), standInFolder));
        } else if (standIn == u"other user") {
            make(standInFolder, "700");
            QVERIFY(::chown(QFile::encodeName(standInFolder).constData(), 65534, 65534) == 0);
        } else if (!standIn.isEmpty()) {
            make(standInFolder, standIn);
        }
        QString why;
        const QString found = SingleInstance::runtimeFolder(variableSet ? variable : QString(),
                                                            loginFolder, standInFolder, &why);
        const QString wanted = expected == u"variable"   ? variable
                               : expected == u"login"    ? loginFolder
                               : expected == u"stand-in" ? standInFolder
                                                         : QString();
        QCOMPARE(found, wanted);
        if (wanted.isEmpty()) {
            QVERIFY2(why.contains(standInFolder), qPrintable(why));
            SingleInstance instance(found, "xcb-_0");
            QCOMPARE(instance.claim(), Claim::Unguarded);
        } else if (expected == u"stand-in") {
            QFileInfo info(standInFolder);
            QCOMPARE(int(info.permissions() & 0x0077), 0); // nothing for group and others
            QCOMPARE(info.ownerId(), ::geteuid());
        }
    }

    // SIGTERM, and SIGINT and SIGHUP unless the process was started ignoring them, come as
    // an event.
    void terminationSignalsComeAsAnEvent() {
        quarvel::TerminationSignals termination;
        QSignalSpy received(&termination, &quarvel::TerminationSignals::received);
        const int signals_[] = {SIGTERM, SIGINT, SIGHUP};
        for (const int signal : signals_) {
            const qsizetype before = received.size();
            ::kill(::getpid(), signal);
            QTRY_COMPARE(received.size(), before + 1);
            QCOMPARE(received.last().at(0).toInt(), signal);
        }
    }
    void anIgnoredSignalStaysIgnored_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT: started in the background") << int(SIGINT);
        QTest::newRow("SIGHUP: started with nohup") << int(SIGHUP);
    }
    void anIgnoredSignalStaysIgnored() {
        QFETCH(int, signal);
        std::signal(signal, SIG_IGN);
        {
            quarvel::TerminationSignals termination;
            QSignalSpy received(&termination, &quarvel::TerminationSignals::received);
            ::kill(::getpid(), signal);
            // A handled signal comes through the same socket, in the order the signals were
            // handled: once SIGTERM, sent after it, has come, the ignored one's would have come
            // before it.
            ::kill(::getpid(), SIGTERM);
            QTRY_VERIFY_WITH_TIMEOUT(
                !received.isEmpty() && received.last().at(0).toInt() == SIGTERM, 10000);
            QCOMPARE(received.size(), 1); // SIGTERM alone: nothing came of the ignored signal
        }
        std::signal(signal, SIG_DFL);
    }
};

QUARVEL_TEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
