/*
 * Checks two calculations against worked numbers. insideOf takes a window's outer box and the
 * sides of its frame and gives the box within, or nothing when the sides cannot belong to a
 * finished frame. placeWithin gives a window's position in an area of the screen: the wanted one
 * if the frame fits there, else one that centres the frame. Positions refer to the inside of the
 * window, so the frame's left and top sides are part of each result.
 */
#include <QTest>

#include <climits>
#include <optional>

#include "TestMain.h"
#include "geometry/FrameFit.h"

using quarvel::frame::insideOf;

// Lets the type be a column of the data table. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {
// A 504 × 423 window centred on a 1024 × 768 screen.
const QRect kOuter(260, 172, 504, 423);
} // namespace

class TestFrameFit : public QObject {
    Q_OBJECT
private slots:
    void fitsTheInsideToAFinishedFrameOnly_data() {
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<std::optional<QRect>>("inside");
        QTest::newRow("no frame: the inside is the whole box")
            << QMargins() << std::optional(kOuter);
        // 260 + 4 and 172 + 29 give the corner; 504 - 8 and 423 - 33 give the size.
        QTest::newRow("borders and a title bar")
            << QMargins(4, 29, 4, 4) << std::optional(QRect(264, 201, 496, 390));
        QTest::newRow("a title bar only")
            << QMargins(0, 30, 0, 0) << std::optional(QRect(260, 202, 504, 393));
        // The widest frame still accepted: 126 + 126 is 252, exactly half of 504, and 100 + 111 is
        // 211, just under half of 423.
        QTest::newRow("a frame that takes half the box each way")
            << QMargins(126, 100, 126, 111) << std::optional(QRect(386, 272, 252, 212));
        // A frame still 1 × 1 around the 504 × 423 window, measured from the window tree:
        // fitted to it, the window would ask for 1007 × 845.
        QTest::newRow("measured against a 1 x 1 frame")
            << QMargins(0, 0, -503, -422) << std::optional<QRect>();
        QTest::newRow("one side below zero") << QMargins(-1, 20, 1, 1) << std::optional<QRect>();
        // 127 + 126 is 253, one more than half the width.
        QTest::newRow("more than half the width")
            << QMargins(127, 20, 126, 1) << std::optional<QRect>();
        // 200 + 12 is 212, just over half of 423.
        QTest::newRow("more than half the height")
            << QMargins(1, 200, 1, 12) << std::optional<QRect>();
        // The sum of the two sides does not fit an int. Wrapped around it would be -2 and could
        // pass as a small frame, so the sum must not be formed in that type.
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
        // The area is 815 x 369, and the frame ends exactly on both edges, which still counts as
        // inside.
        QTest::newRow("frame just inside the right and bottom edges")
            << QRect(0, 0, 589 + 218 + 8, 315 + 46 + 8) << QPoint(589, 315);
        // The height has room to spare, yet both directions are centred, giving 298, 377: one side
        // that does not fit gives up the wanted place altogether.
        QTest::newRow("one column short: centred")
            << QRect(0, 0, 589 + 218 + 7, 768) << QPoint((814 - 234) / 2 + 8, (768 - 94) / 2 + 40);
        QTest::newRow("1024 x 768 at twice the scale: centred")
            << QRect(0, 0, 512, 384) << QPoint(139 + 8, 145 + 40);
        // The spare room is 230 x 258, halved to 115 and 129, and counted from the area's corner,
        // not from the screen's.
        QTest::newRow("a work area below a top bar, beside a left panel")
            << QRect(48, 32, 464, 352) << QPoint(48 + 115 + 8, 32 + 129 + 40);
        // Centring would give a negative offset, 200 - 234, and push the title bar out of the
        // area, so the offset stops at zero.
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
};

QUARVEL_TEST_MAIN(TestFrameFit)
#include "tst_frame_fit.moc"
