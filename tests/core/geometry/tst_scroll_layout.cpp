// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>

#include "TestMain.h"
#include "geometry/ScrollLayout.h"

using namespace quarvel::scroll;

// Pins down the arithmetic of text that scrolls across an area 200 px wide: rounding, a line's
// left edge at each step, its mirror for right-to-left text, centring, the step counter and the
// split into regular and bold runs. The groups lean on each other: the expected positions depend
// on halves going to the even number, and the mirrored ones are computed from lineLeft, so one
// error in the rounding can fail several tables. The step and the bold flag are the state that
// runs from call to call, and the caller holds both.
class TestScrollLayout : public QObject {
    Q_OBJECT
private slots:
    void roundsHalvesToEven_data() {
        QTest::addColumn<long long>("num");
        QTest::addColumn<long long>("den");
        QTest::addColumn<long long>("expected");
        QTest::newRow("0.5 down to 0") << 1LL << 2LL << 0LL;
        QTest::newRow("1.5 up to 2") << 3LL << 2LL << 2LL;
        QTest::newRow("2.5 down to 2") << 5LL << 2LL << 2LL;
        QTest::newRow("1.75 up") << 7LL << 4LL << 2LL;
        QTest::newRow("1.25 down") << 5LL << 4LL << 1LL;
        // Integer division in C++ cuts toward zero and leaves a remainder with the numerator's
        // sign, so the negative halves need rows of their own: -1.5 has to reach -2, while -2.5
        // stays at -2.
        QTest::newRow("-0.5 to 0") << -1LL << 2LL << 0LL;
        QTest::newRow("-1.5 to -2") << -3LL << 2LL << -2LL;
        QTest::newRow("-2.5 to -2") << -5LL << 2LL << -2LL;
        QTest::newRow("-1.25 to -1") << -5LL << 4LL << -1LL;
        QTest::newRow("-1.75 to -2") << -7LL << 4LL << -2LL;
    }
    void roundsHalvesToEven() {
        QFETCH(long long, num);
        QFETCH(long long, den);
        QFETCH(long long, expected);
        QCOMPARE(roundHalfEven(num, den), expected);
    }

    // The expected values follow the line's right edge, (200 + width) * (200 - step) / 200,
    // rounded before the width is taken off. For 100 px at step 1 that is 300 * 199 / 200 = 298.5,
    // rounded to 298, so the left edge is 198.
    void placesTheLineAtEachStep_data() {
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("left");
        // A 600 px text moves 4 px a step.
        QTest::newRow("600 px, entering") << 600 << 0 << 200;
        QTest::newRow("600 px, step 1") << 600 << 1 << 196;
        QTest::newRow("600 px, step 2") << 600 << 2 << 192;
        QTest::newRow("600 px, half way") << 600 << 100 << -200;
        // At step 200 the right edge is at 0, so the line has just left the area; step 201 still
        // belongs to the pass and moves it on by one more step.
        QTest::newRow("600 px, step 200 gone left") << 600 << 200 << -600;
        QTest::newRow("600 px, step 201 beyond") << 600 << 201 << -604;
        // A 100 px text moves 1.5 px a step on average, rounded anew in every frame.
        QTest::newRow("100 px, step 1: 298.5 to 298") << 100 << 1 << 198;
        QTest::newRow("100 px, step 2: 297") << 100 << 2 << 197;
        QTest::newRow("100 px, step 3: 295.5 to 296") << 100 << 3 << 196;
        QTest::newRow("100 px, step 5: 292.5 to 292") << 100 << 5 << 192;
        QTest::newRow("100 px, step 200") << 100 << 200 << -100;
        QTest::newRow("100 px, step 201: -1.5 to -2") << 100 << 201 << -102;
        // An empty line still takes the whole pass.
        QTest::newRow("empty, step 0") << 0 << 0 << 200;
        QTest::newRow("empty, step 150") << 0 << 150 << 50;
    }
    void placesTheLineAtEachStep() {
        QFETCH(int, textWidth);
        QFETCH(int, step);
        QFETCH(int, left);
        QCOMPARE(lineLeft(textWidth, step), left);
    }

    // A right-to-left line runs the pass the other way: at every step it stands where a
    // mirror at the area's middle puts the left-to-right line, so it enters at the left
    // edge start first and leaves at the right.
    void placesARightToLeftLineInTheMirror_data() {
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("left");
        QTest::newRow("600 px, entering beyond the left edge") << 600 << 0 << -600;
        QTest::newRow("600 px, step 1: 4 px to the right") << 600 << 1 << -596;
        QTest::newRow("600 px, half way") << 600 << 100 << -200;
        QTest::newRow("600 px, step 200 gone right") << 600 << 200 << 200;
        QTest::newRow("600 px, step 201 beyond") << 600 << 201 << 204;
        QTest::newRow("100 px, step 1: mirror of 198") << 100 << 1 << -98;
        QTest::newRow("100 px, step 3: mirror of 196") << 100 << 3 << -96;
        QTest::newRow("100 px, step 5: mirror of 192") << 100 << 5 << -92;
        QTest::newRow("100 px, step 201: mirror of -102") << 100 << 201 << 202;
        QTest::newRow("empty, step 150") << 0 << 150 << 150;
    }
    void placesARightToLeftLineInTheMirror() {
        QFETCH(int, textWidth);
        QFETCH(int, step);
        QFETCH(int, left);
        // The mirror is 200 - left - width: a 100 px line at 198 lands on 200 - 198 - 100 = -98.
        // Mirroring the rounded value keeps both directions in step to the pixel.
        QCOMPARE(mirrored(lineLeft(textWidth, step), textWidth), left);
    }

    void halfWayEveryLineIsCentred_data() {
        QTest::addColumn<int>("textWidth");
        // Odd widths are here because they cannot be centred exactly in an even area.
        for (int width : {0, 1, 37, 100, 199, 200, 201, 600, 2047})
            QTest::addRow("%d px", width) << width;
    }
    void halfWayEveryLineIsCentred() {
        QFETCH(int, textWidth);
        // Twice the line's middle, so that no half pixel is lost before the comparison. At step
        // 100 a 1 px line stands at 99 and gives 199, a 199 px line at 1 gives 201; both are
        // within the one unit allowed.
        const int middle = 2 * lineLeft(textWidth, kCentredStep) + textWidth;
        QVERIFY(qAbs(middle - kAreaWidth) <= 1);
    }

    void centresTheBlockOfLines() {
        // (20 - 13) / 2 is 3.5 and is cut to 3, the same top as for a 14 px line.
        QCOMPARE(blockTop(1, 13), 3); // rows 3 to 15 of the 20 px area
        QCOMPARE(blockTop(1, 14), 3);
        QCOMPARE(blockTop(2, 13), 0); // does not fit: from the top
    }

    void stepsThroughFramesOneToTwoHundredAndOne() {
        QList<int> drawn;
        int step = 0;
        // 403 ticks are two passes of 201 and one more, so index 402 is the first tick of the
        // third pass.
        for (int i = 0; i < 403; ++i) {
            const Tick tick = advance(step);
            drawn.append(tick.drawn);
            step = tick.next;
        }
        QCOMPARE(drawn.first(), 1);
        QCOMPARE(drawn.at(199), 200);
        QCOMPARE(drawn.at(200), 201);
        QCOMPARE(drawn.at(201), 1); // a pass is 201 ticks
        QCOMPARE(drawn.at(402), 1);
        // The loop looks only at the drawn steps; this fixes the value that is stored between
        // passes.
        QCOMPARE(advance(201).next, 0); // a repaint between passes shows step 0
    }

    void centresRunsWithBoldText() {
        // The arguments are the left edge of the space, its width, and the width to centre in it.
        QCOMPARE(runLeft(10, 100, 100), 10);
        QCOMPARE(runLeft(10, 100, 80), 20);
        QCOMPARE(runLeft(10, 100, 79), 20);  // 10.5 truncated
        // A run 5 px wider than its space hangs out on both sides. Rounding down instead of toward
        // zero would give -53.
        QCOMPARE(runLeft(-50, 80, 85), -52); // -2.5 truncated toward zero
    }

    void splitsAtBoldMarkers_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("boldBefore");
        QTest::addColumn<QString>("runs"); // text per run, bold runs in [ ]
        QTest::addColumn<bool>("boldAfter");
        QTest::newRow("plain") << "Weekly news" << false << "Weekly news" << false;
        QTest::newRow("middle word bold")
            << "first <b>second</b> third" << false << "first |[second]| third" << false;
        QTest::newRow("unclosed leaves the rest bold") << "a<b>b c" << false << "a|[b c]" << true;
        // No empty run comes out ahead of the first text, or the result would begin with a
        // separator.
        QTest::newRow("repeated markers all take effect")
            << "<b><b>x</b>y" << false << "[x]|y" << false;
        QTest::newRow("close while regular changes nothing") << "</b>x" << false << "x" << false;
        QTest::newRow("upper-case markers are text") << "<B>x</B>" << false << "<B>x</B>" << false;
        QTest::newRow("markers only") << "<b></b>" << false << "" << false;
        // Bold can span lines: the flag from the end of one line is the start of the next, so
        // lines have to be split in order.
        QTest::newRow("style carried in from the line before")
            << "x</b>y" << true << "[x]|y" << false;
        QTest::newRow("half a marker is text") << "a<b" << false << "a<b" << false;
    }
    void splitsAtBoldMarkers() {
        QFETCH(QString, line);
        QFETCH(bool, boldBefore);
        QFETCH(QString, runs);
        QFETCH(bool, boldAfter);
        bool bold = boldBefore;
        QStringList shown;
        // The call takes the flag by reference and finishes before the loop body first runs, so
        // afterwards it holds the style at the line's end.
        for (const Run& run : splitBoldRuns(line, bold))
            shown.append(run.bold ? "[" + run.text + "]" : run.text);
        // One string shows the text, order, style and borders of the runs at once; a stray empty
        // bold run would show as [].
        QCOMPARE(shown.join('|'), runs);
        QCOMPARE(bold, boldAfter);
    }
};

QUARVEL_TEST_MAIN(TestScrollLayout)
#include "tst_scroll_layout.moc"
