// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/file.h>

#include "TestFiles.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "files/Paths.h"
#include "info/content.h"

namespace {

// The 25 content labels, then the 10 price labels.
QList<TLabel*> contentAndPriceLabels(const TTickerForm& form) {
    // The order fixes the indexes the tests count on: content label n sits at n - 1 and price
    // label n at 24 + n. So mid(1) leaves out the headline, and labels[25] is the first price.
    QList<TLabel*> labels;
    for (int i = 1; i <= 25; ++i)
        labels.append(form.contentLabel(i));
    for (int i = 1; i <= 10; ++i)
        labels.append(form.priceLabel(i));
    return labels;
}

// Number 4 is left out, which gives seven targets: Link5 stands at index 3 and Link8 at index 6.
QStringList links(const TTickerForm& form) {
    return {form.linkTarget(1), form.linkTarget(2), form.linkTarget(3), form.linkTarget(5),
            form.linkTarget(6), form.linkTarget(7), form.linkTarget(8)};
}

} // namespace

// A test here writes the info file first, then builds its own TickerFixture, so that the window
// and the log start fresh, and then refreshes the window and compares captions, link targets and
// log entries. The files on disk are the state the tests share, which is why cleanup() removes
// them after each one.
class TestDisplayInfo : public QObject {
    Q_OBJECT
    QString info;
    QString seed;

private slots:
    void initTestCase() {
        info = quarvel::content::infoFilePath();
        seed = quarvel::content::seedFilePath();
        // Stops the whole run before any test, since the tests overwrite the seed file and
        // cleanup() deletes it, whoever put it there.
        QVERIFY2(!QFile::exists(seed), "no seed file may lie beside the test program");
    }
    void cleanup() {
        QFile::remove(info);
        QFile::remove(seed);
    }

    void aDocumentWithOnlyTheHeadlineBlanksEverythingElse() {
        testing::writeFile(info, "[Main]\r\nContent1=Weekly\r\n");
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        quarvel::content::InfoDocument stale;
        // Gives the window a link to lose. On a fresh window the targets are empty anyway, and the
        // last check could not tell blanking from doing nothing.
        stale.links[0] = "stale";
        form.DisplayDocument(stale);
        form.DisplayInfo();
        // A single entry for two calls: DisplayInfo logs the refresh, while DisplayDocument by
        // itself adds nothing.
        QCOMPARE(ticker.logMessages(), QStringList{" : displaying new info"});
        QVERIFY(form.LMDScrollText1->isScrolling());
        QCOMPARE(form.LMDScrollText1->lines(), QStringList{""});
        QCOMPARE(form.content1->caption(), QString("Weekly"));
        for (TLabel* label : contentAndPriceLabels(form).mid(1))
            QVERIFY2(label->caption().isEmpty(), qPrintable(label->name()));
        QCOMPARE(form.Content14->width(), 0);  // auto-sized to its empty text
        QCOMPARE(form.Content4->width(), 135); // fixed
        QCOMPARE(links(form), QStringList(7, QString()));
    }

    void everyKeyReachesItsLabelOrTarget() {
        QByteArray file = "[Main]\nScrollingInfo=<b>Today:</b> news\n";
        for (int i = 1; i <= 25; ++i)
            file += "Content" + QByteArray::number(i) + "=c" + QByteArray::number(i) + "\n";
        for (int i = 1; i <= 10; ++i)
            file += "Price" + QByteArray::number(i) + "=p" + QByteArray::number(i) + "\n";
        // Link4 is written like the others but must not push them out of place: the fourth target
        // compared below is l5, not l4.
        for (int i : {1, 2, 3, 4, 5, 6, 7, 8})
            file += "Link" + QByteArray::number(i) + "=http://l" + QByteArray::number(i) + "/\n";
        testing::writeFile(info, file);
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.DisplayInfo();
        const QList<TLabel*> labels = contentAndPriceLabels(form);
        for (int i = 0; i < 25; ++i)
            QCOMPARE(labels[i]->caption(), QString("c%1").arg(i + 1));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(labels[25 + i]->caption(), QString("p%1").arg(i + 1));
        QCOMPARE(links(form), (QStringList{"http://l1/", "http://l2/", "http://l3/", "http://l5/",
                                           "http://l6/", "http://l7/", "http://l8/"}));
        QCOMPARE(form.LMDScrollText1->lines(), QStringList{"<b>Today:</b> news"});
        QCOMPARE(form.content1->width(), TLabel::textWidth(form.content1->font().font, "c1"));
    }

    void noDocumentChangesNothing_data() {
        QTest::addColumn<QByteArray>("file"); // "<none>": no file at all
        QTest::newRow("a [Main] header alone") << QByteArray("[Main]\n");
        QTest::newRow("entries in another section") << QByteArray("[Other]\nContent1=x\n");
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("no file") << QByteArray("<none>");
    }
    void noDocumentChangesNothing() {
        QFETCH(QByteArray, file);
        // The marker keeps a missing file apart from an empty one, which is written with no bytes.
        if (file != "<none>")
            testing::writeFile(info, file);
        // The seed is there to be left alone. Were the seed step to run without a document on
        // show, the file would be gone at the last check.
        testing::writeFile(seed, "[Main]\nContent1=seed\n");
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.DisplayInfo();
        QCOMPARE(ticker.logMessages().size(), 0);
        // "No info" is the caption the window has before any document was shown, so finding it
        // here means that no label was blanked either.
        QCOMPARE(form.content1->caption(), QString("No info"));
        QVERIFY(!form.LMDScrollText1->isScrolling());
        QVERIFY2(QFile::exists(seed), "no seed step without a document");
    }

    void valuesStayWhenTheFileVanishesOrIsLocked() {
        testing::writeFile(info, "[Main]\nContent1=kept\nLink1=http://kept/\n");
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.DisplayInfo();
        QFile::remove(info);
        form.DisplayInfo();
        QCOMPARE(form.content1->caption(), QString("kept"));
        QCOMPARE(form.linkTarget(1), QString("http://kept/"));

        testing::writeFile(info, "[Main]\nContent1=new\n");
        QFile held(info);
        QVERIFY(held.open(QIODevice::ReadWrite));
        // A flock lock belongs to the opened file, so it also shuts out a second opening of the
        // same file within this process, as DisplayInfo makes. LOCK_NB lets the test fail instead
        // of hang if the lock is already taken.
        QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0); // a download writes it
        form.DisplayInfo();
        QCOMPARE(form.content1->caption(), QString("kept"));
        // Three refreshes, one entry: those that met a missing and a locked file gave up before
        // logging or touching a label.
        QCOMPARE(ticker.logMessages().size(), 1);
    }

    void eachRefreshLogsOnceAndKeepsTheScrollStep() {
        testing::writeFile(info, "[Main]\nScrollingInfo=first\n");
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.DisplayInfo();
        // Moves the line by hand to step 40. Both later refreshes have to leave that number alone,
        // even the one that brings a longer text, or the line would jump back at every update.
        for (int i = 0; i < 40; ++i)
            form.LMDScrollText1->advance();
        form.DisplayInfo(); // the same document again
        testing::writeFile(info, "[Main]\nScrollingInfo=second, longer\n");
        form.DisplayInfo();
        QCOMPARE(ticker.logMessages().size(), 3);
        QCOMPARE(form.LMDScrollText1->step(), 40);
        QCOMPARE(form.LMDScrollText1->lines(), QStringList{"second, longer"});
    }

    void longAndEncodedValues() {
        // Values are limited to 2047 bytes, counted before decoding. Content1 loses 953 of its
        // 3000. Content4 has 2048, so the cut leaves the first byte of a two-byte letter, which is
        // dropped and not shown as a letter of its own. Content2 is not valid UTF-8 and is read as
        // Windows-1252, so it gives the same word as Content3.
        testing::writeFile(info, "[Main]\nContent1=" + QByteArray(3000, 'x') +
                                     "\nContent2=Caf\xE9\nContent3=Caf\xC3\xA9\nContent4=" +
                                     QByteArray(2046, 'a') +
                                     "\xC3\xA9\nContent5=" + QByteArray(2046, 'a') + "\xE9\n");
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.DisplayInfo();
        QCOMPARE(form.content1->caption(), QString(2047, 'x'));
        QCOMPARE(form.content2->caption(), QString::fromUtf8("Café"));
        QCOMPARE(form.Content3->caption(), QString::fromUtf8("Café"));
        QCOMPARE(form.Content4->caption(), QString(2046, 'a')); // cut inside the é
        // Exactly 2047 bytes, not cut: the last one is a Windows-1252 letter.
        QCOMPARE(form.Content5->caption(), QString(2046, 'a') + QChar(0xE9));
    }

    void theSeedReplacesTheInfoFileAfterItWasShown() {
        testing::writeFile(info, "[Main]\nContent1=stored\n");
        testing::writeFile(seed, "[Main]\nContent1=seeded\n");
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        // One call does two things in order: it shows the stored document, then moves the seed
        // into its place. The seeded text therefore appears only with the next refresh.
        form.DisplayInfo();
        QCOMPARE(form.content1->caption(), QString("stored"));
        QCOMPARE(testing::readFile(info), QByteArray("[Main]\nContent1=seeded\n"));
        QVERIFY(!QFile::exists(seed));
        form.DisplayInfo(); // the seed is gone: nothing more happens
        QCOMPARE(form.content1->caption(), QString("seeded"));
        QCOMPARE(testing::readFile(info), QByteArray("[Main]\nContent1=seeded\n"));
    }

    void theInfoFileIsNeverDeletedWhenItIsTheSeed() {
        // The program's folder is the data folder: seed and info file are one file.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        QTemporaryDir other;
        // Makes the data folder a link to the program's folder, so that the info file and the seed
        // are one file under two paths. Replacing one by the other and then removing the seed
        // would delete the only copy.
        QVERIFY(QFile::link(quarvel::programFolder(), other.filePath("Quarvel")));
        qputenv("XDG_DATA_HOME", other.path().toLocal8Bit());
        // The path is asked for again because the member info still holds the one from before the
        // variable was changed.
        testing::writeFile(quarvel::content::infoFilePath(), "[Main]\nContent1=one file\n");
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.DisplayInfo();
        QCOMPARE(form.content1->caption(), QString("one file"));
        // Read through the seed's path: the file is still there with its content untouched.
        QCOMPARE(testing::readFile(seed), QByteArray("[Main]\nContent1=one file\n"));
        // Later tests use the path stored in info, which matches the program's own again only with
        // the old value back.
        qputenv("XDG_DATA_HOME", dataHome);
    }

    void showingTheWindowDisplaysTheFileOnDisk() {
        testing::writeFile(info, "[Main]\nContent1=From disk\n");
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        // Nothing calls DisplayInfo here; showing the window has to do it, and exactly once, as
        // the single log entry confirms.
        form.show();
        QCOMPARE(form.content1->caption(), QString("From disk"));
        QCOMPARE(ticker.logMessages().size(), 1);
    }
};

QUARVEL_TEST_MAIN(TestDisplayInfo)
#include "tst_display_info.moc"
