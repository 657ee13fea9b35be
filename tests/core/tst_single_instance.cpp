#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <future>
#include <unistd.h>

#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "TestMain.h"

using quarvel::SingleInstance;
using Claim = SingleInstance::Claim;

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

    void withoutARuntimeFolderItRunsUnguarded() {
        QTemporaryDir folder;
        SingleInstance instance(folder.filePath("missing"), "xcb-_0");
        QString why;
        QCOMPARE(instance.claim(&why), Claim::Unguarded);
        QVERIFY(!why.isEmpty());
    }

    // SIGTERM, and SIGINT unless the process was started ignoring it, come as an event.
    void terminationSignalsComeAsAnEvent() {
        quarvel::TerminationSignals termination;
        QSignalSpy received(&termination, &quarvel::TerminationSignals::received);
        ::kill(::getpid(), SIGTERM);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), SIGTERM);
        ::kill(::getpid(), SIGINT);
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(1).at(0).toInt(), SIGINT);
    }
    void anIgnoredInterruptStaysIgnored() {
        std::signal(SIGINT, SIG_IGN);
        {
            quarvel::TerminationSignals termination;
            QSignalSpy received(&termination, &quarvel::TerminationSignals::received);
            ::kill(::getpid(), SIGINT);
            QTest::qWait(100);
            QCOMPARE(received.size(), 0);
        }
        std::signal(SIGINT, SIG_DFL);
    }
};

QUARVEL_TEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
