// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>

#include "TestMain.h"
#include "geometry/ViewGeometry.h"

using namespace quarvel::view;

namespace {
// Checks where a strip stands on the primary screen: docked in the bottom right corner of the work
// area, switched between a low and a tall view, and still reachable by its title. Desktop
// coordinates are used throughout, so tables are run with the screen at other origins, negative
// ones included, and with a bar above the work area. The central value is the dock line, the work
// area's bottom: origin, bar and work area height added up. Docking puts the strip's bottom on it,
// switching returns a docked strip to it, and isDocked has to agree with both.
constexpr int kTitle = 41;
// The tables expect a full view of 586 rows, one less than kTitle and kBody together, and a
// minimum view of kTitle rows. A strip as first created has 40.
constexpr int kBody = 546;

// A work area that begins at the screen's top, or below a bar of `barOnTop` rows.
PrimaryScreen screenAt(QPoint origin, int workAreaHeight, int width, int barOnTop = 0) {
    // The braces take the bar before the work area height, while the parameters have them the
    // other way round. All are ints, so a swap would compile.
    return {origin.x(), origin.y(), barOnTop, workAreaHeight, width};
}

// Where the primary screen may stand on the desktop: at 0,0 as on a single screen, right
// of a neighbour, and left of and below one (negative x).
const QList<QPair<const char*, QPoint>> kOrigins = {
    {"at 0,0", QPoint(0, 0)},
    {"right of a neighbour", QPoint(1280, 0)},
    {"left of and below a neighbour", QPoint(-1024, 312)}};
} // namespace

class TestViewGeometry : public QObject {
    Q_OBJECT
private slots:
    // With a 1024 px screen and a 216 px strip the left edge is the origin's x + 808. The top is
    // the origin's y + bar + work area - height, but never above the work area's top.
    void docksInTheCornerOfThePrimaryScreen_data() {
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("workArea");
        QTest::addColumn<int>("barOnTop");
        QTest::addColumn<Position>("expected");
        // 738 - 40 = 698, and the full view gives 738 - 586 = 152.
        QTest::newRow("as created") << QPoint(0, 0) << 40 << 738 << 0 << Position{808, 698};
        QTest::newRow("full view") << QPoint(0, 0) << 586 << 738 << 0 << Position{808, 152};
        // Taller than the work area: the title strip stays in it, the body reaches below.
        QTest::newRow("work area under 586: on the work area's top")
            << QPoint(0, 0) << 586 << 500 << 0 << Position{808, 0};
        // The dock line is at 32 + 480 = 512, which would put the top at -74. The top is held at
        // 32, below the bar, so that the title can still be grabbed.
        QTest::newRow("work area under 586 below a bar at the top")
            << QPoint(0, 0) << 586 << 480 << 32 << Position{808, 32};
        QTest::newRow("work area under 586, primary below and left of another")
            << QPoint(-1024, 312) << 586 << 500 << 0 << Position{-216, 312};
        QTest::newRow("primary right of a 1280 px screen")
            << QPoint(1280, 0) << 40 << 738 << 0 << Position{2088, 698};
        // A negative origin goes through the same sums: -1024 + 808 = -216 and 312 + 738 - 41 =
        // 1009.
        QTest::newRow("primary below and left of another")
            << QPoint(-1024, 312) << 41 << 738 << 0 << Position{-216, 1009};
        // A bar at the top: the strip stands on the work area's bottom, the screen's bottom.
        QTest::newRow("30 px bar at the top")
            << QPoint(0, 0) << 40 << 738 << 30 << Position{808, 728};
        QTest::newRow("30 px bar at the top, full view")
            << QPoint(0, 0) << 586 << 738 << 30 << Position{808, 182};
        QTest::newRow("bars at the top and at the bottom")
            << QPoint(0, 0) << 40 << 708 << 30 << Position{808, 698};
        QTest::newRow("32 px bar at the top, primary right of a 1280 px screen")
            << QPoint(1280, 0) << 40 << 736 << 32 << Position{2088, 728};
        QTest::newRow("30 px bar at the top, primary below and left of another")
            << QPoint(-1024, 312) << 41 << 738 << 30 << Position{-216, 1039};
    }
    void docksInTheCornerOfThePrimaryScreen() {
        QFETCH(QPoint, origin);
        QFETCH(int, height);
        QFETCH(int, workArea);
        QFETCH(int, barOnTop);
        QFETCH(Position, expected);
        const PrimaryScreen screen = screenAt(origin, workArea, 1024, barOnTop);
        const Position at = docked(216, height, screen);
        QCOMPARE(at, expected);
        // The two functions have to agree for every row, including a strip taller than its work
        // area; otherwise a strip just docked would be taken for a moved one.
        QVERIFY(isDocked(QRect(at.left, at.top, 216, height), screen));
        // It stands on the primary screen, whatever lies left of it.
        QVERIFY(at.left >= origin.x() && at.left + 216 == origin.x() + 1024);
    }

    // Two rules decide the new top. A strip that stands docked is docked again at its new height;
    // any other keeps its top, except that a full view is brought up onto the dock line if it
    // would reach below it, and never starts above the work area.
    void switchesViews_data() {
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<int>("top"); // in the primary screen's frame
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("workArea");
        QTest::addColumn<int>("barOnTop");
        QTest::addColumn<int>("newHeight");
        QTest::addColumn<int>("newTop"); // in the primary screen's frame
        QTest::addColumn<bool>("fullView");
        // The work area height, which is also the dock line while origin and bar are zero. The
        // rows are written relative to it, so d - 586 reads as a full view standing on the line.
        const int d = 738;
        // Coordinates here leave out origin and bar; the loops below add the bar to both tops, and
        // the checking slot adds the origin.
        struct Row {
            const char* name;
            int top, height, workArea, newHeight, newTop;
            bool fullView;
        };
        // Docked is judged from the position alone, not remembered. With the work area 30 rows
        // lower than before, a full view at d - 586 ends below the new line, counts as moved and
        // keeps its top. In a work area of 500 the full view is docked at top 0, so going back
        // gives 500 - 41 = 459, while one at -30 is moved and stays at -30.
        const Row rows[] = {
            // The first switches after start, as docked.
            {"as created: opens the full view on the dock line", d - 40, 40, d, 586, d - 586, true},
            {"back: the minimum view, 41 tall, docks", d - 586, 586, d, 41, d - 41, false},
            {"again: full view on the dock line", d - 41, 41, d, 586, d - 586, true},
            // Moved strips.
            {"moved up: the full view grows down from its top", 10, 41, d, 586, 10, true},
            {"moved up: back to the minimum view at the same top", 10, 586, d, 41, 10, false},
            {"full view's bottom on the dock line by hand: docks", d - 586, 586, d, 41, d - 41,
             false},
            {"moved below the dock line: full view moves up onto it", d + 20, 41, d, 586, d - 586,
             true},
            {"exactly fitting above the dock line: stays", d - 586, 41, d, 586, d - 586, true},
            {"one pixel too low: moves up", d - 585, 41, d, 586, d - 586, true},
            {"work area changed: the minimum view stays at the top", d - 586, 586, d - 30, 41,
             d - 586, false},
            // A work area less tall than the full view (a small or high-density screen): the
            // full view stands on the work area's top, and goes back onto the dock line.
            {"work area under 586: the full view on the work area's top", 460, 40, 500, 586, 0,
             true},
            {"work area under 586: back to the minimum view on the dock line", 0, 586, 500, 41, 459,
             false},
            {"work area under 586, moved above it by hand: the full view on its top", -30, 41, 500,
             586, 0, true},
            {"work area under 586, moved up by hand: shrinks to its top", -30, 586, 500, 41, -30,
             false},
        };
        // The same arithmetic wherever the primary screen stands, shifted by its origin, and
        // below a bar at the top, shifted by the bar: the dock line is the work area's bottom.
        for (const auto& [where, origin] : kOrigins)
            for (const int bar : {0, 32})
                for (const Row& row : rows)
                    QTest::addRow("%s, %s%s", row.name, where, bar ? ", bar at the top" : "")
                        << origin << bar + row.top << row.height << row.workArea << bar
                        << row.newHeight << bar + row.newTop << row.fullView;
    }
    void switchesViews() {
        QFETCH(QPoint, origin);
        QFETCH(int, top);
        QFETCH(int, height);
        QFETCH(int, workArea);
        QFETCH(int, barOnTop);
        QFETCH(int, newHeight);
        QFETCH(int, newTop);
        QFETCH(bool, fullView);
        const PrimaryScreen screen = screenAt(origin, workArea, 1024, barOnTop);
        // The height passed in tells which view is showing: 40 and 41 open the full view, 586 goes
        // back to the minimum view. The extra parentheses keep the commas in the braces from
        // splitting the macro's arguments.
        QCOMPARE(toggled(origin.y() + top, height, screen, kTitle, kBody),
                 (Switch{newHeight, origin.y() + newTop, fullView}));
    }

    // Docked means exactly on the spot in both directions, without tolerance: one pixel left or up
    // is already moved.
    void tellsADockedStripFromAMovedOne_data() {
        QTest::addColumn<QRect>("strip");
        QTest::addColumn<int>("barOnTop");
        QTest::addColumn<bool>("docked");
        QTest::addColumn<int>("workArea");
        QTest::newRow("as created") << QRect(808, 698, 216, 40) << 0 << true << 738;
        QTest::newRow("minimum view") << QRect(808, 697, 216, 41) << 0 << true << 738;
        QTest::newRow("full view") << QRect(808, 152, 216, 586) << 0 << true << 738;
        QTest::newRow("one pixel left") << QRect(807, 698, 216, 40) << 0 << false << 738;
        QTest::newRow("one pixel up") << QRect(808, 697, 216, 40) << 0 << false << 738;
        QTest::newRow("on the screen's bottom, below the dock line")
            << QRect(808, 728, 216, 40) << 0 << false << 738;
        // The corner of a neighbouring screen has the right top but the wrong left edge, 808 -
        // 1280 = -472.
        QTest::newRow("in the corner of the screen left of the primary")
            << QRect(808 - 1280, 698, 216, 40) << 0 << false << 738;
        // The same rectangle is refused without a bar and accepted with one, because the dock line
        // moves from 738 to 30 + 738 = 768.
        QTest::newRow("bar at the top: on the screen's bottom")
            << QRect(808, 728, 216, 40) << 30 << true << 738;
        QTest::newRow("bar at the top: full view")
            << QRect(808, 182, 216, 586) << 30 << true << 738;
        // The bottom is at 738, the work area's height, but the dock line is at 768: a height must
        // not be taken for a coordinate.
        QTest::newRow("bar at the top: where a work-area height would put it")
            << QRect(808, 698, 216, 40) << 30 << false << 738;
        // A work area of 500 below a bar of 30: the full view stands on its top.
        QTest::newRow("taller than the work area: on its top")
            << QRect(808, 30, 216, 586) << 30 << true << 500;
        // The bottom is on the line, 30 + 500 - 586 = -56, yet this is not docked: a strip taller
        // than the work area has to stand on its top.
        QTest::newRow("taller than the work area: bottom on the dock line, top above it")
            << QRect(808, -56, 216, 586) << 30 << false << 500;
    }
    void tellsADockedStripFromAMovedOne() {
        QFETCH(QRect, strip);
        QFETCH(int, barOnTop);
        QFETCH(bool, docked);
        QFETCH(int, workArea);
        QCOMPARE(isDocked(strip, screenAt(QPoint(0, 0), workArea, 1024, barOnTop)), docked);
    }

    // To be reachable, at least 20 rows and 20 columns of the title, the button's columns left
    // out, must lie inside one work area. The rows come in pairs on both sides of each limit, so a
    // change of one pixel fails a row.
    void findsTheTitleStripWithinReach_data() {
        QTest::addColumn<QRect>("strip");
        QTest::addColumn<QList<QRect>>("workAreas");
        QTest::addColumn<bool>("reachable");
        const QList<QRect> one = {QRect(0, 0, 1024, 738)}; // a 30 px taskbar at the bottom
        QTest::newRow("docked") << QRect(808, 698, 216, 40) << one << true;
        QTest::newRow("wholly below the screen") << QRect(808, 800, 216, 40) << one << false;
        // Work areas count, not screens: a title behind the taskbar cannot be taken hold of.
        QTest::newRow("under the taskbar, on the screen")
            << QRect(808, 740, 216, 40) << one << false;
        // 738 - 718 leaves exactly 20 rows; one row lower leaves 19 and fails.
        QTest::newRow("20 rows above the taskbar") << QRect(808, 718, 216, 40) << one << true;
        QTest::newRow("19 rows above the taskbar") << QRect(808, 719, 216, 40) << one << false;
        // The menu button's 20 columns at the left end open the menu: no hold for a drag.
        QTest::newRow("40 columns at the right edge: the button and 20 of the title")
            << QRect(984, 300, 216, 40) << one << true;
        QTest::newRow("39 columns at the right edge: the button and 19 of the title")
            << QRect(985, 300, 216, 40) << one << false;
        QTest::newRow("21 columns at the right edge: the button and one of the title")
            << QRect(1003, 300, 216, 40) << one << false;
        QTest::newRow("20 columns at the right edge: the button alone")
            << QRect(1004, 300, 216, 40) << one << false;
        // 58 rows of the screen are left below the top at 742, more than the title needs, so only
        // the missing columns make this fail.
        QTest::newRow("21 columns at the right edge of a 1280 px screen, full view")
            << QRect(1259, 742, 216, 586) << QList<QRect>{QRect(0, 0, 1280, 800)} << false;
        QTest::newRow("21 columns at the right edge of a 1280 px screen, minimum view")
            << QRect(1259, 300, 216, 41) << QList<QRect>{QRect(0, 0, 1280, 800)} << false;
        QTest::newRow("40 columns at the right edge of a 1280 px screen, full view")
            << QRect(1240, 100, 216, 586) << QList<QRect>{QRect(0, 0, 1280, 800)} << true;
        QTest::newRow("the button on one screen, 20 title columns on its right neighbour")
            << QRect(1004, 300, 216, 40)
            << QList<QRect>{QRect(0, 0, 1024, 768), QRect(1024, 0, 1280, 800)} << true;
        // At the left edge the button is the part that is off the screen, so all 20 visible
        // columns are title and none are taken off.
        QTest::newRow("20 columns at the left edge") << QRect(-196, 300, 216, 40) << one << true;
        QTest::newRow("19 columns at the left edge") << QRect(-197, 300, 216, 40) << one << false;
        QTest::newRow("20 rows at the top") << QRect(300, -20, 216, 40) << one << true;
        // This strip is 40 rows tall although the title is given as 41, and 40 - 21 = 19 is too
        // few. The title is therefore cut to the strip's own height; a strip of 41 rows at the
        // same place passes with 20.
        QTest::newRow("19 rows at the top") << QRect(300, -21, 216, 40) << one << false;
        QTest::newRow("minimum view, 20 title rows at the top")
            << QRect(300, -21, 216, 41) << one << true;
        // Of the 41 title rows only 11 are on the screen. The body below is fully visible but
        // offers nothing to drag.
        QTest::newRow("full view: the body on screen does not count")
            << QRect(300, -30, 216, 586) << one << false;
        QTest::newRow("full view: its title on screen") << QRect(300, -21, 216, 586) << one << true;
        const QList<QRect> two = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 738)};
        QTest::newRow("on the neighbour's work area") << QRect(100, 900, 216, 40) << two << true;
        // The rectangle lies inside the bounds of both screens together but in neither work area,
        // so testing against their union would be wrong.
        QTest::newRow("in the gap below the smaller screen")
            << QRect(1500, 800, 216, 40) << two << false;
        QTest::newRow("across the seam, 20 columns on the right")
            << QRect(1084, 100, 216, 40) << two << true;
        QTest::newRow("across the seam, the button and 20 columns on the left")
            << QRect(1240, 100, 216, 40) << two << true;
        // Each side shows 19 columns of the title. Together that is 38, but the parts are not
        // added up: one work area has to offer the whole 20.
        QTest::newRow("across the seam, the button and 19 columns on the left, 19 on the right")
            << QRect(1241, 100, 216, 40)
            << QList<QRect>{QRect(0, 0, 1280, 1024), QRect(1280, 0, 19, 738)} << false;
        // With no work areas the answer is false, so a caller sees the strip as out of reach.
        QTest::newRow("no screen at all") << QRect(808, 698, 216, 40) << QList<QRect>{} << false;
    }
    void findsTheTitleStripWithinReach() {
        QFETCH(QRect, strip);
        QFETCH(QList<QRect>, workAreas);
        QFETCH(bool, reachable);
        // kTitle is passed for strips of every height, also for those still 40 rows tall.
        QCOMPARE(titleWithinReach(strip, kTitle, workAreas), reachable);
    }
};

QUARVEL_TEST_MAIN(TestViewGeometry)
#include "tst_view_geometry.moc"
