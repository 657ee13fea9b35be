#include <QTest>

#include "TestMain.h"
#include "ViewGeometry.h"

using namespace quarvel::view;

namespace {
constexpr int kTitle = 41;
constexpr int kBody = 546;
} // namespace

class TestViewGeometry : public QObject {
    Q_OBJECT
private slots:
    void docksInTheCornerOfTheWorkArea() {
        QCOMPARE(docked(216, 40, 738, 1024), (Position{808, 698}));
        QCOMPARE(docked(216, 586, 738, 1024), (Position{808, 152}));
    }

    void switchesViews_data() {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("workArea");
        QTest::addColumn<int>("newHeight");
        QTest::addColumn<int>("newTop");
        QTest::addColumn<bool>("fullView");
        const int d = 738;
        // The first switches after start, as docked.
        QTest::newRow("as created: opens the full view on the dock line")
            << d - 40 << 40 << d << 586 << d - 586 << true;
        QTest::newRow("back: the minimum view, 41 tall, docks")
            << d - 586 << 586 << d << 41 << d - 41 << false;
        QTest::newRow("again: full view on the dock line")
            << d - 41 << 41 << d << 586 << d - 586 << true;
        // Moved strips.
        QTest::newRow("moved up: the full view grows down from its top")
            << 10 << 41 << d << 586 << 10 << true;
        QTest::newRow("moved up: back to the minimum view at the same top")
            << 10 << 586 << d << 41 << 10 << false;
        QTest::newRow("full view's bottom on the dock line by hand: docks")
            << d - 586 << 586 << d << 41 << d - 41 << false;
        QTest::newRow("moved below the dock line: full view moves up onto it")
            << d + 20 << 41 << d << 586 << d - 586 << true;
        QTest::newRow("exactly fitting above the dock line: stays")
            << d - 586 << 41 << d << 586 << d - 586 << true;
        QTest::newRow("one pixel too low: moves up")
            << d - 585 << 41 << d << 586 << d - 586 << true;
        QTest::newRow("work area changed: the minimum view stays at the top")
            << d - 586 << 586 << d - 30 << 41 << d - 586 << false;
        QTest::newRow("work area under 586: top above the screen")
            << 460 << 40 << 500 << 586 << -86 << true;
    }
    void switchesViews() {
        QFETCH(int, top);
        QFETCH(int, height);
        QFETCH(int, workArea);
        QFETCH(int, newHeight);
        QFETCH(int, newTop);
        QFETCH(bool, fullView);
        QCOMPARE(toggled(top, height, workArea, kTitle, kBody),
                 (Switch{newHeight, newTop, fullView}));
    }
};

QUARVEL_TEST_MAIN(TestViewGeometry)
#include "tst_view_geometry.moc"
