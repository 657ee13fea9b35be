// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>

#include "TestMain.h"
#include "geometry/WorkArea.h"

using namespace quarvel::desktop;

namespace {
// A panel along one edge of the root window, over a stretch of it, as panels set it.
Strut bottomBand(int height, int startX, int endX) {
    // Fields left alone keep Strut's defaults. The rows below compare whole Struts, so these
    // defaults must equal what strutOf makes of zeros in a list.
    Strut s;
    s.bottom = height;
    s.bottomStartX = startX;
    s.bottomEndX = endX;
    return s;
}
Strut topBand(int height, int startX, int endX) {
    Strut s;
    s.top = height;
    s.topStartX = startX;
    s.topEndX = endX;
    return s;
}
// For the side bands the stretch runs down the rows. Ends are inclusive here as in the other
// bands: 0 to 767 covers all 768 rows of a root that high.
Strut leftBand(int width, int startY, int endY) {
    Strut s;
    s.left = width;
    s.leftStartY = startY;
    s.leftEndY = endY;
    return s;
}
Strut rightBand(int width, int startY, int endY) {
    Strut s;
    s.right = width;
    s.rightStartY = startY;
    s.rightEndY = endY;
    return s;
}
} // namespace

// Qt Test runs a slot once for each row that its namesake ending in _data adds. Rows are streamed
// in the order of the addColumn calls, and QFETCH finds a column by name, so a column's name and
// type have to agree in both slots.
class TestWorkArea : public QObject {
    Q_OBJECT
private slots:
    void readsPartialStrutsAndWholeEdges_data() {
        QTest::addColumn<QList<uint32_t>>("partial");
        QTest::addColumn<QList<uint32_t>>("whole");
        // Whether strutOf should return a value at all; "expected" counts for nothing where this
        // is false.
        QTest::addColumn<bool>("some");
        QTest::addColumn<Strut>("expected");
        const QList<uint32_t> none;
        // The twelve values are the thicknesses left, right, top, bottom, then a start and end for
        // these edges in the same order. So index 3 gives the 30 px, and indexes 10 and 11 give
        // the bottom's stretch, 0 to 1023.
        QTest::newRow("partial") << QList<uint32_t>{0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1023}
                                 << QList<uint32_t>{0, 0, 0, 30} << true << bottomBand(30, 0, 1023);
        // Both lists say 30 px at the bottom, so the stretch tells which was read: the four values
        // alone would have given 0 to 1823.
        QTest::newRow("partial wins over whole")
            << QList<uint32_t>{0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 1024, 1823}
            << QList<uint32_t>{0, 0, 0, 30} << true << bottomBand(30, 1024, 1823);
        // Four values carry no stretches, so strutOf takes them from the root's size, 1824 × 768:
        // columns 0 to 1823, rows 0 to 767. It fills them in for edges of zero thickness too,
        // hence the extra ends set here.
        QTest::newRow("whole edges only: across the root window")
            << none << QList<uint32_t>{0, 0, 32, 0} << true << [] {
                   Strut s = topBand(32, 0, 1823);
                   s.leftEndY = s.rightEndY = 767;
                   s.bottomEndX = 1823;
                   return s;
               }();
        // Three values are fewer than the twelve needed, so the partial list is passed over as a
        // whole rather than read as far as it goes.
        QTest::newRow("too short a partial falls back to whole")
            << QList<uint32_t>{0, 0, 0} << QList<uint32_t>{40, 0, 0, 0} << true << [] {
                   Strut s = leftBand(40, 0, 767);
                   s.rightEndY = 767;
                   s.topEndX = s.bottomEndX = 1823;
                   return s;
               }();
        QTest::newRow("neither") << none << none << false << Strut{};
        // 0xFFFFFFFF would turn into -1 in a 32-bit int; the thickness is capped at 32767 instead,
        // the largest signed 16-bit value. The stretch beside it is kept as given.
        QTest::newRow("a value past 16 bits is held back")
            << QList<uint32_t>{0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0, 10} << none << true
            << bottomBand(32767, 0, 10);
    }
    void readsPartialStrutsAndWholeEdges() {
        QFETCH(QList<uint32_t>, partial);
        QFETCH(QList<uint32_t>, whole);
        QFETCH(bool, some);
        QFETCH(Strut, expected);
        const auto strut = strutOf(partial, whole, QSize(1824, 768));
        // A failed QCOMPARE returns from the slot, so the dereference below is reached only when
        // strut holds a value.
        QCOMPARE(strut.has_value(), some);
        if (some)
            QCOMPARE(*strut, expected);
    }

    void takesTheStrutsThatReachIntoTheMonitor_data() {
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<QSize>("root");
        QTest::addColumn<QList<Strut>>("struts");
        QTest::addColumn<QRect>("expected");
        const QSize one(1024, 768);
        const QRect whole(0, 0, 1024, 768);
        QTest::newRow("no struts: the whole monitor") << whole << one << QList<Strut>{} << whole;
        QTest::newRow("a taskbar at the bottom")
            << whole << one << QList<Strut>{bottomBand(30, 0, 1023)} << QRect(0, 0, 1024, 738);
        QTest::newRow("a bar at the top")
            << whole << one << QList<Strut>{topBand(32, 0, 1023)} << QRect(0, 32, 1024, 736);
        // The right band covers rows 100 to 200 alone, yet its 20 px come off the full height,
        // because the result is a single rectangle: 1024 - 48 - 20 = 956 columns wide.
        QTest::newRow("panels on the left and on the right")
            << whole << one << QList<Strut>{leftBand(48, 0, 767), rightBand(20, 100, 200)}
            << QRect(48, 0, 1024 - 48 - 20, 768);
        QTest::newRow("a bar at the top and a taskbar at the bottom")
            << whole << one << QList<Strut>{topBand(32, 0, 1023), bottomBand(30, 0, 1023)}
            << QRect(0, 32, 1024, 706);
        // Struts on the same edge are not added up: 768 - 48 = 720 rows stay, not 768 - 78 = 690,
        // even though the two stretches do not overlap.
        QTest::newRow("two taskbars at the bottom: the taller counts")
            << whole << one << QList<Strut>{bottomBand(30, 0, 500), bottomBand(48, 600, 1023)}
            << QRect(0, 0, 1024, 720);

        // Two monitors side by side on a 1824 × 768 root window: the left one 1024 × 768 at
        // 0,0, the right one 800 × 600 at 1024,100.
        const QSize two(1824, 768);
        const QRect left(0, 0, 1024, 768), right(1024, 100, 800, 600);
        const Strut onLeft = bottomBand(30, 0, 1023);
        // Struts count from the root window's edges: a 30 px taskbar on the bottom of the
        // right monitor, whose bottom lies 68 rows above the root's, reserves 98 rows.
        const Strut onRight = bottomBand(98, 1024, 1823);
        QTest::newRow("a taskbar on the left monitor: the left one")
            << left << two << QList<Strut>{onLeft} << QRect(0, 0, 1024, 738);
        // The stretch ends at column 1023 and this monitor begins at 1024, so they share no
        // column.
        QTest::newRow("a taskbar on the left monitor: the right one keeps all")
            << right << two << QList<Strut>{onLeft} << right;
        // 98 rows up from the root's bottom is row 768 - 98 = 670; the monitor starts at row 100,
        // which leaves 570 rows, 30 fewer than its 600.
        QTest::newRow("a taskbar on the right monitor's bottom")
            << right << two << QList<Strut>{onRight} << QRect(1024, 100, 800, 570);
        // Rows 670 to 767 do lie on the left monitor; it is the stretch, starting at column 1024,
        // that keeps the strut off it.
        QTest::newRow("a taskbar on the right monitor's bottom: the left one keeps all")
            << left << two << QList<Strut>{onRight} << left;
        // With no partial list the stretch is the whole width, 0 to 1823, so the columns do match.
        // The depth does not: 30 px reach up to row 738, and this monitor's last row is 699.
        QTest::newRow("an old whole-edge strut misses a monitor above the root's bottom")
            << right << two << QList<Strut>{*strutOf({}, {0, 0, 0, 30}, two)} << right;
        // Of the 132 rows counted from the root's top, the first 100 lie above this monitor, so it
        // loses 32: 600 - 32 = 568.
        QTest::newRow("a top bar across both")
            << right << two << QList<Strut>{topBand(132, 0, 1823)} << QRect(1024, 132, 800, 568);
        // EWMH's own example: 1280 × 1024 left, 1024 × 768
        // right, tops aligned; a 50 px panel along the right one's bottom.
        QTest::newRow("EWMH's example: a panel on two monitors")
            << QRect(1280, 0, 1024, 768) << QSize(2304, 1024)
            << QList<Strut>{bottomBand(306, 1280, 2303)} << QRect(1280, 0, 1024, 718);
        // The 306 rows are the 256 by which the right monitor ends above the root's bottom, plus
        // the panel's 50. They would reach into the left monitor's rows, but the stretch starts at
        // 1280, one past its last column.
        QTest::newRow("EWMH's example: the panel leaves the left monitor whole")
            << QRect(0, 0, 1280, 1024) << QSize(2304, 1024)
            << QList<Strut>{bottomBand(306, 1280, 2303)} << QRect(0, 0, 1280, 1024);

        // The bottom strut alone would take all 768 rows, so it is dropped, while the one after it
        // in the list still counts: 768 - 20 = 748.
        QTest::newRow("a strut that would leave nothing is left out")
            << whole << one << QList<Strut>{bottomBand(768, 0, 1023), topBand(20, 0, 1023)}
            << QRect(0, 20, 1024, 748);
        QTest::newRow("a stretch that ends before it starts reserves nothing")
            << whole << one << QList<Strut>{bottomBand(30, 500, 100)} << whole;
    }
    void takesTheStrutsThatReachIntoTheMonitor() {
        QFETCH(QRect, monitor);
        QFETCH(QSize, root);
        QFETCH(QList<Strut>, struts);
        QFETCH(QRect, expected);
        QCOMPARE(workArea(monitor, root, struts), expected);
    }

    // An edge of the window manager's area moves the monitor's own area only where it differs from
    // the same edge of "explained", the area the struts account for. Without that test, a panel on
    // one monitor would shrink the other as well.
    void boundsByWhatTheStrutsDoNotExplain_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("managers");
        QTest::addColumn<QRect>("explained");
        QTest::addColumn<QRect>("expected");
        // Two monitors side by side on a 2304 x 800 root: the primary 1280 x 800 on the left.
        const QRect root(0, 0, 2304, 800);
        const QRect primary(0, 0, 1280, 800);
        QTest::newRow("a taskbar that is no window, at the bottom (IceWM's)")
            << primary << QRect(0, 0, 2304, 774) << root << QRect(0, 0, 1280, 774);
        QTest::newRow("one at the top")
            << primary << QRect(0, 26, 2304, 774) << root << QRect(0, 26, 1280, 774);
        QTest::newRow("one at the left")
            << primary << QRect(48, 0, 2256, 800) << root << QRect(48, 0, 1232, 800);
        // The 48 columns missing from the manager's area start at 2256, well past this monitor's
        // last column, 1279.
        QTest::newRow("one at the right edge of the root, off this monitor")
            << primary << QRect(0, 0, 2256, 800) << root << primary;
        // The manager's area ends at row 570, but so does the explained one, so no edge is left to
        // apply and the area keeps its 768 rows.
        QTest::newRow("all of it explained by struts (a panel on the other monitor)")
            << QRect(0, 0, 1024, 768) << QRect(0, 0, 1824, 570) << QRect(0, 0, 1824, 570)
            << QRect(0, 0, 1024, 768);
        // Both areas end at row 770 (32 + 738), so the bottom counts as explained. The top
        // differs, 32 against 0, and is applied: 770 - 32 = 738 rows.
        QTest::newRow("a strut explains the bottom, something else the top")
            << QRect(0, 0, 1280, 770) << QRect(0, 32, 2304, 738) << QRect(0, 0, 2304, 770)
            << QRect(0, 32, 1280, 738);
        QTest::newRow("no work area from the window manager")
            << primary << QRect() << root << primary;
        // The manager's left edge, 1400, lies beyond the monitor's 1280 columns; applying it would
        // empty the area, so the area is returned unchanged.
        QTest::newRow("one that would leave nothing of the monitor")
            << primary << QRect(1400, 0, 904, 800) << root << primary;
    }
    void boundsByWhatTheStrutsDoNotExplain() {
        QFETCH(QRect, area);
        QFETCH(QRect, managers);
        QFETCH(QRect, explained);
        QFETCH(QRect, expected);
        QCOMPARE(boundedByUnexplained(area, managers, explained), expected);
    }

    void takesTheWindowManagersWordNoFurtherThanTheStruts_data() {
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<int>("monitors");
        QTest::addColumn<bool>("primary");
        QTest::addColumn<Reservations>("reserved");
        QTest::addColumn<QRect>("expected");
        const QSize one(1280, 800);
        const QRect screen(0, 0, 1280, 800);
        // Leaving out the last arguments gives a null rectangle for the manager's area and an
        // empty list, which stand for a window manager that reports neither.
        const auto reserved = [](QSize root, QList<Strut> struts, QRect managers = {},
                                 QList<uint32_t> listed = {}) {
            return Reservations{root, struts, managers, listed};
        };
        // A 29 px panel along the bottom (xfce4-panel's), as a strut.
        const Strut panel = bottomBand(29, 0, 1279);
        QTest::newRow("the window manager's work area, as the panel's strut has it")
            << screen << 1 << true << reserved(one, {panel}, QRect(0, 0, 1280, 771))
            << QRect(0, 0, 1280, 771);
        QTest::newRow("left at the whole screen after the screen turned: the strut holds")
            << screen << 1 << true << reserved(one, {panel}, screen) << QRect(0, 0, 1280, 771);
        // 800 × 1251 cut to the 1280 × 800 screen is 800 × 800, and the strut then takes 29 rows:
        // 771. The width stays at 800, since the struts can narrow the manager's area but not
        // widen it.
        QTest::newRow("left at the turned screen's: what of it lies on the monitor, then the strut")
            << screen << 1 << true << reserved(one, {panel}, QRect(0, 0, 800, 1251))
            << QRect(0, 0, 800, 771);
        QTest::newRow("a taskbar that is no window (IceWM's): the window manager's word")
            << screen << 1 << true << reserved(one, {}, QRect(0, 0, 1280, 774))
            << QRect(0, 0, 1280, 774);
        // The two come off opposite edges: the manager's area ends at row 774 and the strut starts
        // it at row 24, so 750 rows remain.
        QTest::newRow("a panel's strut and a taskbar that is none: both")
            << screen << 1 << true << reserved(one, {topBand(24, 0, 1279)}, QRect(0, 0, 1280, 774))
            << QRect(0, 24, 1280, 750);
        QTest::newRow("no work area from the window manager (i3): the bar's strut")
            << screen << 1 << true << reserved(one, {bottomBand(23, 0, 1279)})
            << QRect(0, 0, 1280, 777);
        QTest::newRow("no window manager and no strut: the whole monitor")
            << screen << 1 << true << reserved(one, {}) << screen;
        QTest::newRow("a work area and struts that leave nothing between them: the work area")
            << screen << 1 << true
            << reserved(one, {topBand(400, 0, 1279)}, QRect(0, 500, 1280, 300))
            << QRect(0, 500, 1280, 300);

        // Two monitors side by side on a 2304 x 800 root: the primary 1280 x 800 on the left.
        const QSize two(2304, 800);
        const QRect other(1280, 0, 1024, 768);
        // Rectangles laid end to end, four values each: x, y, width, height.
        const QList<uint32_t> gnome = {0, 32, 1280, 768, 1280, 0, 1024, 768};
        QTest::newRow("two monitors: the area listed for each (GNOME's)")
            << screen << 2 << true << reserved(two, {}, QRect(0, 0, 2304, 800), gnome)
            << QRect(0, 32, 1280, 768);
        // This monitor ends 32 rows above the root's bottom, so of the strut's 62 px just 30 fall
        // on it: 768 - 30 = 738. The listed area alone would have kept all 768.
        QTest::newRow("two monitors: a listed area, and a dock's strut it leaves out")
            << other << 2 << false
            << reserved(two, {bottomBand(62, 1280, 2303)}, QRect(0, 0, 2304, 800), gnome)
            << QRect(1280, 0, 1024, 738);
        QTest::newRow("two monitors: the primary bounded by what the struts do not explain")
            << screen << 2 << true << reserved(two, {}, QRect(0, 0, 2304, 774))
            << QRect(0, 0, 1280, 774);
        QTest::newRow("two monitors: another monitor takes the struts alone")
            << other << 2 << false << reserved(two, {}, QRect(0, 0, 2304, 774)) << other;
        // The manager's area covers the full root and so takes nothing away, but it does not undo
        // the strut either: 800 - 30 = 770.
        QTest::newRow("two monitors: a strut on the primary")
            << screen << 2 << true
            << reserved(two, {bottomBand(30, 0, 1279)}, QRect(0, 0, 2304, 800))
            << QRect(0, 0, 1280, 770);
    }
    void takesTheWindowManagersWordNoFurtherThanTheStruts() {
        QFETCH(QRect, monitor);
        QFETCH(int, monitors);
        QFETCH(bool, primary);
        QFETCH(Reservations, reserved);
        QFETCH(QRect, expected);
        QCOMPARE(monitorWorkArea(monitor, monitors, primary, reserved), expected);
    }

    // A listed area belongs to a monitor when it lies wholly within it; areas are matched by
    // place, not by their position in the list.
    void findsTheMonitorsOwnAmongListedWorkAreas_data() {
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<QList<uint32_t>>("listed");
        QTest::addColumn<QRect>("expected"); // a null rectangle: none listed for it
        // Two monitors side by side, a 32 px top bar on the left one only.
        const QList<uint32_t> two = {0, 32, 1280, 768, 1280, 0, 1024, 768};
        QTest::newRow("the left monitor's")
            << QRect(0, 0, 1280, 800) << two << QRect(0, 32, 1280, 768);
        QTest::newRow("the right monitor's")
            << QRect(1280, 0, 1024, 768) << two << QRect(1280, 0, 1024, 768);
        QTest::newRow("a monitor that none lies within")
            << QRect(0, 800, 1280, 800) << two << QRect();
        // The area is not cut down to the monitor: 2304 columns do not fit within 1280, so there
        // is no match.
        QTest::newRow("one spanning two monitors is none of theirs")
            << QRect(0, 0, 1280, 800) << QList<uint32_t>{0, 0, 2304, 800} << QRect();
        // The four zeros form an empty rectangle at the monitor's own corner; it is skipped and
        // the search goes on to the next four values.
        QTest::newRow("an empty one is left out")
            << QRect(0, 0, 1280, 800) << QList<uint32_t>{0, 0, 0, 0, 0, 32, 1280, 768}
            << QRect(0, 32, 1280, 768);
        // Three values do not make a rectangle, so the incomplete group is not read.
        QTest::newRow("a cut-off list")
            << QRect(0, 0, 1280, 800) << QList<uint32_t>{0, 32, 1280} << QRect();
        QTest::newRow("nothing listed") << QRect(0, 0, 1280, 800) << QList<uint32_t>{} << QRect();
    }
    void findsTheMonitorsOwnAmongListedWorkAreas() {
        QFETCH(QRect, monitor);
        QFETCH(QList<uint32_t>, listed);
        QFETCH(QRect, expected);
        const auto area = listedWorkArea(monitor, listed);
        // No match becomes a null rectangle here, which is how the rows write "none".
        QCOMPARE(area.value_or(QRect()), expected);
    }
};

QUARVEL_TEST_MAIN(TestWorkArea)
#include "tst_work_area.moc"
