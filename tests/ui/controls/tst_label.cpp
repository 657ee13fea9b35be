// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The labels' own rules, on the strip's labels: auto-sized ones follow their text, fixed
// ones keep their box and cut what does not fit, "&" underlines the letter after it.
#include <QFontMetrics>
#include <QTest>

#include "StraightLine.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "windows/TickerUnit.h"

namespace {

using testing::grab;

} // namespace

class TestLabel : public QObject {
    Q_OBJECT
private slots:
    void autoSizedLabelsFollowTheirTextFixedOnesKeepTheirBox() {
        TTickerForm form(testing::kQuietTicker);
        const QRect fixed = form.Content4->bounds();
        QCOMPARE(fixed, QRect(10, 120, 135, 13));
        form.Content4->setCaption(QString(80, 'W'));
        QCOMPARE(form.Content4->bounds(), fixed);

        QCOMPARE(form.content1->bounds().topLeft(), QPoint(56, 3));
        QCOMPARE(form.content1->height(), 16);
        const int before = form.content1->width();
        form.content1->setCaption("A much longer headline");
        QVERIFY(form.content1->width() > before);
        QCOMPARE(form.content1->bounds().topLeft(), QPoint(56, 3));
        QCOMPARE(form.yoPrice1->height(), 13);
        QCOMPARE(form.Content14->height(), 14);
        QCOMPARE(form.Content18->height(), 12);
    }

    void ampersandUnderlinesTheNextLetterAndIsNotDrawn() {
        TTickerForm form(testing::kQuietTicker);
        form.resize(216, 586);
        const QFont font = form.Content3->font().font;
        form.Content3->setCaption("A&B");
        QCOMPARE(form.Content3->width(), QFontMetrics(font).horizontalAdvance("AB"));
        const QImage marked = grab(form, form.Content3->bounds());
        form.Content3->setCaption("AB");
        const QImage plain = grab(form, form.Content3->bounds());
        // The same letters; only the underline under the B differs.
        const int aWidth = QFontMetrics(font).horizontalAdvance("A");
        int differing = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (marked.pixel(x, y) != plain.pixel(x, y)) {
                    QVERIFY2(x >= aWidth - 1, "only the B is underlined");
                    QVERIFY2(y >= QFontMetrics(font).ascent() - 1,
                             "the underline is below the letters");
                    ++differing;
                }
        QVERIFY(differing > 0);

        form.Content3->setCaption("A&&B");
        QCOMPARE(form.Content3->width(), QFontMetrics(font).horizontalAdvance("A&B"));
    }

    void fixedLabelsCutTheirTextAtTheirBox() {
        TTickerForm cut(testing::kQuietTicker);
        TTickerForm empty(testing::kQuietTicker);
        for (TTickerForm* form : {&cut, &empty}) {
            form->resize(216, 586);
            form->yoPrice1->setCaption(""); // the price beside it out of the way
            form->Content4->setCaption("");
        }
        cut.Content4->setCaption(QString(60, 'W'));
        // Right of the box's last column (x 144) nothing of the long text shows.
        const QRect right(145, 120, 71, 13);
        QCOMPARE(grab(cut, right), grab(empty, right));
        QVERIFY(grab(cut, cut.Content4->bounds()) != grab(empty, empty.Content4->bounds()));
    }
};

QUARVEL_TEST_MAIN(TestLabel)
#include "tst_label.moc"
