// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the strip stands: docked in the corner, through the view switch, moved by its
// title strip, docked again once out of reach, its size fixed in each view for the window
// manager.
#include <QAction>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "StripMouse.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "geometry/ViewGeometry.h"
#include "windows/TickerUnit.h"

namespace {

using testing::doubleClick;
using testing::drag;
using testing::mouse;
using testing::press;
using testing::release;

} // namespace

class TestStripPlacement : public QObject {
    Q_OBJECT
private slots:
    void docksAndSwitchesViews() {
        TTickerForm form(testing::kQuietTicker);
        form.show(); // runs PrepareTicker
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int d = TTickerForm::primaryScreen().dockLine();
        QCOMPARE(form.geometry(), QRect(screen.width() - 216, d - 40, 216, 40));
        struct Expected {
            int height;
            int top;
            const char* caption;
        };
        const Expected sequence[] = {{586, d - 586, "Minimum View"},
                                     {41, d - 41, "Full View"},
                                     {586, d - 586, "Minimum View"}};
        for (const Expected& expected : sequence) {
            doubleClick(form, QPoint(180, 10));
            QCOMPARE(form.height(), expected.height);
            QCOMPARE(form.y(), expected.top);
            QCOMPARE(form.x(), screen.width() - 216);
            QCOMPARE(form.FullView1->text(), QString(expected.caption));
        }
        form.FullView1->trigger(); // the menu command switches the same way
        QCOMPARE(form.height(), 41);
        QCOMPARE(form.FullView1->text(), QString("Full View"));
        doubleClick(form, form.content1->bounds().center()); // the headline too
        QCOMPARE(form.height(), 586);
    }

    void onlyTheTitleStripMovesTheStrip_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("moves");
        QTest::newRow("title picture, left") << QPoint(180, 10) << int(Qt::LeftButton) << true;
        QTest::newRow("title picture, right") << QPoint(180, 10) << int(Qt::RightButton) << true;
        QTest::newRow("title picture, middle") << QPoint(30, 5) << int(Qt::MiddleButton) << true;
        QTest::newRow("headline") << QPoint(60, 8) << int(Qt::LeftButton) << true;
        QTest::newRow("scrolling text") << QPoint(100, 30) << int(Qt::LeftButton) << false;
        QTest::newRow("scrolling text's left column")
            << QPoint(8, 21) << int(Qt::LeftButton) << false;
        QTest::newRow("menu button") << QPoint(10, 10) << int(Qt::LeftButton) << false;
        QTest::newRow("body") << QPoint(150, 300) << int(Qt::LeftButton) << false;
    }
    void onlyTheTitleStripMovesTheStrip() {
        QFETCH(QPoint, at);
        QFETCH(int, button);
        QFETCH(bool, moves);
        TTickerForm form(testing::kQuietTicker);
        form.resize(216, 586);
        form.move(300, 10);
        // No window manager here: the window follows the pointer by hand, unclamped.
        drag(form, at, QPoint(-350, 40), Qt::MouseButton(button));
        QCOMPARE(form.pos(), moves ? QPoint(-50, 50) : QPoint(300, 10));
        // After the release, motion alone moves nothing.
        mouse(form, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
        QCOMPARE(form.pos(), moves ? QPoint(-50, 50) : QPoint(300, 10));
    }

    void aStripOutOfReachDocksAgainInItsView_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("docksAgain");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint corner = area.bottomRight() + QPoint(1, 1);
        QTest::newRow("wholly below the screen") << corner + QPoint(-300, 40) << 40 << true;
        QTest::newRow("19 rows of the title above the work area's bottom")
            << corner - QPoint(300, 19) << 41 << true;
        QTest::newRow("20 rows of the title above the work area's bottom")
            << corner - QPoint(300, 20) << 41 << false;
        // The menu button's columns at the left end are no hold: a press there opens the menu.
        QTest::newRow("the button and one column of the title at the right edge")
            << corner - QPoint(21, 300) << 40 << true;
        QTest::newRow("the button and one column of the title, full view")
            << corner - QPoint(21, 586) << 586 << true;
        QTest::newRow("the button and 19 columns of the title at the right edge")
            << corner - QPoint(39, 300) << 41 << true;
        QTest::newRow("the button and 20 columns of the title at the right edge")
            << corner - QPoint(40, 300) << 40 << false;
        QTest::newRow("the button and 20 columns of the title, full view")
            << corner - QPoint(40, 586) << 586 << false;
        QTest::newRow("full view, its title above the screen, its body on it")
            << QPoint(100, area.top() - 30) << 586 << true;
        QTest::newRow("full view, 20 rows of its title on the screen")
            << QPoint(100, area.top() - 21) << 586 << false;
    }
    void aStripOutOfReachDocksAgainInItsView() {
        QFETCH(QPoint, at);
        QFETCH(int, height);
        QFETCH(bool, docksAgain);
        TTickerForm form(testing::kQuietTicker);
        form.resize(216, height);
        form.show(); // docked
        QVERIFY(form.docked());
        form.move(at); // as a window manager or another program may place it
        const auto corner = quarvel::view::docked(216, height, TTickerForm::primaryScreen());
        if (docksAgain) {
            QTRY_COMPARE(form.pos(), QPoint(corner.left, corner.top));
            QCOMPARE(form.height(), height); // in the view it was in
            QVERIFY(form.docked());
        } else {
            // Its look at its new place (a moment after it stops) tells it is no longer docked.
            QTRY_VERIFY_WITH_TIMEOUT(!form.docked(), 10000);
            QCOMPARE(form.pos(), at);
            QVERIFY(!form.docked());
        }
    }

    void aStripDraggedOutOfReachDocksAgainOnceReleased() {
        TTickerForm form(testing::kQuietTicker);
        form.show();
        const QPoint corner = form.pos();
        const QPoint at(180, 10);
        const QPoint pressed = form.mapToGlobal(at);
        press(form, at);
        // No window manager here: the strip follows the pointer by hand, far below the screen.
        for (const QPoint by : {QPoint(0, 200), QPoint(0, 400)}) {
            QMouseEvent event(QEvent::MouseMove, QPointF(pressed + by - form.pos()),
                              QPointF(pressed + by), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &event);
        }
        // The strip looks at its place 250 ms after it stops, and looks again later while the
        // button is held; that look leaves nothing to see. Timers fire in the order they come
        // due, so once one of the test's own, due well after that look, has fired, the look
        // is over.
        bool looked = false;
        QTimer::singleShot(400, Qt::PreciseTimer, [&] { looked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(looked, 10000);
        QCOMPARE(form.pos(), corner + QPoint(0, 400)); // not while the button is held
        release(form, pressed + QPoint(0, 400) - form.pos());
        QTRY_COMPARE(form.pos(), corner);
        QVERIFY(form.docked());
    }

    void docksOnlyWhereDockingOrTheSwitchPutIt() {
        TTickerForm form(testing::kQuietTicker);
        form.show();
        QVERIFY(form.docked());
        form.ToggleView(); // the full view on the dock line
        QVERIFY(form.docked());
        form.ToggleView();
        QVERIFY(form.docked());
        drag(form, QPoint(180, 10), QPoint(-100, -100));
        QTRY_VERIFY(!form.docked());
        form.ToggleView(); // grows down from its new top, away from the corner
        QVERIFY(!form.docked());
        // Dragged back into the corner by hand, it counts as docked again.
        const auto corner = quarvel::view::docked(216, form.height(), TTickerForm::primaryScreen());
        drag(form, QPoint(180, 10), QPoint(corner.left, corner.top) - form.pos());
        QTRY_VERIFY(form.docked());
    }

    // The window manager is told that the size is fixed in each view (minimum = maximum),
    // before the window is first shown and at each switch before the new size is taken.
    void sizeHintsFixTheSizeOfEachView() {
        TTickerForm form(testing::kQuietTicker);
        form.show();
        const QWindow* window = form.windowHandle();
        QVERIFY(window);
        QCOMPARE(window->minimumSize(), QSize(216, 40));
        QCOMPARE(window->maximumSize(), QSize(216, 40));
        for (const int height : {586, 41, 586}) {
            form.ToggleView();
            QCOMPARE(form.size(), QSize(216, height));
            QCOMPARE(window->minimumSize(), QSize(216, height));
            QCOMPARE(window->maximumSize(), QSize(216, height));
        }
        // The widget itself keeps no limits.
        QCOMPARE(form.minimumSize(), QSize(0, 0));
        QCOMPARE(form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }
};

QUARVEL_TEST_MAIN(TestStripPlacement)
#include "tst_strip_placement.moc"
