// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The scrolling line of the title strip: what it draws at each step, where it repaints,
// and how its steps and its text go on.
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include "StraightLine.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "controls/ControlSurface.h"
#include "controls/Image.h"
#include "controls/ScrollText.h"
#include "controls/assets.h"
#include "geometry/ScrollLayout.h"
#include "windows/TickerUnit.h"

namespace {

using testing::grab;
using testing::kScrollArea;

// Leftmost and rightmost columns of `frame` that differ from `background`, or (-1, -1).
QPair<int, int> inkColumns(const QImage& frame, const QImage& background) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < frame.width(); ++x)
        for (int y = 0; y < frame.height(); ++y)
            if (frame.pixel(x, y) != background.pixel(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

class TestScrollText : public QObject {
    Q_OBJECT
private slots:
    void titleStripAtRestShowsOnlyThePicture() {
        TTickerForm form(testing::kQuietTicker);
        QVERIFY(!form.LMDScrollText1->isScrolling());
        QCOMPARE(form.LMDScrollText1->lines(), QStringList{"Tralala"});
        const QImage shown = grab(form, QRect(8, 21, 200, 19));
        const QImage picture = quarvel::assets::picture("Image1").copy(QRect(8, 21, 200, 19));
        QCOMPARE(shown, picture);
    }

    void scrollingTextMovesAcrossTheStrip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("inkInsideTheBox");
        // Full blocks have no side bearings: their ink starts where the run starts.
        const QString blocks = QString(6, QChar(0x2588));
        QTest::newRow("step 0: beyond the right edge") << blocks << 0 << true;
        QTest::newRow("entering") << blocks << 3 << true;
        QTest::newRow("middle") << blocks << 100 << true;
        QTest::newRow("leaving") << blocks << 190 << true;
        QTest::newRow("step 200: beyond the left edge") << blocks << 200 << true;
        QTest::newRow("step 201") << blocks << 201 << true;
        QTest::newRow("bold run centred in the line's box")
            << "ab<b>" + blocks + "</b>cd" << 90 << true;
        QTest::newRow("upper-case marker drawn as text") << "<B>" + blocks << 90 << true;
        QTest::newRow("long text") << QString(40, QChar(0x2588)) << 60 << true;
        // Too wide to be drawn once into a picture: drawn at every step, cut at the area.
        QTest::newRow("line wider than a picture") << QString(4000, QChar(0x2588)) << 100 << true;
        QTest::newRow("line wider than a picture, entering")
            << QString(4000, QChar(0x2588)) << 1 << true;
        // Accented bold capitals, stacked marks above and below, descenders: ink above and
        // below the text cell, which only the area's edges may cut.
        const QString tall = QString::fromUtf8("<b>\u1ED6\u00C9\u00C2\u00CA "
                                               "e\u0300\u0301\u0302\u0303\u0304</b> "
                                               "gjpq g\u0316\u0317\u0318\u0319 "
                                               "\u1ED6\u01D7");
        QTest::newRow("ink above and below the cell") << tall << 100 << false;
        QTest::newRow("ink above and below the cell, entering") << tall << 16 << false;
        QTest::newRow("ink above and below the cell, leaving") << tall << 182 << false;
    }
    void scrollingTextMovesAcrossTheStrip() {
        QFETCH(QString, text);
        QFETCH(int, step);
        QFETCH(bool, inkInsideTheBox);
        TTickerForm form(testing::kQuietTicker);
        quarvel::ScrollText& scroll = *form.LMDScrollText1;
        const QImage background = grab(form, kScrollArea);
        const QRect besideLeft(0, kScrollArea.top(), kScrollArea.left(), kScrollArea.height());
        const QRect besideRight(kScrollArea.right() + 1, kScrollArea.top(),
                                form.width() - kScrollArea.right() - 1, kScrollArea.height());
        const QImage leftBefore = grab(form, besideLeft);
        const QImage rightBefore = grab(form, besideRight);
        scroll.replaceLines(text);
        scroll.setScroll(true);
        QCOMPARE(scroll.step(), 0);
        for (int i = 0; i < step; ++i)
            scroll.advance();
        QCOMPARE(scroll.step(), step > 200 ? 0 : step);
        const QImage frame = scroll.frame().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(grab(form, kScrollArea), frame);     // what the window shows is the frame
        QCOMPARE(grab(form, besideLeft), leftBefore); // and nothing of the line beside it
        QCOMPARE(grab(form, besideRight), rightBefore);
        // The frame is the line drawn straight into the area, cut by its edges alone.
        QCOMPARE(frame, testing::straightLine(background, text, step));

        const QFont regular = form.font();
        QFont bold = regular;
        bold.setBold(true);
        const int wt = QFontMetrics(regular).horizontalAdvance(text);
        QCOMPARE(scroll.textWidth(), wt);
        bool isBold = false;
        int wd = 0;
        for (const auto& run : quarvel::scroll::splitBoldRuns(text, isBold))
            wd += QFontMetrics(run.bold ? bold : regular).horizontalAdvance(run.text);
        const int left = quarvel::scroll::runLeft(quarvel::scroll::lineLeft(wt, step), wt, wd);
        const auto [first, last] = inkColumns(frame, background);
        if (left >= 200 || left + wd <= 0) {
            QCOMPARE(first, -1); // nothing shows
            return;
        }
        QVERIFY2(first >= 0, "the text shows");
        if (left > 0 && text.startsWith(QChar(0x2588)))
            QVERIFY2(qAbs(first - left) <= 1,
                     qPrintable(QString("ink at %1, run at %2").arg(first).arg(left)));
        QVERIFY(last < 200);
        // Rows well outside the line's box (3 to 15): the background, unless the glyphs reach
        // there.
        bool inkOutside = false;
        for (int y : {0, 1, 17, 18, 19})
            for (int x = 0; x < 200; ++x)
                inkOutside = inkOutside || frame.pixel(x, y) != background.pixel(x, y);
        QCOMPARE(inkOutside, !inkInsideTheBox);
    }

    void overAPatternBeneathTheLineIsStillAsIfDrawnStraightIn() {
        // Rows beneath the area that change colour along their length: text is blended with
        // what lies beneath, so no one picture of the line suits every place.
        quarvel::ControlSurface surface;
        surface.resize(216, 41);
        QPixmap pattern(216, 41);
        {
            QPainter painter(&pattern);
            for (int x = 0; x < 216; ++x)
                painter.fillRect(x, 0, 1, 41, QColor::fromHsv(x * 5 % 360, 60, 250 - x % 9 * 10));
        }
        surface.addControl<TImage>("Image1", QRect(0, 0, 216, 41), pattern);
        auto& scroll = *surface.addControl<quarvel::ScrollText>(
            "LMDScrollText1", kScrollArea, quarvel::fontFor(quarvel::FontRole::Window),
            QStringList{"Tralala"});
        const QImage background = grab(surface, kScrollArea);
        const QString text = "<b>News:</b> spruce studs down 4 % -- plywood steady";
        scroll.replaceLines(text);
        scroll.setScroll(true);
        for (int step = 1; step <= 120; ++step) {
            scroll.advance();
            if (step % 30 == 0)
                QCOMPARE(grab(surface, kScrollArea), testing::straightLine(background, text, step));
        }
    }

    void boldMarkersAreNotDrawnAndBoldIsWider() {
        TTickerForm form(testing::kQuietTicker);
        quarvel::ScrollText& scroll = *form.LMDScrollText1;
        const QImage background = grab(form, kScrollArea);
        auto inkWidth = [&](const QString& text) {
            scroll.replaceLines(text);
            scroll.setScroll(true);
            while (scroll.step() != 100)
                scroll.advance();
            const auto [first, last] = inkColumns(
                scroll.frame().toImage().convertToFormat(QImage::Format_RGB32), background);
            return last - first + 1;
        };
        const int plain = inkWidth("news of the week");
        const int marked = inkWidth("news <b>of the</b> week");
        QVERIFY2(marked > plain, "the middle words are bold, the markers not drawn");
        QVERIFY(marked < plain + QFontMetrics(form.font()).horizontalAdvance("<b></b>"));
    }

    void replacingTheTextKeepsTheStep() {
        TTickerForm form(testing::kQuietTicker);
        quarvel::ScrollText& scroll = *form.LMDScrollText1;
        scroll.replaceLines("first text");
        scroll.setScroll(true);
        for (int i = 0; i < 57; ++i)
            scroll.advance();
        scroll.replaceLines("a rather longer second text");
        QCOMPARE(scroll.step(), 57);
        QVERIFY(scroll.isScrolling());
        scroll.setScroll(true); // already scrolling: no restart
        QCOMPARE(scroll.step(), 57);
    }

    void emptyTextStillScrolls() {
        TTickerForm form(testing::kQuietTicker);
        quarvel::ScrollText& scroll = *form.LMDScrollText1;
        const QImage background = grab(form, kScrollArea);
        scroll.replaceLines("");
        scroll.setScroll(true);
        QVERIFY(scroll.isScrolling());
        for (int i = 0; i < 201; ++i) {
            scroll.advance();
            QCOMPARE(scroll.frame().toImage().convertToFormat(QImage::Format_RGB32), background);
        }
        QCOMPARE(scroll.step(), 0);
    }

    void aStepRepaintsOnlyTheScrollingArea() {
        TTickerForm form(testing::kQuietTicker);
        struct PaintRecorder : QObject {
            QList<QRect> rects;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint)
                    rects.append(static_cast<QPaintEvent*>(event)->rect());
                return false;
            }
        } recorder;
        form.installEventFilter(&recorder);
        form.show();
        form.LMDScrollText1->replaceLines("<b>News:</b> a line that moves");
        form.LMDScrollText1->setScroll(true);
        // The first paint is the whole window; the steps' own come after it.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.rects.contains(form.rect()), 10000);
        recorder.rects.clear();
        for (int i = 0; i < 5; ++i) {
            const qsizetype before = recorder.rects.size();
            form.LMDScrollText1->advance();
            QTRY_VERIFY_WITH_TIMEOUT(recorder.rects.size() > before, 10000); // the step's paint
        }
        form.removeEventFilter(&recorder);
        QVERIFY(!recorder.rects.isEmpty());
        for (const QRect& rect : std::as_const(recorder.rects))
            QCOMPARE(rect,
                     kScrollArea.intersected(form.rect())); // its last row lies below a 40 px strip
    }

    void stepsComeFromATimerEveryHundredMilliseconds() {
        TTickerForm form(testing::kQuietTicker);
        form.LMDScrollText1->replaceLines("tick");
        form.LMDScrollText1->setScroll(true);
        QTRY_VERIFY_WITH_TIMEOUT(form.LMDScrollText1->step() >= 2, 2000);
    }
};

QUARVEL_TEST_MAIN(TestScrollText)
#include "tst_scroll_text.moc"
