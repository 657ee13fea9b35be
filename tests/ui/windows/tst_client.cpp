// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "HeldDisk.h"
#include "ScriptedServer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "desktop/Translations.h"
#include "info/content.h"
#include "logwindow/log.h"
#include "net/HttpClient.h"
#include "windows/TickerUnit.h"
#include "windows/Unit1.h"
#include "windows/client.h"

// Runs the whole program again and again through quarvel::run and checks how it starts, hides
// windows, quits and fails. Apart from the failure test, which throws while starting, a test
// queues a zero-delay timer before calling run; its lambda fires once the event loop turns and the
// windows exist, and it has to bring about the exit itself or run would not return. The globals
// TickerForm, Form1 and logForm are of use only during that time, so the lambdas copy what they
// see into locals of the test, and the comparisons follow after run has returned. The later tests
// pass StartupHooks to put a scripted server, a reachable network or a failure in place.
class TestClient : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheStripDockedAndTheOtherWindowsHidden() {
        QStringList seen;
        QTimer::singleShot(0, [&] {
            seen << QString("title %1").arg(qApp->applicationName());
            seen << QString("ticker %1").arg(TickerForm->isVisible() ? "shown" : "hidden");
            seen << QString("settings %1").arg(Form1->isVisible() ? "shown" : "hidden");
            seen << QString("log %1").arg(logForm->isVisible() ? "shown" : "hidden");
            // Docked means that the strip's top edge lies its own 40 pixels above the dock line:
            // with the line at 600, y has to be 560.
            const int d = TTickerForm::primaryScreen().dockLine();
            seen << QString("docked %1").arg(TickerForm->y() == d - 40 ? "yes" : "no");
            TickerForm->MIExitClick(nullptr);
        });
        QCOMPARE(quarvel::run(*TApplication::instance()), 0);
        QCOMPARE(seen, (QStringList{"title Quarvel", "ticker shown", "settings hidden",
                                    "log hidden", "docked yes"}));
        // The windows are gone and the global is cleared by the time run returns, which lets the
        // next test start the program again in the same process.
        QVERIFY(TickerForm == nullptr);
    }

    void theWindowsCarryTheProgramsIcon() {
        // The monogram at the sizes window lists and switchers ask for, the same artwork as
        // the icon files the menu entry is installed with.
        QList<QIcon> icons;
        QTimer::singleShot(0, [&] {
            // The icons are copied out because the windows do not outlive run; a QIcon shares its
            // data and stays valid without them.
            icons << TickerForm->windowIcon() << Form1->windowIcon() << logForm->windowIcon();
            TickerForm->MIExitClick(nullptr);
        });
        QCOMPARE(quarvel::run(*TApplication::instance()), 0);
        // Without this count a lambda that never ran would leave the list empty, and the loop
        // below would pass having compared nothing.
        QCOMPARE(icons.size(), 3);
        for (const QIcon& icon : std::as_const(icons)) {
            QCOMPARE(icon.availableSizes(),
                     (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
            for (const int size : {16, 48, 128}) {
                const QImage file(
                    QString(QUARVEL_SOURCE_DIR "/assets/icons/quarvel-%1.png").arg(size));
                // A file that cannot be loaded gives a null image. Checking that first makes a
                // wrong path fail here and not as a puzzling difference in pixels.
                QVERIFY(!file.isNull());
                // Compared premultiplied: turning premultiplied pixels back into straight
                // alpha rounds exact ties differently on different processors, while
                // premultiplying is exact everywhere.
                QCOMPARE(icon.pixmap(QSize(size, size), 1.0)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                         file.convertToFormat(QImage::Format_ARGB32_Premultiplied));
            }
        }
    }

    void closingTheTickerWindowEndsTheProgram() {
        QTimer::singleShot(0, [] {
            Form1->show(); // another window still open does not keep the program alive
            TickerForm->close();
        });
        // That run returns at all is the proof: Exit is not chosen anywhere in this test, so a
        // close that merely hid the strip would leave the loop running.
        QCOMPARE(quarvel::run(*TApplication::instance()), 0);
    }

    void closingTheOtherWindowsOnlyHidesThem() {
        bool tickerStillThere = false;
        QTimer::singleShot(0, [&] {
            logForm->show();
            logForm->close();
            Form1->show();
            Form1->close();
            // The pause gives the event loop time to act on a quit that one of the closes might
            // have caused. In that case this timer would not get to set the flag, which stays
            // false and fails the test.
            QTimer::singleShot(50, [&] {
                // The pointer is tested before the window, since a strip already destroyed would
                // leave it null.
                tickerStillThere = TickerForm && TickerForm->isVisible();
                TickerForm->MIExitClick(nullptr);
            });
        });
        QCOMPARE(quarvel::run(*TApplication::instance()), 0);
        QVERIFY(tickerStillThere);
    }

    // Starts an inner event loop from within a callback of the main one and asks to quit while it
    // runs. The order of the events shows that the request is held: the timer goes on ticking, the
    // inner loop ends by its own quit, the code after it still runs, and then run returns 0.
    void quitDuringANestedWaitEndsTheProgramAfterIt() {
        QStringList events;
        QTimer::singleShot(0, [&] {
            QEventLoop wait; // as a download waiting for its server
            // Exit is chosen at the timer's first tick; the wait ends once the timer has gone
            // on ticking five times after it, however slowly the machine runs them.
            int ticksAfterExit = -1;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                // -1 stands for Exit not chosen yet. The first tick sets the counter to 0, the
                // next five raise it to 1 up to 5, so the wait ends on the sixth tick.
                if (ticksAfterExit < 0) {
                    events << "exit chosen";
                    TickerForm->MIExitClick(nullptr);
                    qApp->quit(); // a direct quit is held the same way
                    ticksAfterExit = 0;
                } else if (++ticksAfterExit == 5) {
                    events << "wait ends, ticks went on: yes";
                    wait.quit();
                }
            });
            ticker.start(10);
            // A deadline, so that ticks stopped by the exit give a failed comparison and not a
            // test that hangs. With the wait as its context object the timer is dropped when the
            // wait is destroyed; otherwise it could fire later and use locals that no longer
            // exist.
            QTimer::singleShot(30000, &wait, [&] {
                events << "wait ends, ticks went on: no";
                wait.quit();
            });
            // The wait goes through the gate and not through a plain exec(), because it is the
            // gate that holds back the two quits until the inner loop is done.
            quarvel::QuitGate::runNested(wait);
            ticker.stop();
            events << "back from the wait";
        });
        QCOMPARE(quarvel::run(*TApplication::instance()), 0);
        QCOMPARE(events, (QStringList{"exit chosen", "wait ends, ticks went on: yes",
                                      "back from the wait"}));
    }

    void exitDuringADownloadEndsAfterTheCheckAndItsRefresh() {
        // With no file left from an earlier test, the caption "Arrived" can come from nowhere but
        // the server's answer.
        QFile::remove(quarvel::content::infoFilePath());
        // 19 is the length of the status line and the blank line after it (15 characters and two
        // line ends of 2), so the reply is split just before the body.
        ScriptedServer server({{"HTTP/1.0 200 OK\r\n\r\n[Main]\r\nContent1=Arrived\r\n",
                                Reply::End::Close, 19, 500}});
        QString shownAtTheEnd;
        quarvel::StartupHooks hooks;
        hooks.dependencies = {.infoUrl = server.url(), .isConnected = [](const QUrl&) {
                                  return quarvel::Reach{true, {}};
                              }};
        QTimer::singleShot(0, [&] {
            // Exit has to be queued before the check is started, because the click handler below
            // returns only when the check is over. The timer fires inside the handler's own wait.
            QTimer::singleShot(100, [] { TickerForm->MIExitClick(nullptr); });
            TickerForm->Checkfornewinfo1Click(nullptr);
            // Reads the strip right after the check, with Exit already chosen: the window must
            // still exist here and already show the new document.
            shownAtTheEnd = TickerForm->content1->caption();
        });
        QCOMPARE(quarvel::run(*TApplication::instance(), hooks), 0);
        QCOMPARE(shownAtTheEnd, QString("Arrived"));
        QCOMPARE(server.requests().size(), 1);
    }

    void exitWhileTheDiskIsSlowEndsAfterTheCheckWithTheFileWhole_data() {
        // Chooses which disk job gets stuck. With false the disk is held before the check begins,
        // so the job ahead of the request waits; with true it is held when the client reports
        // finished, so storing the answer waits.
        QTest::addColumn<bool>("afterTheRequest");
        QTest::newRow("the file taken before the request") << false;
        QTest::newRow("the new file stored after it") << true;
    }

    // Exit chosen while a check waits for a slow disk: the strip goes on until the check
    // and its refresh are over, and the file on disk is the whole answer.
    void exitWhileTheDiskIsSlowEndsAfterTheCheckWithTheFileWhole() {
        QFETCH(bool, afterTheRequest);
        QFile::remove(quarvel::content::infoFilePath());
        QByteArray body = "[Main]\r\nContent1=Arrived\r\n";
        // The filler brings the body to about 87,000 bytes, so that a file written in part would
        // show up in the byte for byte comparison at the end.
        for (int i = 0; i < 2000; ++i)
            body += "Filler" + QByteArray::number(i) + "=a line the disk is slow to take\r\n";
        ScriptedServer server({{"HTTP/1.0 200 OK\r\n\r\n" + body}});
        quarvel::StartupHooks hooks;
        hooks.dependencies = {.infoUrl = server.url(), .isConnected = [](const QUrl&) {
                                  return quarvel::Reach{true, {}};
                              }};
        testing::HeldDisk disk;
        QStringList seen;
        QTimer::singleShot(0, [&] {
            TTickerForm* strip = TickerForm;
            if (afterTheRequest)
                QObject::connect(
                    strip->HttpCli1, &quarvel::http::HttpClient::finished, strip,
                    [&] { disk.hold(); }, Qt::SingleShotConnection);
            else
                disk.hold();
            // Both stages are set up before the check starts, since the check blocks this lambda
            // until it is done. First a job must be stuck on the disk, then Exit is chosen, then
            // the line must move on, and the disk is released last.
            testing::whenTrue(
                [&] { return disk.jobWaiting(); },
                [&, strip] {
                    strip->MIExitClick(nullptr);
                    const int step = strip->LMDScrollText1->step();
                    // More than two steps past the value read after Exit: from step 10 the
                    // condition first holds at 13. A single step already under way would not be
                    // enough.
                    testing::whenTrue(
                        [strip, step] { return strip->LMDScrollText1->step() > step + 2; },
                        [&, strip, step] {
                            seen << QString("after Exit, still scrolling: %1")
                                        .arg(TickerForm == strip &&
                                                     strip->LMDScrollText1->step() > step + 2
                                                 ? "yes"
                                                 : "no");
                            // The check cannot finish while the disk is held, so this release is
                            // what lets the click handler return and the last note be added.
                            disk.release();
                        });
                });
            // The info file was removed, so no document has started the line at this point; it is
            // switched on by hand to have steps to count.
            strip->LMDScrollText1->setScroll(true);
            strip->Checkfornewinfo1Click(nullptr);
            seen << "check done: " + strip->content1->caption();
        });
        QCOMPARE(quarvel::run(*TApplication::instance(), hooks), 0);
        QCOMPARE(seen, (QStringList{"after Exit, still scrolling: yes", "check done: Arrived"}));
        QCOMPARE(testing::readFile(quarvel::content::infoFilePath()), body);
        QCOMPARE(server.requests().size(), 1);
    }

    void closingTheTickerWindowDuringADownloadActsAsExit() {
        QFile::remove(quarvel::content::infoFilePath());
        // The server holds the rest of the body until the test has looked.
        ScriptedServer server({{"HTTP/1.0 200 OK\r\n\r\n[Main]\r\nContent1=Arrived\r\n",
                                Reply::End::Close, 19, Reply::kUntilReleased}});
        quarvel::StartupHooks hooks;
        hooks.dependencies = {.infoUrl = server.url(), .isConnected = [](const QUrl&) {
                                  return quarvel::Reach{true, {}};
                              }};
        QStringList seen;
        QTimer::singleShot(0, [&] {
            TTickerForm* strip = TickerForm;
            // Once the download is under way (the server holds the rest of the body), the
            // window is closed; once the line has taken a step since, or ten seconds have
            // passed, what is left is looked at, and the server sends the rest.
            int step = -1;
            QElapsedTimer sinceClosed;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                // The timer works in two phases told apart by step. While it is -1 the server is
                // awaited; once a reply is held, the window is closed and the current step, 0 or
                // more, is stored. Later ticks compare against that value.
                if (step < 0) {
                    if (server.held() == 0)
                        return;
                    strip->close(); // as the window manager's close does
                    step = strip->LMDScrollText1->step();
                    sinceClosed.start();
                    return;
                }
                const bool stepped = strip->LMDScrollText1->step() > step;
                // Polls on until the line has moved, so a slow machine does not fail the test.
                // After ten seconds a line that stands still is noted as "no" and the test goes on
                // to its end.
                if (!stepped && sinceClosed.elapsed() < 10000)
                    return;
                seen << QString("still shown: %1").arg(strip->isVisible() ? "yes" : "no");
                seen << QString("still scrolling: %1").arg(stepped ? "yes" : "no");
                // Stopped before the release, so that no further tick adds the two notes a second
                // time while the check finishes.
                watch.stop();
                server.release();
            });
            watch.start(10);
            strip->LMDScrollText1->setScroll(true);
            strip->Checkfornewinfo1Click(nullptr);
            seen << "check done: " + strip->content1->caption();
        });
        QCOMPARE(quarvel::run(*TApplication::instance(), hooks), 0);
        QCOMPARE(seen,
                 (QStringList{"still shown: yes", "still scrolling: yes", "check done: Arrived"}));
        QVERIFY(TickerForm == nullptr);
    }

    void failureWhileCreatingTheWindowsIsShownAndEndsWithOne_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("opening");
        const QString english = "Quarvel could not start: ";
        QTest::newRow("a standard error") << "std"
                                          << "no timer could be started"
                                          << "" << english;
        QTest::newRow("an error of another type") << "other"
                                                  << "an unknown error"
                                                  << "" << english;
        // The system's own words stay as it said them.
        QTest::newRow("in German") << "std"
                                   << "no timer could be started"
                                   << "de"
                                   << "Quarvel konnte nicht starten: ";
        QTest::newRow("in French, an error of another type")
            << "other"
            << "une erreur inconnue"
            << "fr"
            << "Quarvel n'a pas pu démarrer\u00a0: ";
    }
    void failureWhileCreatingTheWindowsIsShownAndEndsWithOne() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QFETCH(QString, language);
        QFETCH(QString, opening);
        quarvel::translations::use(language.isEmpty() ? QStringList() : QStringList{language});
        // A failing QCOMPARE returns from the function at once. The guard resets the language on
        // that path too, so the next row or test does not inherit it.
        const auto asWritten = qScopeGuard([] { quarvel::translations::use({}); });
        QStringList reported;
        quarvel::StartupHooks hooks;
        // Throws from the hook that run calls during startup. The int is not derived from
        // std::exception, so it carries no text, and the report has to fall back on its own words
        // for an unknown error.
        hooks.windowsCreated = [kind] {
            if (kind == "std")
                throw std::runtime_error("no timer could be started");
            throw 42;
        };
        hooks.report = [&](const QString& message) { reported << message; };
        QCOMPARE(quarvel::run(*TApplication::instance(), hooks), 1);
        QCOMPARE(reported.size(), 1);
        // Only the beginning is fixed, and the message may go on after it. For the German row it
        // is "Quarvel konnte nicht starten: no timer could be started", a translated opening
        // before an untranslated reason.
        QVERIFY2(reported.first().startsWith(opening + said), qPrintable(reported.first()));
        // A failed start must also take down the windows already created and clear all three
        // globals, as a normal exit does.
        QVERIFY(TickerForm == nullptr && Form1 == nullptr && logForm == nullptr);
    }
};

QUARVEL_TEST_MAIN(TestClient)
#include "tst_client.moc"
