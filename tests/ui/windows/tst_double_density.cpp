// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The strip on a screen of device pixel ratio 2: the pictures come from the set drawn with
// twice the pixels, and the scrolling line is drawn at the screen's own density.
#include <QAccessible>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "StraightLine.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "access/BridgeBoxes.h"
#include "controls/assets.h"
#include "windows/TickerUnit.h"

namespace {

// Has to agree with the scale passed to the test's main macro at the end; initTestCase stops the
// run if the form reports another ratio.
constexpr qreal kRatio = 2;
using testing::grab;
using testing::kScrollArea;

// Brightness from 0 to 255. x and y count device pixels of the grabbed image, so they are twice
// the window's coordinates.
int grey(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y));
}

} // namespace

class TestDoubleDensity : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Qt's offscreen platform scales by QT_SCALE_FACTOR, as the desktop does.
        TTickerForm form(testing::kQuietTicker);
        QCOMPARE(form.devicePixelRatio(), kRatio);
        // 432 by 80 device pixels stand for 216 by 40 in window units.
        QCOMPARE(grab(form, form.rect()).size(), QSize(432, 80));
    }

    void picturesShowTheDoubleSetPixelForPixel_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("area"); // of the window, where no label lies over the picture
        QTest::newRow("title strip, right of the headline") << "Image1" << QRect(160, 0, 56, 21);
        QTest::newRow("body, the logo") << "Image2" << QRect(0, 41, 216, 45);
        QTest::newRow("first flag") << "Image3" << QRect(8, 424, 22, 16);
        QTest::newRow("second flag") << "Image4" << QRect(8, 448, 22, 16);
        QTest::newRow("menu button") << "Image5" << QRect(2, 1, 19, 18);
    }
    void picturesShowTheDoubleSetPixelForPixel() {
        QFETCH(QString, name);
        QFETCH(QRect, area);
        TTickerForm form(testing::kQuietTicker);
        // The flags lie at rows 424 and 448, far below the 40 rows of the small strip, so they
        // can't be grabbed without this.
        form.ToggleView(); // the full view shows the body
        const TImage* image = nullptr;
        for (quarvel::GraphicControl* control : form.controls())
            if (control->name() == name)
                image = dynamic_cast<TImage*>(control);
        QVERIFY(image);
        const QImage shown = grab(form, area);
        // Window coordinates become picture coordinates by subtracting the picture's corner;
        // doubling then gives the place in the dense set. For a picture at (8, 424), the area at
        // (8, 424) of 22 by 16 becomes (0, 0) of 44 by 32.
        const QRect inPicture = area.translated(-image->bounds().topLeft());
        const QImage dense = quarvel::assets::picture(name, 2).copy(
            QRect(inPicture.topLeft() * 2, inPicture.size() * 2));
        QCOMPARE(shown, dense);
        // Not the laid-out picture enlarged, which doubles every pixel.
        const QImage enlarged = quarvel::assets::picture(name).copy(inPicture).scaled(
            inPicture.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // Guards the comparison above: if the dense set were just the plain one enlarged, a match
        // would prove nothing about which was drawn.
        QVERIFY(shown != enlarged);
    }

    void hardEdgesTakeOneDevicePixel() {
        TTickerForm form(testing::kQuietTicker);
        form.ToggleView();
        // The title strip's black frame: two device pixels, then the gradient at once.
        const QImage strip = grab(form, QRect(0, 0, 216, 21));
        // The grabbed strip is 42 device rows high, so these rows keep clear of the top and bottom
        // frame. Column 300 serves as the gradient's plain value, and column 2 may differ from it
        // by 6 at most; a smeared frame would darken it.
        for (const int y : {10, 20, 30}) {
            QVERIFY(grey(strip, 0, y) < 40 && grey(strip, 1, y) < 40);
            QVERIFY2(qAbs(grey(strip, 2, y) - grey(strip, 300, y)) <= 6,
                     qPrintable(QString("row %1: %2 beside the frame, %3 inside")
                                    .arg(y)
                                    .arg(grey(strip, 2, y))
                                    .arg(grey(strip, 300, y))));
        }
        // The same test for the upper edge: row 1 is still frame, row 2 already nearly white at
        // 248 or more.
        for (const int x : {100, 300})
            QVERIFY(grey(strip, x, 1) < 40 && grey(strip, x, 2) >= 0xF8);
        // The first flag's dark edge, then its red band at once.
        const QImage flag = grab(form, QRect(8, 424, 22, 16));
        // A pixel well inside the band gives the reference red, and its channels are checked first
        // so that a wrong spot can't pass as reference.
        const QRgb red = flag.pixel(6, 16);
        QVERIFY(qRed(red) > 180 && qGreen(red) < 80);
        // Column 1 must be within 12 of 64, so 52 to 76, and column 2 must already match the
        // reference; a blended edge would fail one of them.
        for (const int y : {8, 16, 24}) {
            QVERIFY(qAbs(grey(flag, 1, y) - 0x40) <= 12);
            QVERIFY2(
                qAbs(qRed(flag.pixel(2, y)) - qRed(red)) <= 12 &&
                    qAbs(qGreen(flag.pixel(2, y)) - qGreen(red)) <= 12,
                qPrintable(
                    QString("row %1: #%2 beside the edge").arg(y).arg(flag.pixel(2, y), 0, 16)));
        }
    }

    void aFullViewTallerThanTheScreenKeepsItsTitleInSight() {
        // The screen's 600 device rows are 300 here: the full view does not fit.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // A precondition: on a screen with room for all 586 rows the case would not arise.
        QVERIFY(area.height() < 586);
        // QRect::right is the last column inside, hence the + 1: with columns 0 to 399 the strip
        // starts at 400 - 216 = 184.
        const int right = area.right() + 1 - 216;
        TTickerForm form(testing::kQuietTicker);
        form.show();
        form.ToggleView();
        // The full view is aligned with the top of the screen and runs out below it, and still
        // counts as docked.
        QCOMPARE(form.geometry(), QRect(right, area.top(), 216, 586));
        QVERIFY(form.docked());
        form.ToggleView(); // back onto the dock line
        QCOMPARE(form.geometry(), QRect(right, area.bottom() + 1 - 41, 216, 41));
        QVERIFY(form.docked());
    }

    void assistiveTechnologyMeasuresInTheDisplaysPixels() {
        TTickerForm form(testing::kQuietTicker);
        form.show();
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(&form);
        QVERIFY(strip);
        // Position and size are both doubled, as the accessible rectangles are in device pixels
        // and the form's own position is not.
        const QRect onScreen(form.pos() * 2, QSize(432, 80));
        QCOMPARE(strip->rect(), onScreen);
        QAccessibleInterface* button = strip->child(0);
        QCOMPARE(button->text(QAccessible::Name), QString("Menu"));
        // The button lies at (2, 1) with 19 by 18 in window units, which doubles to (4, 2) and 38
        // by 36.
        QCOMPARE(button->rect(), QRect(onScreen.topLeft() + QPoint(4, 2), QSize(38, 36)));
        // This point is near the button's lower right corner, inside columns 4 to 41 and rows 2 to
        // 37. With undoubled bounds, ending at column 20 and row 18, it would miss.
        const QPoint inButton = onScreen.topLeft() + QPoint(40, 36);
        QCOMPARE(strip->childAt(inButton.x(), inButton.y()), button);
    }

    // Scaled once, whichever bridge runs: by the strip where the bridge hands its boxes on as
    // they are (Qt 6.4 and 6.8 do), by the bridge where it turns them into the display's.
    void aBridgeGetsTheBoxesItNeeds_data() {
        QTest::addColumn<QString>("bridge");
        QTest::addColumn<int>("scale"); // by which the strip scales its boxes
        QTest::newRow("as they are") << "as they are" << 2;
        QTest::newRow("into the display's") << "scaling" << 1;
        QTest::newRow("none yet") << "none" << 2;
        QTest::newRow("one that gives no box") << "no box" << 2;
    }
    void aBridgeGetsTheBoxesItNeeds() {
        QFETCH(QString, bridge);
        QFETCH(int, scale);
        int asked = 0;
        quarvel::askBridgeWith([&](QAccessibleInterface* probe) -> std::optional<QRect> {
            ++asked;
            const QRect box = probe->rect();
            if (bridge == "none")
                return std::nullopt;
            if (bridge == "no box")
                return QRect();
            if (bridge == "scaling") // Qt's pixels into the display's, about the screen's corner
                return QRect(box.topLeft() * probe->window()->devicePixelRatio(),
                             box.size() * probe->window()->devicePixelRatio());
            return box;
        });
        TTickerForm form(testing::kQuietTicker);
        form.show();
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(&form);
        QVERIFY(strip);
        QCOMPARE(strip->rect(), QRect(form.pos() * scale, QSize(216, 40) * scale));
        QAccessibleInterface* button = strip->child(0);
        QCOMPARE(button->rect(),
                 QRect(form.pos() * scale + QPoint(2, 1) * scale, QSize(19, 18) * scale));
        const QPoint inButton = form.pos() * scale + QPoint(20, 18) * scale;
        QCOMPARE(strip->childAt(inButton.x(), inButton.y()), button);
        // A bridge that answered is asked no more; one not there yet is asked again.
        const int before = asked;
        strip->rect();
        QCOMPARE(asked, bridge == "none" ? before + 1 : before);
        quarvel::askBridgeWith({});
    }

    void theScrollingLineIsDrawnAtTheScreensDensity_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("step");
        QTest::newRow("entering") << "<b>News:</b> spruce studs down 4 %" << 12;
        QTest::newRow("middle") << "<b>News:</b> spruce studs down 4 %" << 100;
        QTest::newRow("ink above and below the cell")
            << QString::fromUtf8("<b>\u1ED6\u00C9\u00C2\u00CA</b> gjpq g\u0316\u0317\u0318") << 100;
        QTest::newRow("leaving") << "<b>News:</b> spruce studs down 4 %" << 190;
    }
    void theScrollingLineIsDrawnAtTheScreensDensity() {
        QFETCH(QString, text);
        QFETCH(int, step);
        TTickerForm form(testing::kQuietTicker);
        quarvel::ScrollText& scroll = *form.LMDScrollText1;
        // Grabbed before any text is set, so the expected picture can be built as this background
        // with the text drawn over it.
        const QImage background = grab(form, kScrollArea);
        QCOMPARE(background.size(), QSize(400, 40));
        scroll.replaceLines(text);
        scroll.setScroll(true);
        // Moving by hand makes the position exact, so the expected line can be drawn for the same
        // step.
        for (int i = 0; i < step; ++i)
            scroll.advance();
        const QImage shown = grab(form, kScrollArea);
        QCOMPARE(shown, testing::straightLine(background, text, step));
        // QImage comparison takes the format into account, so the frame is converted to that of
        // the grabbed picture first.
        QCOMPARE(scroll.frame(kRatio).toImage().convertToFormat(QImage::Format_RGB32), shown);
    }
};

QUARVEL_TEST_MAIN_AT_SCALE(TestDoubleDensity, "2")
#include "tst_double_density.moc"
