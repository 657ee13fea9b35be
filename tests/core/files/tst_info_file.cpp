// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>

#include "TestFiles.h"
#include "TestMain.h"
#include "files/ProfileFile.h"
#include "files/TextCodec.h"

using quarvel::ProfileFile;
using State = ProfileFile::State;

namespace {

// A second call with the same folder and name replaces the file, which readsTheFileAsItIsNow
// relies on.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes,
                  const char* name = "info.txt") {
    const QString path = dir.filePath(name);
    testing::writeFile(path, bytes);
    return path;
}

} // namespace

// Pins down how ProfileFile reads and writes files of sections and keys, and how decodeInfoText()
// turns the bytes it reads into text. The first section of a name and the first entry of a key
// count, both for reading and for writing, so a value written is the value read back. Values pass
// as raw bytes, cut at 2047, and wasCut() tells the decoder whether an incomplete last character
// may be dropped. Tests that need files make them in a temporary folder of their own, so they can
// run in any order.
class TestInfoFile : public QObject {
    Q_OBJECT
private slots:
    void readsByTheProfileRules_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value"); // "<none>": the key reads as missing

        // The state goes through the table as an int, which QtTest can store and print without the
        // enum being declared to it.
        const auto present = int(State::Present);
        QTest::newRow("plain entry") << QByteArray("[Main]\nContent1=Weekly news\n") << present
                                     << QByteArray("Content1") << QByteArray("Weekly news");
        QTest::newRow("section and key in any case")
            << QByteArray("[mAIN]\ncontent1=x\n") << present << QByteArray("CONTENT1")
            << QByteArray("x");
        QTest::newRow("value is the rest after the first =")
            << QByteArray("[Main]\nLink1=http://a/?b=c=d\n") << present << QByteArray("Link1")
            << QByteArray("http://a/?b=c=d");
        QTest::newRow("blanks around names and value dropped")
            << QByteArray("  [ Main ]  \n\t Content2 \t=  two words  \n") << present
            << QByteArray("Content2") << QByteArray("two words");
        // Blanks are dropped outside the quotes only, so quoting is the way to keep them at the
        // ends of a value.
        QTest::newRow("matching quotes removed")
            << QByteArray("[Main]\nContent3=\" padded \"\n") << present << QByteArray("Content3")
            << QByteArray(" padded ");
        QTest::newRow("single quotes removed") << QByteArray("[Main]\nContent3='x'\n") << present
                                               << QByteArray("Content3") << QByteArray("x");
        QTest::newRow("unmatched quotes kept") << QByteArray("[Main]\nContent3=\"x'\n") << present
                                               << QByteArray("Content3") << QByteArray("\"x'");
        // The one character is both first and last and must not be taken for a pair.
        QTest::newRow("a lone quote kept") << QByteArray("[Main]\nContent3=\"\n") << present
                                           << QByteArray("Content3") << QByteArray("\"");
        QTest::newRow("CR LF line ends") << QByteArray("[Main]\r\nContent1=a\r\nContent2=b\r\n")
                                         << present << QByteArray("Content1") << QByteArray("a");
        QTest::newRow("no line end at the end") << QByteArray("[Main]\nContent1=last") << present
                                                << QByteArray("Content1") << QByteArray("last");
        // Left in front of the bracket, the mark would keep the first line from being seen as a
        // header.
        QTest::newRow("UTF-8 byte-order mark")
            << QByteArray("\xEF\xBB\xBF[Main]\nContent1=x\n") << present << QByteArray("Content1")
            << QByteArray("x");
        // The length is given because the text has zero bytes in it, and without it QByteArray
        // would stop after the "[". Two bytes of mark and ten characters of two bytes make 22. The
        // é, stored as E9 00, comes out as UTF-8 C3 A9.
        QTest::newRow("UTF-16 file read as UTF-8")
            << QByteArray("\xFF\xFE[\0M\0a\0i\0n\0]\0\n\0C\0=\0\xE9\0", 22) << present
            << QByteArray("C") << QByteArray("\xC3\xA9");
        // A lone E9 and the UTF-8 pair C3 A9 stand in one value, and both come through: reading
        // settles no encoding, which is left to decodeInfoText().
        QTest::newRow("bytes passed on unchanged")
            << QByteArray("[Main]\nContent1=caf\xE9 & \xC3\xA9\n") << present
            << QByteArray("Content1") << QByteArray("caf\xE9 & \xC3\xA9");
        QTest::newRow("comment lines are no entries")
            << QByteArray("[Main]\n;Content1=hidden\n") << int(State::NoEntries)
            << QByteArray("Content1") << QByteArray("<none>");
        QTest::newRow("semicolon inside a value is text")
            << QByteArray("[Main]\nContent1=a;b\n") << present << QByteArray("Content1")
            << QByteArray("a;b");
        QTest::newRow("lines without = are no entries")
            << QByteArray("[Main]\njust text\n") << int(State::NoEntries) << QByteArray("just text")
            << QByteArray("<none>");
        QTest::newRow("first of two equal keys wins")
            << QByteArray("[Main]\nContent1=first\ncontent1=second\n") << present
            << QByteArray("Content1") << QByteArray("first");
        // Sections of the same name are not merged: Content2 stands only under the second one and
        // reads as missing.
        QTest::newRow("a repeated section is not read")
            << QByteArray("[Main]\nContent1=a\n[Other]\nx=y\n[MAIN]\nContent2=b\n") << present
            << QByteArray("Content2") << QByteArray("<none>");
        QTest::newRow("the first section of a name is read")
            << QByteArray("[Main]\nContent1=a\n[MAIN]\nContent1=b\n") << present
            << QByteArray("Content1") << QByteArray("a");
        // The first [Main] decides even when it is empty; the entry under the later [main] does
        // not make the section present.
        QTest::newRow("an empty first section: absent, whatever follows")
            << QByteArray("[Main]\n[Other]\nx=y\n[main]\nContent1=x\n") << int(State::NoEntries)
            << QByteArray("Content1") << QByteArray("<none>");
        // Nothing after the "=" still makes an entry: the section is Present, and readString()
        // gives the empty value instead of the default it was passed.
        QTest::newRow("empty value equals a missing key")
            << QByteArray("[Main]\nContent1=\n") << present << QByteArray("Content1")
            << QByteArray("");
        QTest::newRow("missing key") << QByteArray("[Main]\nContent1=x\n") << present
                                     << QByteArray("Price1") << QByteArray("<none>");
        QTest::newRow("entries only in other sections")
            << QByteArray("[Other]\nContent1=x\n") << int(State::NoSection)
            << QByteArray("Content1") << QByteArray("<none>");
        // A line above the first header belongs to no section, so [Main] is found but has no
        // entries.
        QTest::newRow("entries before any header")
            << QByteArray("Content1=x\n[Main]\n") << int(State::NoEntries) << QByteArray("Content1")
            << QByteArray("<none>");
        QTest::newRow("a header alone") << QByteArray("[Main]\n") << int(State::NoEntries)
                                        << QByteArray("Content1") << QByteArray("<none>");
        QTest::newRow("empty file") << QByteArray() << int(State::NoSection)
                                    << QByteArray("Content1") << QByteArray("<none>");
        QTest::newRow("an empty key is no entry")
            << QByteArray("[Main]\n=x\n") << int(State::NoEntries) << QByteArray("")
            << QByteArray("<none>");
        QTest::newRow("3000 bytes cut to 2047")
            << "[Main]\nContent1=" + QByteArray(3000, 'v') + "\n"
            << present << QByteArray("Content1") << QByteArray(2047, 'v');
        // The limit itself: a value of exactly 2047 bytes loses nothing.
        QTest::newRow("2047 bytes kept whole")
            << "[Main]\nContent1=" + QByteArray(2047, 'v') + "\n"
            << present << QByteArray("Content1") << QByteArray(2047, 'v');
    }
    void readsByTheProfileRules() {
        QFETCH(QByteArray, file);
        QFETCH(int, state);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QTemporaryDir dir;
        ProfileFile reader(writeFile(dir, file));
        QCOMPARE(int(reader.state("Main")), state);
        QCOMPARE(reader.sectionExists("Main"), state == int(State::Present));
        // The default is a text no row has as its value, which tells a missing key from an empty
        // one.
        QCOMPARE(reader.readString("Main", key, "<none>"), value);
    }

    // A file of many keys, each written again later in the other case, and its section
    // repeated at the end: the first section and the first entry of each key still win.
    void readsAFileOfManyKeysByTheSameRules_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value"); // "<none>": the key reads as missing
        QTest::newRow("the first key")
            << QByteArray("Main") << QByteArray("K00001") << QByteArray("first 1");
        // The file has this key three times: as "first 20000", as "second 20000" in lower case,
        // and once more in the repeated section.
        QTest::newRow("the last key, asked in lower case")
            << QByteArray("main") << QByteArray("k20000") << QByteArray("first 20000");
        // Here the lower-case spelling comes first in the file, so it wins over "upper 500": order
        // decides, not case.
        QTest::newRow("a key first written in lower case")
            << QByteArray("MAIN") << QByteArray("L00500") << QByteArray("lower 500");
        QTest::newRow("a key only in the repeated section")
            << QByteArray("Main") << QByteArray("Late") << QByteArray("<none>");
        QTest::newRow("a key of another section")
            << QByteArray("other") << QByteArray("K00002") << QByteArray("other 2");
        // The O keys are written under [Other] only, so finding one here would mean that sections
        // run into each other.
        QTest::newRow("another section's key is not Main's")
            << QByteArray("Main") << QByteArray("O00003") << QByteArray("<none>");
        QTest::newRow("a cut value among them")
            << QByteArray("Main") << QByteArray("long") << QByteArray(2047, 'v');
    }
    void readsAFileOfManyKeysByTheSameRules() {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        // With the repeats and the other sections the file comes to 82,005 entries.
        constexpr int kKeys = 20000;
        // Pads to five digits, so 7 gives "00007" and the keys match those spelled out in the
        // rows.
        const auto number = [](int i) { return QByteArray::number(i).rightJustified(5, '0'); };
        QByteArray file = "[Main]\r\n";
        for (int i = 1; i <= kKeys; ++i)
            file += "K" + number(i) + "=first " + QByteArray::number(i) + "\r\n";
        file += "Long=" + QByteArray(3000, 'v') + "\r\n";
        for (int i = 1; i <= kKeys; ++i)
            file += "k" + number(i) + "=second " + QByteArray::number(i) + "\r\n";
        for (int i = 1; i <= 1000; ++i)
            file += "l" + number(i) + "=lower " + QByteArray::number(i) + "\r\n";
        for (int i = 1; i <= 1000; ++i)
            file += "L" + number(i) + "=upper " + QByteArray::number(i) + "\r\n";
        file += "[Other]\r\n";
        for (int i = 1; i <= kKeys; ++i)
            file += "K" + number(i) + "=other " + QByteArray::number(i) + "\r\nO" + number(i) +
                    "=o\r\n";
        // The first section again, in other case. Late is found nowhere else, and the other three
        // would change values the rows ask for if this part were read.
        file += "[mAIN]\r\nLate=late\r\nK00001=late\r\nk20000=late\r\nL00500=late\r\n";
        QTemporaryDir dir;
        ProfileFile reader(writeFile(dir, file));
        QVERIFY(reader.sectionExists(section));
        QCOMPARE(reader.readString(section, key, "<none>"), value);
        // The expected answer follows from the length: only the row of 2047 bytes reaches the
        // limit, and the other values are far shorter.
        QCOMPARE(reader.wasCut(section, key), value.size() == ProfileFile::kMaxValue);
    }

    // Four cases of one path each: no file, a folder, a file another handle has locked, and the
    // same file once the lock is gone.
    void missingLockedAndUnreadableFilesHaveNoDocument() {
        QTemporaryDir dir;
        ProfileFile missing(dir.filePath("nothing.txt"));
        QCOMPARE(missing.state("Main"), State::Missing);

        // A folder exists, so it is not Missing, but it cannot be read as a file; readError() then
        // has to give a reason.
        ProfileFile folder(dir.path());
        QCOMPARE(folder.state("Main"), State::Unreadable);
        QVERIFY(!folder.readError().isEmpty());

        const QString path = writeFile(dir, "[Main]\nContent1=x\n");
        QFile writer(path);
        // ReadWrite leaves the content in place, where WriteOnly would empty the file before the
        // lock is tested.
        QVERIFY(writer.open(QIODevice::ReadWrite));
        // A flock lock belongs to the open file, not to the process, so it also holds against the
        // reader's own open in this same test. LOCK_NB makes a lock that cannot be had fail at
        // once instead of hanging.
        QCOMPARE(::flock(writer.handle(), LOCK_EX | LOCK_NB), 0); // a download at work
        ProfileFile locked(path);
        QCOMPARE(locked.state("Main"), State::Locked);
        // The entry is in the file all the same; a locked file is treated as having no sections.
        QVERIFY(!locked.sectionExists("Main"));
        ::flock(writer.handle(), LOCK_UN);
        // The writer still has the file open, so it was the lock and not the open handle that kept
        // the reader out.
        ProfileFile free(path);
        QVERIFY(free.sectionExists("Main"));
    }

    // Two readers of one path, made one after the other, share nothing: the second sees the new
    // content.
    void readsTheFileAsItIsNow() {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "[Main]\nContent1=old\n");
        QCOMPARE(ProfileFile(path).readString("Main", "Content1"), QByteArray("old"));
        writeFile(dir, "[Main]\nContent1=new\n");
        QCOMPARE(ProfileFile(path).readString("Main", "Content1"), QByteArray("new"));
    }

    void writesOneKey_data() {
        QTest::addColumn<QByteArray>("before"); // "<missing>": no file
        QTest::addColumn<QByteArray>("after");
        // With no line ends in the file to go by, CR LF is written; the rows below show that a
        // file with LF keeps LF.
        QTest::newRow("new file") << QByteArray("<missing>")
                                  << QByteArray("[Main]\r\nAlwaysAutorun=0\r\n");
        QTest::newRow("empty file")
            << QByteArray("") << QByteArray("[Main]\r\nAlwaysAutorun=0\r\n");
        // The key keeps the spelling it has in the file, while the blanks around the key and the
        // value go. The comment and the neighbouring lines stay byte for byte.
        QTest::newRow("replaced in place, other lines kept")
            << QByteArray("; mine\r\n[Main]\r\nA=1\r\n  alwaysautorun = 1 \r\nB=2\r\n")
            << QByteArray("; mine\r\n[Main]\r\nA=1\r\nalwaysautorun=0\r\nB=2\r\n");
        // The new line goes right after A=1, ahead of the blank line that sets the next section
        // apart.
        QTest::newRow("added after the section's last entry")
            << QByteArray("[Main]\nA=1\n\n[Other]\nx=y\n")
            << QByteArray("[Main]\nA=1\nAlwaysAutorun=0\n\n[Other]\nx=y\n");
        QTest::newRow("added to a section without entries")
            << QByteArray("[main]\r\n[Other]\r\n")
            << QByteArray("[main]\r\nAlwaysAutorun=0\r\n[Other]\r\n");
        QTest::newRow("missing section appended")
            << QByteArray("[Other]\nx=y\n")
            << QByteArray("[Other]\nx=y\n[Main]\nAlwaysAutorun=0\n");
        // The last line has to be ended first, or the new header would become part of the value:
        // "x=y[Main]".
        QTest::newRow("last line without a line end")
            << QByteArray("[Other]\r\nx=y")
            << QByteArray("[Other]\r\nx=y\r\n[Main]\r\nAlwaysAutorun=0\r\n");
        QTest::newRow("only the first of two equal keys")
            << QByteArray("[Main]\nAlwaysAutorun=1\nAlwaysAutorun=2\n")
            << QByteArray("[Main]\nAlwaysAutorun=0\nAlwaysAutorun=2\n");
        // An entry changed under the second [main] would never be read back, as reading stops at
        // the first.
        QTest::newRow("of a repeated section, the first is written")
            << QByteArray("[Main]\nA=1\n[Other]\nx=y\n[main]\nAlwaysAutorun=1\n")
            << QByteArray("[Main]\nA=1\nAlwaysAutorun=0\n[Other]\nx=y\n[main]\nAlwaysAutorun=1\n");
        QTest::newRow("key in another section untouched")
            << QByteArray("[Other]\nAlwaysAutorun=1\n[Main]\nA=1\n")
            << QByteArray("[Other]\nAlwaysAutorun=1\n[Main]\nA=1\nAlwaysAutorun=0\n");
        // E9 FF is no valid UTF-8, so a write that went through decoded text would damage this
        // line.
        QTest::newRow("byte-order mark and odd bytes kept")
            << QByteArray("\xEF\xBB\xBF[Main]\nAlwaysAutorun=1\nZ=\xE9\xFF\n")
            << QByteArray("\xEF\xBB\xBF[Main]\nAlwaysAutorun=0\nZ=\xE9\xFF\n");
    }
    void writesOneKey() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        // For "<missing>" only the path is made, so writeString() has to create the file itself.
        const QString path = before == "<missing>" ? dir.filePath("ticker.ini")
                                                   : writeFile(dir, before, "ticker.ini");
        QString error;
        QVERIFY2(ProfileFile::writeString(path, "Main", "AlwaysAutorun", "0", &error),
                 qPrintable(error));
        QCOMPARE(testing::readFile(path), after);
        // Read back by the reading rules, which shows that the entry written is the one that
        // counts, also where keys or sections repeat.
        QCOMPARE(ProfileFile(path).readString("Main", "AlwaysAutorun"), QByteArray("0"));
    }

    void refusesWhatCannotBeOneEntryOrWritten() {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "[Main]\nA=1\n", "ticker.ini");
        QString error;
        // The line break would end the entry, and the rest of the value would stand in the file as
        // a header of its own.
        QVERIFY(!ProfileFile::writeString(path, "Main", "A", "1\n[Evil]", &error));
        // The first "=" ends the key, so this would read back as key A with the value "B=1".
        QVERIFY(!ProfileFile::writeString(path, "Main", "A=B", "1", &error));
        QCOMPARE(testing::readFile(path), QByteArray("[Main]\nA=1\n"));
        // Missing folders are not made for the file; the write fails and says so.
        QVERIFY(!ProfileFile::writeString(dir.filePath("no/such/folder/ticker.ini"), "Main", "A",
                                          "0", &error));
        QVERIFY(error.contains("cannot be written"));
    }

    void decodesInfoTextForDisplay_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Whether the bytes lost their end when read. It matters only for an incomplete last
        // character: dropped if cut, otherwise a sign that the text is not UTF-8.
        QTest::addColumn<bool>("wasCut");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("Item one") << false << QString("Item one");
        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << false
                               << QString::fromUtf8("café €");
        // The E9 with a blank after it is no UTF-8, so the whole value is read as Windows-1252,
        // where 80 is the euro sign and 96 the dash.
        QTest::newRow("Windows-1252")
            << QByteArray("caf\xE9 \x80 \x96") << false << QString::fromUtf8("café € –");
        // Bytes that Windows-1252 leaves open become the code points of the same number, so no
        // byte is lost.
        QTest::newRow("unassigned 1252 bytes")
            << QByteArray("\x81\x9D\xE9") << false << QString::fromUtf16(u"\u0081\u009D\u00E9");
        // E2 82 are the first two of the euro sign's three bytes; they go, and the text before
        // them stays UTF-8.
        QTest::newRow("UTF-8 cut in its last character")
            << QByteArray("price \xE2\x82") << true << QString("price ");
        // E9 could also begin a three-byte character, but nothing was cut, so it is taken as the
        // letter é.
        QTest::newRow("uncut: a 1252 letter at the end")
            << QByteArray("Caf\xE9") << false << QString::fromUtf8("Café");
        // C0 AF would be "/" in two bytes, a form UTF-8 forbids, so both bytes are read as
        // Windows-1252.
        QTest::newRow("overlong form is no UTF-8")
            << QByteArray("\xC0\xAF") << false << QString::fromUtf16(u"\u00C0\u00AF");
        // ED A0 80 would be U+D800, half of a surrogate pair and no character. Read as
        // Windows-1252 it is í, a no-break space and the euro sign.
        QTest::newRow("surrogate is no UTF-8")
            << QByteArray("\xED\xA0\x80") << false << QString::fromUtf16(u"\u00ED\u00A0\u20AC");
    }
    void decodesInfoTextForDisplay() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, wasCut);
        QFETCH(QString, text);
        QCOMPARE(quarvel::decodeInfoText(bytes, wasCut), text);
    }

    void knowsWhichValuesItCut() {
        QTemporaryDir dir;
        // A is just at the limit and B one byte over it. C takes 2049 bytes in the file but 2047
        // once its quotes are off.
        ProfileFile reader(writeFile(dir, "[Main]\nA=" + QByteArray(2047, 'a') +
                                              "\nB=" + QByteArray(2048, 'b') + "\nC=\"" +
                                              QByteArray(2047, 'c') + "\"\nD=short\n"));
        QVERIFY(!reader.wasCut("Main", "A")); // exactly the limit: whole
        QVERIFY(reader.wasCut("main", "b"));
        QVERIFY(!reader.wasCut("Main", "C")); // the quotes do not count
        QVERIFY(!reader.wasCut("Main", "D"));
        // A key or a section that is not there reads as not cut, so a caller need not check for it
        // first.
        QVERIFY(!reader.wasCut("Main", "Missing"));
        QVERIFY(!reader.wasCut("Other", "A"));
    }

    void aValueCutInsideACharacterStillShows() {
        QTemporaryDir dir;
        // 2046 bytes of ASCII and a two-byte character: the cut falls inside it.
        const QString path =
            writeFile(dir, "[Main]\nContent1=" + QByteArray(2046, 'a') + "\xC3\xA9\n");
        const QByteArray value = ProfileFile(path).readString("Main", "Content1");
        // The 2046 letters and C3, the first byte of é; its second byte, A9, is lost.
        QCOMPARE(value.size(), 2047);
        // The lone C3 is dropped because the value is said to be cut. With false, the bytes would
        // be read as Windows-1252 and end in "Ã".
        QCOMPARE(quarvel::decodeInfoText(value, true), QString(2046, 'a'));
    }
};

QUARVEL_TEST_MAIN(TestInfoFile)
#include "tst_info_file.moc"
