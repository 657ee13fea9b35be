// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QFontMetrics>
#include <QPainter>

#include <QTest>
#include <QTextLayout>
#include <utility>

#include "StraightLine.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "controls/ControlSurface.h"
#include "controls/Label.h"
#include "geometry/ScrollLayout.h"
#include "info/content.h"
#include "windows/TickerUnit.h"

// Hebrew and Arabic texts, on their own and mixed with Latin and digits, laid out by Qt's own
// text layout in a paragraph of automatic direction (the Unicode bidirectional rules, the
// first strong character deciding): labels and the scrolling line must show exactly that.

Q_DECLARE_METATYPE(quarvel::FontRole)

namespace {

using quarvel::FontRole;
using testing::grab;
using testing::kScrollArea;

// `text` laid out by Qt as one paragraph of automatic direction, as one line, with the
// letters at `underlined` underlined and the ranges in `bold` in bold.
struct Paragraph {
    Paragraph(const QString& text, const QFont& font,
              const QList<QTextLayout::FormatRange>& formats = {})
        : layout(text, font) {
        QTextOption option;
        option.setTextDirection(Qt::LayoutDirectionAuto);
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.setFormats(formats);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        width = layout.lineAt(0).naturalTextWidth();
    }
    QTextLayout layout;
    qreal width = 0;
};

QTextLayout::FormatRange underline(int at) {
    QTextCharFormat format;
    format.setFontUnderline(true);
    return {at, 1, format};
}

// The scrolling line `text` at `step`, as Qt lays it out as one paragraph, bold parts
// included, over `background`: a left-to-right paragraph where the scroll rule puts it, a
// right-to-left one at the mirror image of that place.
QImage paragraphLine(QImage background, const QString& text, int step, bool rightToLeft) {
    using namespace quarvel::scroll;
    const quarvel::FontSpec window = quarvel::fontFor(FontRole::Window);
    QString shown;
    QList<QTextLayout::FormatRange> formats;
    bool isBold = false;
    for (const Run& run : splitBoldRuns(text, isBold)) {
        if (run.bold) {
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            formats.append(
                {static_cast<int>(shown.size()), static_cast<int>(run.text.size()), bold});
        }
        shown += run.text;
    }
    Paragraph paragraph(shown, window.font, formats);
    const int drawnWidth = qRound(paragraph.width);
    const int textWidth = QFontMetrics(window.font).horizontalAdvance(text); // markers counted
    int box = lineLeft(textWidth, step);
    int run = runLeft(box, textWidth, drawnWidth);
    if (rightToLeft) {
        box = kAreaWidth - box - textWidth;
        run = kAreaWidth - run - drawnWidth;
    }
    if (box >= kAreaWidth || box + textWidth <= 0)
        return background;
    QPainter painter(&background);
    painter.setClipRect(QRect(0, 0, kAreaWidth, kAreaHeight));
    painter.setPen(window.colour);
    paragraph.layout.draw(&painter, QPointF(run, blockTop(1, window.lineHeight)));
    return background;
}

// A document that shows `line` as the second content line, Content5, with `price` beside it,
// and nothing else.
quarvel::content::InfoDocument pricedLine(const QString& line, const QString& price) {
    quarvel::content::InfoDocument document;
    document.scrollingInfo = QStringLiteral("x");
    document.contents[4] = line;
    document.prices[1] = price;
    return document;
}

// The second content line's row of the full view with `line` and `price` on it.
QImage pricedRow(const QString& line, const QString& price) {
    TTickerForm form(testing::kQuietTicker);
    form.ToggleView();
    form.DisplayDocument(pricedLine(line, price));
    return grab(form, QRect(0, form.Content5->bounds().top(), form.width(), 13));
}

// The columns where `image` differs from `beneath`, first and last; none: {-1, -1}.
std::pair<int, int> inkColumns(const QImage& image, const QImage& beneath) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != beneath.pixel(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// The blank columns between a content line's text and its price, on that row.
int gapBeforeThePrice(const QString& line, const QString& price) {
    const QImage both = pricedRow(line, price);
    const QImage priceAlone = pricedRow(QString(), price);
    const QImage neither = pricedRow(QString(), QString());
    return inkColumns(priceAlone, neither).first - inkColumns(both, priceAlone).second - 1;
}

} // namespace

class TestWritingDirection : public QObject {
    Q_OBJECT
private slots:
    // A label on a white surface 216 px wide against Qt's layout of its text: a
    // right-to-left text starts at the right edge of its box (of the surface, where an
    // auto-sized box reaches beyond it) and a text too long is cut at the box's far side.
    void labelsLayOutTheirTextInItsOwnDirection_data() {
        QTest::addColumn<FontRole>("font");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("rightToLeft");
        const QRect content(10, 4, 135, 13); // a content line's fixed box
        const QRect heading(10, 4, 38, 14);
        const QRect title(56, 3, 50, 16);
        QTest::newRow("Hebrew with digits and brackets")
            << FontRole::Body << content << false << QStringLiteral("קורה 2x4x8 (אורן)") << true;
        QTest::newRow("Hebrew, full stop at its end")
            << FontRole::Body << content << false << QStringLiteral("המחירים עודכנו היום.") << true;
        QTest::newRow("Arabic with digits") << FontRole::Body << content << false
                                            << QStringLiteral("خشب صنوبر 2x4، 3.99 دولار.") << true;
        QTest::newRow("digits first, then Hebrew: Hebrew decides")
            << FontRole::Body << content << false << QStringLiteral("20% הנחה.") << true;
        QTest::newRow("Latin first, Hebrew inside")
            << FontRole::Body << content << false << QStringLiteral("Spruce קורה אורן 2x4.")
            << false;
        QTest::newRow("no strong character stays left to right")
            << FontRole::Body << content << false << QStringLiteral("3.99 - 4.50 (-2%)") << false;
        QTest::newRow("Hebrew too long: cut at the box's left edge")
            << FontRole::Body << content << false
            << QStringLiteral("קורות אורן מיובשות בתנור במידות 2x4x8, מחיר מבצע לשבוע זה בלבד.")
            << true;
        QTest::newRow("Arabic bold, auto-sized")
            << FontRole::BoldBody << heading << true << QStringLiteral("أسعار اليوم:") << true;
        QTest::newRow("Hebrew link, auto-sized, a letter underlined")
            << FontRole::Link << heading << true << QStringLiteral("הזמנה &מקוונת") << true;
        QTest::newRow("Hebrew title past the surface's right edge: starts at that edge")
            << FontRole::Title << title << true
            << QStringLiteral("מחירי עצים ולוחות לבנייה, מעודכנים לשבוע הזה") << true;
    }
    void labelsLayOutTheirTextInItsOwnDirection() {
        QFETCH(FontRole, font);
        QFETCH(QRect, box);
        QFETCH(bool, autoSize);
        QFETCH(QString, caption);
        QFETCH(bool, rightToLeft);
        const quarvel::FontSpec look = quarvel::fontFor(font);
        quarvel::ControlSurface surface;
        surface.resize(216, 24);
        TLabel* label = surface.addControl<TLabel>("label", box, look, autoSize, caption);
        label->fitText();
        QCOMPARE(label->isRightToLeft(), rightToLeft);
        if (autoSize)
            QCOMPARE(label->bounds(),
                     QRect(box.topLeft(),
                           QSize(TLabel::textWidth(look.font, caption), look.lineHeight)));
        else
            QCOMPARE(label->bounds(), box);

        QList<qsizetype> underlined;
        const QString shown = TLabel::withoutAmpersands(caption, underlined);
        QList<QTextLayout::FormatRange> formats;
        for (const qsizetype at : underlined)
            formats.append(underline(static_cast<int>(at)));
        Paragraph paragraph(shown, look.font, formats);
        const QRect seen = label->bounds().intersected(QRect(0, 0, surface.width(), 1000));
        QImage expected(surface.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setClipRect(seen);
            painter.setPen(look.colour);
            const qreal x = rightToLeft ? seen.right() + 1 - paragraph.width : seen.left();
            paragraph.layout.draw(&painter, QPointF(x, seen.top()));
        }
        QImage blank(surface.size(), QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY2(expected != blank, "the text shows");
        QCOMPARE(grab(surface, surface.rect()), expected);
    }

    // A content line with its price beside it: a right-to-left text keeps the gap before the
    // price that a left-to-right text of its width keeps, rather than running into it. Here
    // the two texts are the same letters, once behind a right-to-left mark, which makes its
    // line right to left and changes nothing else of its look.
    void aPricedLineKeepsItsGapInEitherDirection_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a word") << QStringLiteral("Spruce");
        QTest::newRow("a line of words") << QStringLiteral("Spruce SPF stud");
        QTest::newRow("nearly the whole box") << QStringLiteral("Spruce SPF studs, dried");
    }
    void aPricedLineKeepsItsGapInEitherDirection() {
        QFETCH(QString, text);
        const QString rightToLeft = QChar(0x200F) + text;
        QVERIFY(rightToLeft.isRightToLeft());
        QVERIFY(TLabel::textWidth(quarvel::fontFor(FontRole::Body).font, text) <= 135);
        const int leftToRightGap = gapBeforeThePrice(text, QStringLiteral("6.15"));
        QVERIFY2(leftToRightGap >= 0, "both the text and the price show");
        QCOMPARE(gapBeforeThePrice(rightToLeft, QStringLiteral("6.15")), leftToRightGap);
    }

    // Laid out in its own direction, a right-to-left line that fits stands where a
    // left-to-right line of its width stands, at its box's left; one too long for its box
    // keeps its start in sight at the box's right and is cut at the left, as elsewhere.
    void aPricedRightToLeftLineStandsAsALeftToRightOne_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("Hebrew with digits and brackets")
            << QStringLiteral("קורה 2x4x8 (אורן)") << true;
        QTest::newRow("Arabic") << QStringLiteral("خشب صنوبر 2x4") << true;
        QTest::newRow("Hebrew too long")
            << QStringLiteral("קורות אורן מיובשות בתנור במידות 2x4x8, מחיר מבצע לשבוע זה בלבד.")
            << false;
    }
    void aPricedRightToLeftLineStandsAsALeftToRightOne() {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        const quarvel::FontSpec body = quarvel::fontFor(FontRole::Body);
        const QRect box(10, 0, 135, 13); // Content5's, on its row
        QCOMPARE(TLabel::textWidth(body.font, text) <= box.width(), fits);
        QImage expected = pricedRow(QString(), QStringLiteral("6.15"));
        {
            QPainter painter(&expected);
            painter.setClipRect(box);
            painter.setPen(body.colour);
            Paragraph paragraph(text, body.font);
            paragraph.layout.draw(
                &painter, QPointF(fits ? box.left() : box.right() + 1 - paragraph.width, 0));
        }
        // Left of the price's box: the price is drawn after the line, over its last column.
        const QRect beforePrice(0, 0, box.right(), box.height());
        QCOMPARE(pricedRow(text, QStringLiteral("6.15")).copy(beforePrice),
                 expected.copy(beforePrice));
    }

    // The scrolling line is one paragraph, its bold and regular parts included: a
    // right-to-left one enters at the left edge start first and moves right, at every step
    // at the mirror image of the place a left-to-right line of its width takes. A line with
    // nothing to reorder looks exactly as it always did.
    void theScrollingLineIsOneParagraphInItsOwnDirection_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("rightToLeft");
        const QString hebrew = QStringLiteral("קורה 2x4x8 (אורן).");
        QTest::newRow("Hebrew, step 0: beyond the left edge") << hebrew << 0 << true;
        QTest::newRow("Hebrew, entering at the left, start first") << hebrew << 12 << true;
        QTest::newRow("Hebrew, half way") << hebrew << 100 << true;
        QTest::newRow("Hebrew, leaving at the right") << hebrew << 185 << true;
        QTest::newRow("Hebrew, step 201: beyond the right edge") << hebrew << 201 << true;
        const QString arabic = QStringLiteral("خشب الصنوبر 2x4 بسعر 3.99 دولار.");
        QTest::newRow("Arabic, entering") << arabic << 30 << true;
        QTest::newRow("Arabic, half way") << arabic << 100 << true;
        QTest::newRow("Hebrew with bold parts")
            << QStringLiteral("<b>מבצע:</b> קורה 2x4x8 <b>(אורן)</b> היום.") << 90 << true;
        QTest::newRow("Hebrew with bold parts, entering")
            << QStringLiteral("<b>מבצע:</b> קורה 2x4x8 <b>(אורן)</b> היום.") << 30 << true;
        QTest::newRow("Arabic, bold start")
            << QStringLiteral("<b>عرض اليوم:</b> خشب 2x4.") << 100 << true;
        QTest::newRow("bold start in digits, Hebrew decides")
            << QStringLiteral("<b>20%</b> הנחה על קורות אורן") << 100 << true;
        QTest::newRow("Latin first, a Hebrew phrase half bold")
            << QStringLiteral("Today <b>קורה</b> אורן 2x4 only") << 100 << false;
        QTest::newRow("Hebrew wider than a picture, drawn at each step")
            << QStringLiteral("קורה אורן ").repeated(500) << 60 << true;
    }
    void theScrollingLineIsOneParagraphInItsOwnDirection() {
        QFETCH(QString, text);
        QFETCH(int, step);
        QFETCH(bool, rightToLeft);
        TTickerForm form(testing::kQuietTicker);
        quarvel::ScrollText& scroll = *form.LMDScrollText1;
        const QImage background = grab(form, kScrollArea);
        scroll.replaceLines(text);
        scroll.setScroll(true);
        for (int i = 0; i < step; ++i)
            scroll.advance();
        const QImage frame = scroll.frame().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(grab(form, kScrollArea), frame);
        QCOMPARE(frame, paragraphLine(background, text, step, rightToLeft));
    }

    // Lines with nothing a right-to-left reader would see otherwise keep today's pixels and
    // today's places, step by step, through a whole pass.
    void aLeftToRightLineKeepsItsPlaces_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin with bold parts")
            << QStringLiteral("<b>News:</b> spruce studs down 4 %");
        QTest::newRow("digits and signs only") << QStringLiteral("3.99 - 4.50 (-2%) <b>+1</b>");
    }
    void aLeftToRightLineKeepsItsPlaces() {
        QFETCH(QString, text);
        TTickerForm form(testing::kQuietTicker);
        quarvel::ScrollText& scroll = *form.LMDScrollText1;
        const QImage background = grab(form, kScrollArea);
        scroll.replaceLines(text);
        scroll.setScroll(true);
        for (int step = 1; step <= 201; ++step) {
            scroll.advance();
            if (step % 20 == 1)
                QCOMPARE(grab(form, kScrollArea), testing::straightLine(background, text, step));
        }
    }
};

QUARVEL_TEST_MAIN(TestWritingDirection)
#include "tst_writing_direction.moc"
