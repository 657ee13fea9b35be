#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "InfoLint.h"
#include "ScrollLayout.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "content.h"

namespace {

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
    for (const char* link : {"Link1", "Link2", "Link3", "Link5", "Link6", "Link7", "Link8"})
        file += QByteArray(link) + "=https://www.quarvel.example/" + link + "\n";
    return file + extra;
}

QStringList formatted(const QString& path) {
    QStringList lines;
    for (const quarvel::lint::Finding& finding : quarvel::lint::check(path))
        lines.append(quarvel::lint::format("F", finding));
    return lines;
}

} // namespace

class TestLint : public QObject {
    Q_OBJECT
private slots:
    void cleanFilesDrawNoFinding() {
        QTemporaryDir dir;
        QCOMPARE(formatted(write(dir, complete())), QStringList());
        // Mail and bare www. addresses open as well.
        QByteArray others = complete();
        others.replace("Link1=https://www.quarvel.example/Link1", "Link1=mailto:a@quarvel.example");
        others.replace("Link2=https://www.quarvel.example/Link2", "Link2=WWW.quarvel.example");
        QCOMPARE(formatted(write(dir, others)), QStringList());
        QCOMPARE(formatted(QStringLiteral(QUARVEL_SOURCE_DIR "/examples/info.txt")), QStringList());
    }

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
        QTest::newRow("Link4 is not read")
            << complete("Link4=https://x/\n")
            << "F:45: warning: the ticker does not read Link4; did you mean Link1?" << false;
        QTest::newRow("missing key")
            << QByteArray("[Main]\nContent1=x\n")
            << "F:1: warning: Content7 is missing: its label will be blank" << false;
        QTest::newRow("missing link")
            << QByteArray("[Main]\nContent1=x\n")
            << "F:1: warning: Link5 is missing: its link label opens nothing" << false;
        QTest::newRow("a repeated section")
            << complete("[main]\nContent1=second\n")
            << "F:45: warning: [main] appears again: the ticker reads only the first, on line 1, "
               "and ignores this one whole"
            << false;
        QTest::newRow("entries only in a repeated section")
            << QByteArray("[Main]\n[Other]\nx=1\n[Main]\nContent1=x\n")
            << "F:1: error: [Main] has no entries: the ticker will ignore this file" << true;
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
        QTest::newRow("right-to-left headline cut off at its left end")
            << QByteArray("[Main]\nContent1=\xD7\x9B\xD7\x95\xD7\xaa\xD7\xA8\xD7\xAA "
                          "\xD7\x90\xD7\xA8\xD7\x95\xD7\x9B\xD7\x94 \xD7\x9E\xD7\x90\xD7\x93 "
                          "\xD7\x9C\xD7\xA8\xD7\xA6\xD7\x95\xD7\xA2\xD7\x94 "
                          "\xD7\x94\xD7\x96\xD7\x90\xD7\xAA\n")
            << "F:2: warning: Content1 is cut off at its left end, since it starts at the "
               "window's edge:"
            << false;
        QTest::newRow("lone ampersand") << QByteArray("[Main]\nContent2=Nuts & bolts\n")
                                        << "F:2: warning: Content2: a lone \"&\" underlines \" \" "
                                           "and is not drawn; write \"&&\" for an ampersand"
                                        << false;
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
        QTest::newRow("bytes that are not text") << QByteArray("[Main]\nContent2=caf\x81\n")
                                                 << "F:2: warning: Content2 holds the byte 0x81, "
                                                    "which is neither UTF-8 nor Windows-1252 text"
                                                 << false;
        QTest::newRow("Windows-1252 text is fine, a control byte is not")
            << QByteArray("[Main]\nContent2=caf\xE9\x01\n")
            << "F:2: warning: Content2 holds the byte 0x01, which is neither UTF-8 nor "
               "Windows-1252 text"
            << false;
        QTest::newRow("duplicate key")
            << QByteArray("[Main]\nContent2=a\ncontent2=b\n")
            << "F:3: warning: content2 appears again; the first, on line 2, wins" << false;
        QTest::newRow("line without =")
            << QByteArray("[Main]\nContent2=a\njust words\n")
            << "F:3: warning: a line without \"=\" is no entry and is ignored" << false;
        QTest::newRow("entry before any section")
            << QByteArray("Content2=a\n[Main]\nContent1=b\n")
            << "F:1: warning: Content2 stands before any section and is ignored" << false;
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
        QVERIFY2(present, qPrintable(found.join('\n')));
        QCOMPARE(quarvel::lint::hasErrors(quarvel::lint::check(path)), error);
    }

    void previewMatchesTheRealWindow_data() {
        QTest::addColumn<QString>("view");
        QTest::newRow("minimum") << "minimum";
        QTest::newRow("full") << "full";
    }
    void previewMatchesTheRealWindow() {
        QFETCH(QString, view);
        QTemporaryDir dir;
        const QString sample = QStringLiteral(QUARVEL_SOURCE_DIR "/examples/info.txt");
        const QString out = dir.filePath("preview.png");
        QCOMPARE(QProcess::execute(QStringLiteral(QUARVEL_INFO_BIN),
                                   {"preview", sample, "-o", out, "--view", view}),
                 0);

        // The real window, as the ticker shows the sample from its data folder.
        QFile::remove(quarvel::content::infoFilePath());
        QVERIFY(QFile::copy(sample, quarvel::content::infoFilePath()));
        TTickerForm form(testing::kQuietTicker);
        form.DisplayInfo();
        while (form.LMDScrollText1->step() != quarvel::scroll::kCentredStep)
            form.LMDScrollText1->advance();
        if (view == "full")
            form.ToggleView();
        const QImage expected = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage preview = QImage(out).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(preview.size(), view == "full" ? QSize(216, 586) : QSize(216, 40));
        QCOMPARE(preview, expected);
    }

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

QUARVEL_TEST_MAIN(TestLint)
#include "tst_lint.moc"
