// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QFile>
#include <QFontMetrics>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "TestFiles.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "controls/Fonts.h"
#include "files/TextCodec.h"
#include "geometry/ScrollLayout.h"
#include "info/content.h"
#include "lint/InfoLint.h"

namespace {

// The file always gets the name info.txt, so a second call with the same `dir` replaces what the
// first one wrote. The returned path is good only as long as `dir` lives, since QTemporaryDir
// deletes its folder when it is destroyed.
QString write(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath("info.txt");
    testing::writeFile(path, bytes);
    return path;
}

// Every key, with short values that fit: a file that draws no finding.
QByteArray complete(const QByteArray& extra = {}) {
    QByteArray file = "[Main]\nScrollingInfo=<b>News:</b> all well\n";
    for (int i = 1; i <= 25; ++i)
        file += "Content" + QByteArray::number(i) + "=Line " + QByteArray::number(i) + "\n";
    for (int i = 1; i <= 10; ++i)
        file += "Price" + QByteArray::number(i) + "=" + QByteArray::number(i) + ".00\n";
    // Link4 is left out on purpose: the lint warns that the ticker does not read it, so with it
    // the file would no longer be free of findings.
    for (const char* link : {"Link1", "Link2", "Link3", "Link5", "Link6", "Link7", "Link8"})
        file += QByteArray(link) + "=https://www.quarvel.example/" + link + "\n";
    return file + extra;
}

// Runs the lint in this process and returns its findings as text, in the order it reports them.
// The fixed "F" takes the place of the file's name, so the expected lines need not know the
// temporary path.
QStringList formatted(const QString& path) {
    QStringList lines;
    for (const quarvel::lint::Finding& finding : quarvel::lint::check(path))
        lines.append(quarvel::lint::format("F", finding));
    return lines;
}

// Widths as the font gives them: the scrolling line's font, regular, on the text as written.
int lineWidth(const QString& text) {
    // Bold markers count as the characters they are written with, and letters between them are
    // measured in the regular weight.
    return QFontMetrics(quarvel::fontFor(quarvel::FontRole::Window).font).horizontalAdvance(text);
}

// The widest line a reader follows: at 8 pixels a step over a pass of 200 steps, a line and
// the 200-pixel area together span 1600 pixels.
constexpr int kReadableWidth = 8 * 200 - 200;

// `prefix` then `count` times `unit`.
QString repeated(const QString& prefix, const QString& unit, qsizetype count) {
    return prefix + unit.repeated(count);
}

// The most units after `prefix` that still read.
qsizetype mostThatRead(const QString& prefix, const QString& unit) {
    qsizetype count = 0;
    while (lineWidth(repeated(prefix, unit, count + 1)) <= kReadableWidth)
        ++count;
    return count;
}

} // namespace

// Checks the lint by two routes: most tests call quarvel::lint::check directly through
// formatted(), while the preview tests run the command-line program and look at its exit code,
// output and picture. Limits that depend on the font are computed with mostThatRead() and
// lineWidth() rather than written as numbers, so the rows hold whatever the font's letter widths
// are. Qt Test feeds a method from the one of the same name ending in _data, and the column names
// there must match the QFETCH names.
class TestLint : public QObject {
    Q_OBJECT
private slots:
    void cleanFilesDrawNoFinding() {
        QTemporaryDir dir;
        QCOMPARE(formatted(write(dir, complete())), QStringList());
        // Mail and bare www. addresses open as well.
        QByteArray others = complete();
        // The text searched for must be just what complete() writes, as replace() changes nothing
        // when it finds no match.
        others.replace("Link1=https://www.quarvel.example/Link1", "Link1=mailto:a@quarvel.example");
        others.replace("Link2=https://www.quarvel.example/Link2", "Link2=WWW.quarvel.example");
        QCOMPARE(formatted(write(dir, others)), QStringList());
        // The example file shipped with the sources has to stay free of findings too, so an edit
        // to it can fail this test.
        QCOMPARE(formatted(QStringLiteral(QUARVEL_SOURCE_DIR "/examples/info.txt")), QStringList());
    }

    // `finding` is only the start of a formatted line, so a row may stop at the colon where
    // measured widths would follow. `error` speaks for the whole file, not for this one finding: a
    // row with false needs a file without any error, which is why those files have at least one
    // entry under [Main].
    void findings_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("finding"); // one of the formatted lines
        QTest::addColumn<bool>("error");
        QTest::newRow("no [Main]")
            << QByteArray("[Other]\nContent1=x\n")
            << "F:1: error: no [Main] section: the ticker will ignore this file" << true;
        QTest::newRow("[Main] without entries")
            << QByteArray("; prices\n[Main]\n; none yet\n")
            << "F:2: error: [Main] has no entries: the ticker will ignore this file" << true;
        QTest::newRow("typo in a key")
            << complete("Contnt4=x\n")
            << "F:45: warning: the ticker does not read Contnt4; did you mean Content4?" << false;
        QTest::newRow("unknown key, nothing close")
            << complete("Weather=sunny\n") << "F:45: warning: the ticker does not read Weather"
            << false;
        // Link1, Link2 and the other link keys are all one character away from Link4; the row pins
        // down that the first of them is suggested.
        QTest::newRow("Link4 is not read")
            << complete("Link4=https://x/\n")
            << "F:45: warning: the ticker does not read Link4; did you mean Link1?" << false;
        QTest::newRow("missing key")
            << QByteArray("[Main]\nContent1=x\n")
            << "F:1: warning: Content7 is missing: its label will be blank" << false;
        QTest::newRow("missing link")
            << QByteArray("[Main]\nContent1=x\n")
            << "F:1: warning: Link5 is missing: its link label opens nothing" << false;
        // Section names match without regard to case, yet the finding quotes the name as it is
        // spelt in the file.
        QTest::newRow("a repeated section")
            << complete("[main]\nContent1=second\n")
            << "F:45: warning: [main] appears again: the ticker reads only the first, on line 1, "
               "and ignores this one whole"
            << false;
        // The second [Main] has an entry, but only the first section counts, so the file is still
        // one without entries, and the finding stands at the first header.
        QTest::newRow("entries only in a repeated section")
            << QByteArray("[Main]\n[Other]\nx=1\n[Main]\nContent1=x\n")
            << "F:1: error: [Main] has no entries: the ticker will ignore this file" << true;
        // Only the value is counted, without its key and equals sign: 2100 letters are reported as
        // 2100 bytes.
        QTest::newRow("value over 2047 bytes")
            << "[Main]\nScrollingInfo=" + QByteArray(2100, 'a') + "\n"
            << "F:2: warning: ScrollingInfo is 2100 bytes long; the ticker reads only the first "
               "2047"
            << false;
        QTest::newRow("fixed line cut off at its box")
            << "[Main]\nContent4=" + QByteArray(40, 'W') + "\n"
            << "F:2: warning: Content4 is cut off at its box:" << false;
        QTest::newRow("price cut off at the window's edge")
            << QByteArray("[Main]\nPrice1=1234567890 1234567890\n")
            << "F:2: warning: Price1 is cut off at the window's edge:" << false;
        QTest::newRow("headline cut off at the window's edge")
            << QByteArray("[Main]\nContent1=A headline far too long for the strip\n")
            << "F:2: warning: Content1 is cut off at the window's edge:" << false;
        // The value is Hebrew in UTF-8. Its letters make the line right to left, so it starts at
        // the right and loses its left end, where the Latin headline above is cut at the window's
        // edge.
        QTest::newRow("right-to-left headline cut off at its left end")
            << QByteArray("[Main]\nContent1=\xD7\x9B\xD7\x95\xD7\xaa\xD7\xA8\xD7\xAA "
                          "\xD7\x90\xD7\xA8\xD7\x95\xD7\x9B\xD7\x94 \xD7\x9E\xD7\x90\xD7\x93 "
                          "\xD7\x9C\xD7\xA8\xD7\xA6\xD7\x95\xD7\xA2\xD7\x94 "
                          "\xD7\x94\xD7\x96\xD7\x90\xD7\xAA\n")
            << "F:2: warning: Content1 is cut off at its left end, since it starts at the "
               "window's edge:"
            << false;
        // The character after the ampersand is the one underlined, here a blank, hence the quoted
        // blank in the finding.
        QTest::newRow("lone ampersand") << QByteArray("[Main]\nContent2=Nuts & bolts\n")
                                        << "F:2: warning: Content2: a lone \"&\" underlines \" \" "
                                           "and is not drawn; write \"&&\" for an ampersand"
                                        << false;
        // 2045 letters, the ampersand and the byte 0xE9 make exactly 2047 bytes, so nothing is
        // cut. In UTF-8 0xE9 begins a three-byte character, so at the end of the value it could be
        // taken for one chopped by the limit; here it must be read as the Windows-1252 letter
        // instead.
        QTest::newRow("2047 bytes, not cut, ending in a Windows-1252 letter")
            << "[Main]\nContent2=" + QByteArray(2045, 'a') + "&\xE9\n"
            << "F:2: warning: Content2: a lone \"&\" underlines \"\u00E9\" and is not drawn; "
               "write \"&&\" for an ampersand"
            << false;
        QTest::newRow("unclosed <b>")
            << QByteArray("[Main]\nScrollingInfo=<b>Sale all week\n")
            << "F:2: warning: ScrollingInfo: a <b> is never closed; the rest of the line is bold"
            << false;
        QTest::newRow("</b> without <b>")
            << QByteArray("[Main]\nScrollingInfo=Sale</b> all week\n")
            << "F:2: warning: ScrollingInfo: a </b> without a <b> before it" << false;
        QTest::newRow("upper-case <B>") << QByteArray("[Main]\nScrollingInfo=<B>Sale</B>\n")
                                        << "F:2: warning: ScrollingInfo: an upper-case <B> or </B> "
                                           "is drawn as text; write <b> and </b>"
                                        << false;
        QTest::newRow("markers on a label") << QByteArray("[Main]\nContent2=<b>Sale</b>\n")
                                            << "F:2: warning: Content2: bold markers work only in "
                                               "ScrollingInfo; here they are drawn as text"
                                            << false;
        QTest::newRow("empty headline")
            << QByteArray("[Main]\nContent1=\nContent2=x\n")
            << "F:2: warning: Content1 is empty: the headline beside the menu button will be blank"
            << false;
        // Blanks and a tab inside quotes count as empty, and the key is reported in the lower case
        // it was written in.
        QTest::newRow("headline of blanks")
            << QByteArray("[Main]\ncontent1=\" \t \"\n")
            << "F:2: warning: content1 is empty: the headline beside the menu button will be blank"
            << false;
        QTest::newRow("empty link")
            << QByteArray("[Main]\nLink1=\n")
            << "F:2: warning: Link1 is empty: a click on its label opens nothing" << false;
        QTest::newRow("link that will not open")
            << QByteArray("[Main]\nLink2=C:\\prices.pdf\n")
            << "F:2: warning: Link2 will not open: a click opens only web and mail addresses "
               "(http:, https:, mailto: or www.)"
            << false;
        QTest::newRow("a file address will not open")
            << QByteArray("[Main]\nLink3=file:///home/me/prices.pdf\n")
            << "F:2: warning: Link3 will not open:" << false;
        // 0x81 cannot begin a UTF-8 character and has no character assigned in Windows-1252, so
        // neither reading gives text.
        QTest::newRow("bytes that are not text") << QByteArray("[Main]\nContent2=caf\x81\n")
                                                 << "F:2: warning: Content2 holds the byte 0x81, "
                                                    "which is neither UTF-8 nor Windows-1252 text"
                                                 << false;
        // 0xE9 without the bytes UTF-8 wants after it makes the value Windows-1252, where it is a
        // letter. Only the 0x01 behind it may be reported.
        QTest::newRow("Windows-1252 text is fine, a control byte is not")
            << QByteArray("[Main]\nContent2=caf\xE9\x01\n")
            << "F:2: warning: Content2 holds the byte 0x01, which is neither UTF-8 nor "
               "Windows-1252 text"
            << false;
        // Keys are compared without regard to case; the finding stands at the later entry and
        // names the line of the one that is used.
        QTest::newRow("duplicate key")
            << QByteArray("[Main]\nContent2=a\ncontent2=b\n")
            << "F:3: warning: content2 appears again; the first, on line 2, wins" << false;
        QTest::newRow("line without =")
            << QByteArray("[Main]\nContent2=a\njust words\n")
            << "F:3: warning: a line without \"=\" is no entry and is ignored" << false;
        QTest::newRow("entry before any section")
            << QByteArray("Content2=a\n[Main]\nContent1=b\n")
            << "F:1: warning: Content2 stands before any section and is ignored" << false;
        // The text in angle brackets is a marker for findings(), which then passes a path it never
        // writes to.
        QTest::newRow("no such file") << QByteArray("<none>") << "F:1: error: no such file" << true;
    }
    void findings() {
        QFETCH(QByteArray, file);
        QFETCH(QString, finding);
        QFETCH(bool, error);
        QTemporaryDir dir;
        const QString path = file == "<none>" ? dir.filePath("none.txt") : write(dir, file);
        const QStringList found = formatted(path);
        const bool present = std::any_of(found.begin(), found.end(), [&](const QString& line) {
            return line.startsWith(finding);
        });
        // On a failure the message lists all the findings the file did draw.
        QVERIFY2(present, qPrintable(found.join('\n')));
        QCOMPARE(quarvel::lint::hasErrors(quarvel::lint::check(path)), error);
    }

    // A line of `count` units after a prefix: how fast it moves, and by how many units it must
    // shrink to be read (units taken off its end, counted from the line as written).
    void tooFastToRead_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<bool>("windows1252");    // written in Windows-1252, else UTF-8
        QTest::addColumn<qsizetype>("shortenBy"); // 0: it reads
        const QString x = QStringLiteral("x");
        // The most letters that still read, used as the base of the rows below; the prefix is
        // empty, so the letters alone fill the 1400 pixels.
        const qsizetype fits = mostThatRead({}, x);
        QTest::newRow("a short line")
            << "<b>News:</b> all" << x << qsizetype(3) << false << qsizetype(0);
        QTest::newRow("as long as reads") << QString() << x << fits << false << qsizetype(0);
        // Also the one row that needs the singular "character" in the advice.
        QTest::newRow("one letter more") << QString() << x << fits + 1 << false << qsizetype(1);
        // With integer division, 200 letters that fit would give 200 * 4 / 3 = 266 letters, and 66
        // to take off.
        QTest::newRow("a third more")
            << QString() << x << fits * 4 / 3 << false << fits * 4 / 3 - fits;
        // The ticker counts the markers as the characters they are written with and nothing in
        // bold: the same letters read behind empty markers, and run bold all the same.
        const QString empty = QStringLiteral("<b></b>");
        // The seven characters of the markers take up width, so fewer letters fit behind them; the
        // difference is what has to go.
        QTest::newRow("empty markers make it too long")
            << empty << x << fits << false << fits - mostThatRead(empty, x);
        const QString bold = QStringLiteral("<b>");
        // The marker is never closed, which draws a finding of its own. That does no harm in a row
        // with 0, where only the findings about speed are looked at; a row that has to be
        // shortened needs balanced markers, as its last check allows no finding on ScrollingInfo.
        QTest::newRow("bold letters are measured regular")
            << bold << x << mostThatRead(bold, x) << false << qsizetype(0);
        // A letter with a mark of its own is one character however it is stored.
        const QString accented = QStringLiteral("e\u0301");
        // The unit is two code points, a letter and a combining accent. Five units too many must
        // be reported as 5 characters, not 10.
        const qsizetype accents = mostThatRead({}, accented);
        QTest::newRow("letters with marks")
            << QString() << accented << accents + 5 << false << qsizetype(5);
        // The ticker keeps the first 2047 bytes and measures those; what is to go is counted
        // from all that was written, so that the line is read, and read whole.
        QTest::newRow("a value longer than the 2047 bytes kept")
            << QString() << x << qsizetype(10000) << false << 10000 - fits;
        const QString e = QStringLiteral("\u00E9");
        // The letter takes two bytes in UTF-8, so 1500 of them are 3000 bytes. The limit of 2047
        // keeps 1023 whole letters and the first byte of the next.
        QTest::newRow("cut inside a UTF-8 character")
            << QString() << e << qsizetype(1500) << false << 1500 - mostThatRead({}, e);
        // The same letter is one byte here, so the 2047 bytes kept are 2047 letters, about twice
        // as many as in the row above.
        QTest::newRow("Windows-1252, a byte a character")
            << QString() << e << qsizetype(3000) << true << 3000 - mostThatRead({}, e);
    }
    void tooFastToRead() {
        QFETCH(QString, prefix);
        QFETCH(QString, unit);
        QFETCH(qsizetype, count);
        QFETCH(bool, windows1252);
        QFETCH(qsizetype, shortenBy);
        QTemporaryDir dir;
        const QString line = repeated(prefix, unit, count);
        // toLatin1() serves for Windows-1252 because the two agree on the letters used here; they
        // differ from 0x80 to 0x9F, so a row with a character from that range, such as the euro
        // sign, would need another conversion.
        const QByteArray bytes = windows1252 ? line.toLatin1() : line.toUtf8();
        const QString path = write(dir, "[Main]\nScrollingInfo=" + bytes + "\n");
        // The file has only one key, so the lint also warns of the missing ones; the filter leaves
        // those out.
        const QStringList found = formatted(path).filter("too fast");
        if (shortenBy == 0) {
            QCOMPARE(found, QStringList());
            return;
        }
        const bool cut = bytes.size() > 2047;
        // The expected width is that of the kept bytes alone, decoded before they are measured.
        // `cut` tells the decoder that the last character may be incomplete.
        const int width = lineWidth(quarvel::decodeInfoText(bytes.left(2047), cut));
        // Of a line longer than the part kept, the reader is told where to end it, and that
        // pixels are counted of the part kept alone.
        const QString excess =
            cut ? QStringLiteral(", to its first %1 (the 2047 bytes the ticker keeps of it are %2 "
                                 "pixels too wide)")
                      .arg(count - shortenBy)
                      .arg(width - kReadableWidth)
                : QStringLiteral(" (%1 pixels)").arg(width - kReadableWidth);
        // The list must hold this one line and no second. The numbers come from the width: a line
        // of 1800 pixels moves (1800 + 200) / 200 = 10.0 pixels a step and, at ten steps a second,
        // 100 a second, and is 1800 - 1400 = 400 pixels too wide.
        QCOMPARE(found,
                 QStringList(QStringLiteral(
                                 "F:2: warning: ScrollingInfo scrolls too fast to read: %1 pixels "
                                 "a step (%2 a second), where a reader follows at most 8 pixels a "
                                 "step; shorten it by about %3 %4")
                                 .arg((width + 200) / 200.0, 0, 'f', 1)
                                 .arg((width + 200) / 20.0, 0, 'f', 0)
                                 .arg(shortenBy)
                                 .arg(shortenBy == 1 ? "character" : "characters") +
                             excess));
        // Taken off as advised, the line reads, and whole.
        const QByteArray shortened =
            windows1252 ? line.left(line.size() - shortenBy * unit.size()).toLatin1()
                        : line.left(line.size() - shortenBy * unit.size()).toUtf8();
        // Whole units are taken off the line as first written, not off the 2047 bytes kept,
        // because that is how the advice counts.
        const QString fixed = write(dir, "[Main]\nScrollingInfo=" + shortened + "\n");
        // This filter is wider than the one above: the shortened line may draw no finding at all,
        // neither for its speed nor for its length in bytes.
        QCOMPARE(formatted(fixed).filter("ScrollingInfo"), QStringList());
    }

    void previewSaysHowFastTheLineMoves_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("advice"); // the second line, if any
        QTest::newRow("a line that reads") << "<b>Sale:</b> studs" << QString();
        // The row holds only while 300 letters are wider than 1400 pixels, that is, while the
        // letter is wider than about 4.7 pixels.
        QTest::newRow("too fast") << QString(300, 'x')
                                  << "That is too fast to read (at most 8 pixels a step): "
                                     "shorten it by about " +
                                         QString::number(300 - mostThatRead({}, "x")) +
                                         " characters.\n";
    }
    void previewSaysHowFastTheLineMoves() {
        QFETCH(QString, line);
        QFETCH(QString, advice);
        QTemporaryDir dir;
        QProcess run;
        run.start(QStringLiteral(QUARVEL_INFO_BIN),
                  {"preview", write(dir, "[Main]\nScrollingInfo=" + line.toUtf8() + "\n"), "-o",
                   dir.filePath("x.png"), "--view", "minimum"});
        // Returns false if the program does not start or takes longer than 20 seconds, so the exit
        // code and the output are looked at only after it has ended.
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(run.exitCode(), 0);
        const int width = lineWidth(line);
        // The whole output is compared, so a line that reads must give this one sentence and no
        // advice. A width of 300 pixels gives (300 + 200) / 200 = 2.5 pixels a step and 25 a
        // second.
        QCOMPARE(QString::fromUtf8(run.readAllStandardOutput()),
                 QStringLiteral("The scrolling line is %1 pixels wide and moves %2 pixels a step "
                                "(%3 a second).\n")
                         .arg(width)
                         .arg((width + 200) / 200.0, 0, 'f', 1)
                         .arg((width + 200) / 20.0, 0, 'f', 0) +
                     advice);
    }

    void previewMatchesTheRealWindow_data() {
        QTest::addColumn<QString>("view");
        QTest::newRow("minimum") << "minimum";
        QTest::newRow("full") << "full";
    }
    // Draws the same sample twice, once by the preview program into a PNG and once by the ticker's
    // form in this process, and wants the same pixels. A change to how the window is drawn
    // therefore has to show in both.
    void previewMatchesTheRealWindow() {
        QFETCH(QString, view);
        QTemporaryDir dir;
        const QString sample = QStringLiteral(QUARVEL_SOURCE_DIR "/examples/info.txt");
        const QString out = dir.filePath("preview.png");
        // Waits for the program to end and returns its exit code; a program that cannot be started
        // gives a negative number and fails here as well.
        QCOMPARE(QProcess::execute(QStringLiteral(QUARVEL_INFO_BIN),
                                   {"preview", sample, "-o", out, "--view", view}),
                 0);

        // The real window, as the ticker shows the sample from its data folder.
        QFile::remove(quarvel::content::infoFilePath());
        // QFile::copy() refuses to overwrite a file, hence the removal before it, whose result
        // does not matter as there may be nothing to remove. The copy has to be in place before
        // DisplayInfo().
        QVERIFY(QFile::copy(sample, quarvel::content::infoFilePath()));
        TTickerForm form(testing::kQuietTicker);
        form.DisplayInfo();
        // The preview was run without a step, so the pictures agree only if its default is
        // kCentredStep too. The line is moved one step at a time and the test must meet that exact
        // step, or the loop does not end.
        while (form.LMDScrollText1->step() != quarvel::scroll::kCentredStep)
            form.LMDScrollText1->advance();
        if (view == "full")
            form.ToggleView();
        // Both pictures are brought to one pixel format, since QImage treats images of different
        // formats as unequal even where they look the same.
        const QImage expected = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage preview = QImage(out).convertToFormat(QImage::Format_RGB32);
        // Comes before the pixels so that a wrong view, or a PNG that did not load and has no
        // size, shows up as a plain difference in size.
        QCOMPARE(preview.size(), view == "full" ? QSize(216, 586) : QSize(216, 40));
        QCOMPARE(preview, expected);
    }

    // Keeps the two failures apart for scripts that call the program: exit code 1 with a reason on
    // the error output for a file that cannot be drawn, and 2 for the call with step 300, which
    // lies beyond a pass of 200 steps.
    void previewSaysWhyItCannotDraw() {
        QTemporaryDir dir;
        QProcess run;
        run.start(QStringLiteral(QUARVEL_INFO_BIN),
                  {"preview", write(dir, "[Main]\n"), "-o", dir.filePath("x.png")});
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(run.exitCode(), 1);
        QVERIFY(run.readAllStandardError().contains("without entries"));
        QCOMPARE(QProcess::execute(QStringLiteral(QUARVEL_INFO_BIN),
                                   {"preview", "x.txt", "--step", "300", "-o", "y.png"}),
                 2);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the code moc
// generates for it has to be included below, after the class is complete.
QUARVEL_TEST_MAIN(TestLint)
#include "tst_lint.moc"
