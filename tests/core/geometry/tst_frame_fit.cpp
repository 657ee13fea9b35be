// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>

#include <climits>
#include <optional>

#include "TestMain.h"
#include "geometry/FrameFit.h"

using quarvel::frame::insideOf;

// Feeds fixed rectangles to the window-fitting calculations and compares each result exactly with
// one worked out by hand: the inside of a framed window, the place of a window whose frame must be
// on the screen, and a box fitted beside something that stays visible. Each pair of slots works as
// one table: the _data slot declares typed columns and fills the rows, then Qt Test runs the
// checking slot once per row. The metatype declaration lets an optional rectangle travel in such a
// column, so that a refused frame can be expected as an empty optional.
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {
// A 504 × 423 window centred on a 1024 × 768 screen.
const QRect kOuter(260, 172, 504, 423);
} // namespace

// Qt Test matches a slot with its _data twin by name alone, so both must be renamed together.
class TestFrameFit : public QObject {
    Q_OBJECT
private slots:
    void fitsTheInsideToAFinishedFrameOnly_data() {
        // Row values are streamed in the order of these calls and with exactly these types, which
        // is why the rows spell out std::optional instead of a bare QRect.
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<std::optional<QRect>>("inside");
        QTest::newRow("no frame: the inside is the whole box")
            << QMargins() << std::optional(kOuter);
        // Margins are left, top, right, bottom: the corner moves to 260 + 4 and 172 + 29, the size
        // shrinks to 504 - 8 by 423 - 33.
        QTest::newRow("borders and a title bar")
            << QMargins(4, 29, 4, 4) << std::optional(QRect(264, 201, 496, 390));
        QTest::newRow("a title bar only")
            << QMargins(0, 30, 0, 0) << std::optional(QRect(260, 202, 504, 393));
        // The limit itself is accepted: 126 + 126 is exactly half of 504, and 100 + 111 = 211 is
        // just under half of 423.
        QTest::newRow("a frame that takes half the box each way")
            << QMargins(126, 100, 126, 111) << std::optional(QRect(386, 272, 252, 212));
        // A frame still 1 × 1 around the 504 × 423 window, measured from the window tree:
        // fitted to it, the window would ask for 1007 × 845.
        QTest::newRow("measured against a 1 x 1 frame")
            << QMargins(0, 0, -503, -422) << std::optional<QRect>();
        QTest::newRow("one side below zero") << QMargins(-1, 20, 1, 1) << std::optional<QRect>();
        // 127 + 126 = 253 is one over half of 504. The height would pass, so one direction is
        // enough to refuse the frame.
        QTest::newRow("more than half the width")
            << QMargins(127, 20, 126, 1) << std::optional<QRect>();
        QTest::newRow("more than half the height")
            << QMargins(1, 200, 1, 12) << std::optional<QRect>();
        // The two sides do not add up within an int; wrapped to 32 bits the sum would be -2 and
        // slip under the upper limit.
        QTest::newRow("sides near the largest int")
            << QMargins(INT_MAX, 0, INT_MAX, 0) << std::optional<QRect>();
        // A 32-bit property value of 0xFFFFFFFF read as a signed side.
        QTest::newRow("a wrapped-around side") << QMargins(0, -1, 0, 0) << std::optional<QRect>();
    }
    void fitsTheInsideToAFinishedFrameOnly() {
        QFETCH(QMargins, frame);
        QFETCH(std::optional<QRect>, inside);
        QCOMPARE(insideOf(kOuter, frame), inside);
    }

    // The Settings window, 218 x 46 inside, wanted at 589, 315, with room for a frame of
    // 8, 40, 8, 8 (234 x 94 in all).
    void placesAWindowWhereItsFrameIsOnTheScreen_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("a 1024 x 768 screen: where it is wanted")
            << QRect(0, 0, 1024, 768) << QPoint(589, 315);
        // The frame starts at 581, 275 and is 234 x 94, so it ends exactly on 815 and 369:
        // touching the edges still counts as on the screen.
        QTest::newRow("frame just inside the right and bottom edges")
            << QRect(0, 0, 589 + 218 + 8, 315 + 46 + 8) << QPoint(589, 315);
        // The frame needs 815 columns and has 814. Both axes are then centred, though the height
        // still fits, which gives 298, 377.
        QTest::newRow("one column short: centred")
            << QRect(0, 0, 589 + 218 + 7, 768) << QPoint((814 - 234) / 2 + 8, (768 - 94) / 2 + 40);
        QTest::newRow("1024 x 768 at twice the scale: centred")
            << QRect(0, 0, 512, 384) << QPoint(139 + 8, 145 + 40);
        QTest::newRow("a work area below a top bar, beside a left panel")
            << QRect(48, 32, 464, 352) << QPoint(48 + 115 + 8, 32 + 129 + 40);
        // Plain centring would start the frame at a negative offset, (200 - 234) / 2 = -17, and
        // put its title bar above the area.
        QTest::newRow("a work area smaller than the frame: its corner at the area's")
            << QRect(10, 20, 200, 80) << QPoint(10 + 8, 20 + 40);
    }
    void placesAWindowWhereItsFrameIsOnTheScreen() {
        QFETCH(QRect, area);
        QFETCH(QPoint, place);
        QCOMPARE(quarvel::frame::placeWithin(QPoint(589, 315), QSize(218, 46),
                                             QMargins(8, 40, 8, 8), area),
                 place);
    }

    // The Log window's outer box, 504 x 423 centred on the screen, fitted into the work area
    // and beside the strip's title strip, which stays in sight.
    void keepsWithinTheAreaAndBesideWhatStaysInSight_data() {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("inSight");
        QTest::addColumn<QRect>("box");
        const QRect log1024(260, 172, 504, 423);
        QTest::newRow("1024 x 768, the strip docked: where it is wanted")
            << log1024 << QRect(0, 0, 1024, 768) << QRect(808, 728, 216, 40) << log1024;
        // The box covers columns 260 to 763, so a strip that starts at 764 touches it without
        // overlapping.
        QTest::newRow("the strip moved beside it: where it is wanted")
            << log1024 << QRect(0, 0, 1024, 768) << QRect(764, 300, 216, 41) << log1024;
        QTest::newRow("nothing to keep in sight")
            << log1024 << QRect(0, 0, 1024, 768) << QRect() << log1024;
        // 172 + 423 = 595 is past 568, so the top becomes 568 - 423 = 145 and the size is kept.
        QTest::newRow("a taskbar below: moved up into the work area")
            << QRect(260, 172, 504, 423) << QRect(0, 0, 1024, 568) << QRect()
            << QRect(260, 145, 504, 423);
        // 1280 x 800 at 200 %: 640 x 400, the window taller than the screen.
        QTest::newRow("200 %, no strip: as tall as the work area")
            << QRect(68, 0, 504, 423) << QRect(0, 0, 640, 400) << QRect() << QRect(68, 0, 504, 400);
        QTest::newRow("200 %, the strip docked: above its title strip")
            << QRect(68, 0, 504, 423) << QRect(0, 0, 640, 400) << QRect(424, 360, 216, 40)
            << QRect(68, 0, 504, 360);
        QTest::newRow("200 %, a taskbar: above the title strip, in the work area")
            << QRect(68, 0, 504, 423) << QRect(0, 0, 640, 385) << QRect(424, 345, 216, 40)
            << QRect(68, 0, 504, 345);
        QTest::newRow("200 %, the full view on the area's top: below its title strip")
            << QRect(68, 0, 504, 423) << QRect(0, 0, 640, 385) << QRect(424, 0, 216, 41)
            << QRect(68, 41, 504, 344);
        // There are 150 columns left of the strip and 610 right of it, so the box moves right just
        // far enough to start at 190.
        QTest::newRow("a narrow strip left of the middle: beside it, on the wider side")
            << QRect(100, 100, 300, 200) << QRect(0, 0, 800, 600) << QRect(150, 0, 40, 600)
            << QRect(190, 100, 300, 200);
        QTest::newRow("no room beside it: where it fits in the area")
            << QRect(0, 0, 300, 200) << QRect(0, 0, 300, 200) << QRect(0, 0, 300, 200)
            << QRect(0, 0, 300, 200);
        QTest::newRow("what stays in sight is off the area: asks nothing")
            << log1024 << QRect(0, 0, 1024, 768) << QRect(1100, 100, 216, 40) << log1024;
    }
    void keepsWithinTheAreaAndBesideWhatStaysInSight() {
        QFETCH(QRect, wanted);
        QFETCH(QRect, area);
        QFETCH(QRect, inSight);
        QFETCH(QRect, box);
        const QRect fitted = quarvel::frame::fitBeside(wanted, area, inSight);
        QCOMPARE(fitted, box);
        QVERIFY(area.contains(fitted));
        // An overlap is allowed in two cases only: the part to keep in sight lies off the area, or
        // the box had to take the whole area.
        QVERIFY(!fitted.intersects(inSight) || inSight.intersected(area).isEmpty() ||
                fitted == area);
    }
};

QUARVEL_TEST_MAIN(TestFrameFit)
#include "tst_frame_fit.moc"
