#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include "Autostart.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TickerUnit.h"
#include "Unit1.h"

namespace as = quarvel::autostart;

namespace {

const QByteArray kForeign = "not a desktop entry at all\n";

QByteArray current() {
    return as::desktopEntry(autostart::executablePath());
}

// Sets the entry to "<missing>", "current" or foreign content.
void setEntry(const QByteArray& state) {
    QFile::remove(as::entryPath());
    if (state == "current")
        testing::writeFile(as::entryPath(), current());
    else if (state != "<missing>")
        testing::writeFile(as::entryPath(), state);
}

} // namespace

class TestAutostart : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QFile::remove(as::entryPath());
        QFile::remove(autostart::settingsFilePath());
    }

    void readsProfileIntegers_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("0") << QByteArray("0") << 0;
        QTest::newRow("00") << QByteArray("00") << 0;
        QTest::newRow("0x0") << QByteArray("0x0") << 0;
        QTest::newRow("$0") << QByteArray("$0") << 0;
        QTest::newRow("x0") << QByteArray("x0") << 0;
        QTest::newRow("leading blank") << QByteArray(" 0") << 0;
        QTest::newRow("-0") << QByteArray("-0") << 0;
        QTest::newRow("1") << QByteArray("1") << 1;
        QTest::newRow("-12") << QByteArray("-12") << -12;
        QTest::newRow("$1F") << QByteArray("$1F") << 31;
        QTest::newRow("0XfF") << QByteArray("0XfF") << 255;
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
        QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483648LL);
        QTest::newRow("too large: default") << QByteArray("2147483648") << 7;
        QTest::newRow("far too large: default") << QByteArray("99999999999999999999") << 7;
        QTest::newRow("false: default") << QByteArray("false") << 7;
        QTest::newRow("no: default") << QByteArray("no") << 7;
        QTest::newRow("empty: default") << QByteArray("") << 7;
        QTest::newRow("trailing text: default") << QByteArray("0 ") << 7;
        QTest::newRow("prefix alone: default") << QByteArray("0x") << 7;
        QTest::newRow("sign alone: default") << QByteArray("-") << 7;
    }
    void readsProfileIntegers() {
        QFETCH(QByteArray, text);
        QFETCH(int, value);
        QCOMPARE(as::profileInt(text, 7), value);
    }

    void startUpRewritesTheEntryUnlessTurnedOff_data() {
        QTest::addColumn<QByteArray>("settings"); // "<missing>": no ticker.ini
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray missing = "<missing>";
        const QByteArray written = "current";
        auto ini = [](const QByteArray& value) {
            return "[Main]\r\nAlwaysAutorun=" + value + "\r\n";
        };
        QTest::newRow("clean machine") << missing << missing << written;
        QTest::newRow("no key") << QByteArray("[Main]\r\nOther=1\r\n") << missing << written;
        QTest::newRow("1, present: rewritten") << ini("1") << kForeign << written;
        QTest::newRow("false counts as 1") << ini("false") << missing << written;
        QTest::newRow("no counts as 1") << ini("no") << missing << written;
        QTest::newRow("empty counts as 1") << ini("") << missing << written;
        QTest::newRow("too large counts as 1") << ini("4294967296") << missing << written;
        QTest::newRow("0, absent stays absent") << ini("0") << missing << missing;
        QTest::newRow("0, present stays as it is") << ini("0") << kForeign << kForeign;
        QTest::newRow("00") << ini("00") << missing << missing;
        QTest::newRow("0x0") << ini("0x0") << missing << missing;
        QTest::newRow("$0") << ini("$0") << missing << missing;
        QTest::newRow(" 0") << ini(" 0") << missing << missing;
        QTest::newRow("the executable moved")
            << missing << as::desktopEntry("/old/place/quarvel") << written;
    }
    void startUpRewritesTheEntryUnlessTurnedOff() {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (settings != "<missing>")
            testing::writeFile(autostart::settingsFilePath(), settings);
        setEntry(before);
        TTickerForm form;
        form.RefreshAutostart();
        QCOMPARE(testing::readFile(as::entryPath()), after == "current" ? current() : after);
        QCOMPARE(testing::readFile(autostart::settingsFilePath()),
                 settings); // never written at start-up
    }

    void showingTheSettingsWindow_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("boxBefore");
        QTest::addColumn<bool>("boxAfter");
        QTest::addColumn<QByteArray>("entryAfter");
        QTest::newRow("present, unchecked: ticks and rewrites")
            << kForeign << false << true << QByteArray("current");
        QTest::newRow("present, checked: unchanged") << kForeign << true << true << kForeign;
        QTest::newRow("absent, unchecked")
            << QByteArray("<missing>") << false << false << QByteArray("<missing>");
        QTest::newRow("absent, checked: stays checked")
            << QByteArray("<missing>") << true << true << QByteArray("<missing>");
    }
    void showingTheSettingsWindow() {
        QFETCH(QByteArray, entry);
        QFETCH(bool, boxBefore);
        QFETCH(bool, boxAfter);
        QFETCH(QByteArray, entryAfter);
        TForm1 settings;
        {
            const QSignalBlocker quiet(settings.CheckBox1); // the state of an earlier showing
            settings.CheckBox1->setChecked(boxBefore);
        }
        setEntry(entry);
        QDir(as::folder()).removeRecursively(); // showing creates the folder, as it opens the key
        setEntry(entry);
        settings.show();
        QCOMPARE(settings.CheckBox1->isChecked(), boxAfter);
        QCOMPARE(testing::readFile(as::entryPath()),
                 entryAfter == "current" ? current() : entryAfter);
        QVERIFY(QFileInfo(as::folder()).isDir());
        QVERIFY(!QFile::exists(autostart::settingsFilePath()));
        settings.show();  // already visible: nothing runs again
        settings.close(); // only hides; the box keeps its state
        QVERIFY(!settings.isVisible());
        QCOMPARE(settings.CheckBox1->isChecked(), boxAfter);
    }

    void changingTheBox() {
        testing::writeFile(autostart::settingsFilePath(), "; kept\r\n[Other]\r\nx=1\r\n");
        TForm1 settings;
        settings.CheckBox1->setChecked(true); // the user ticks it
        QCOMPARE(testing::readFile(as::entryPath()), current());
        settings.CheckBox1->setChecked(false); // unticks it
        QVERIFY(!QFile::exists(as::entryPath()));
        QCOMPARE(testing::readFile(autostart::settingsFilePath()),
                 QByteArray("; kept\r\n[Other]\r\nx=1\r\n[Main]\r\nAlwaysAutorun=0\r\n"));
        settings.CheckBox1->setChecked(true); // ticks it again: "0" remains
        QCOMPARE(testing::readFile(as::entryPath()), current());
        QVERIFY(testing::readFile(autostart::settingsFilePath()).contains("AlwaysAutorun=0"));
        TTickerForm next; // the next start leaves the entry as it is
        setEntry(kForeign);
        next.RefreshAutostart();
        QCOMPARE(testing::readFile(as::entryPath()), kForeign);
    }

    void aNewSettingsFileHoldsJustTheEntry() {
        TForm1 settings;
        settings.CheckBox1->setChecked(true);
        settings.CheckBox1->setChecked(false);
        QCOMPARE(testing::readFile(autostart::settingsFilePath()),
                 QByteArray("[Main]\r\nAlwaysAutorun=0\r\n"));
    }

    void theEntryIsAValidDesktopEntry_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/quarvel"
                               << "\"/usr/bin/quarvel\"";
        QTest::newRow("a blank") << "/opt/my apps/quarvel"
                                 << "\"/opt/my apps/quarvel\"";
        QTest::newRow("specials") << "/opt/a$b`c\"d%e/quarvel"
                                  << "\"/opt/a\\\\$b\\\\`c\\\\\"d%%e/quarvel\"";
        QTest::newRow("backslash") << "/opt/a\\b/quarvel"
                                   << "\"/opt/a\\\\\\\\b/quarvel\"";
        QTest::newRow("reserved characters") << "/opt/a'b;c#d~e*f?g(h)|i&j<k>l=m/quarvel"
                                             << "\"/opt/a'b;c#d~e*f?g(h)|i&j<k>l=m/quarvel\"";
        QTest::newRow("beyond ASCII")
            << QString::fromUtf8("/opt/t\xC3\xB6lvane/\xF0\x9F\x98\x80/q")
            << QString::fromUtf8("\"/opt/t\xC3\xB6lvane/\xF0\x9F\x98\x80/q\"");
    }
    void theEntryIsAValidDesktopEntry() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(as::execArgument(path), exec);
        const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
        QVERIFY2(!validate.isEmpty(), "desktop-file-validate (desktop-file-utils) is needed");
        QTemporaryDir dir;
        const QString file = dir.filePath("Tolvane.desktop");
        testing::writeFile(file, as::desktopEntry(path));
        QProcess check;
        check.start(validate, {file});
        QVERIFY(check.waitForFinished(20000));
        const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
        QVERIFY2(check.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
        QVERIFY(as::desktopEntry(path).contains("\nName=Quarvel\n"));
    }

    // A path the Desktop Entry rules cannot hold, or that would name another file, is
    // refused with its reason, and the entry already there stays as it was.
    void aPathTheRulesCannotHoldIsRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a line feed") << "/opt/a\nb/quarvel"
                                     << "control character U+000A";
        QTest::newRow("a tab") << "/opt/a\tb/quarvel"
                               << "control character U+0009";
        QTest::newRow("DEL") << "/opt/a\x7F/quarvel"
                             << "control character U+007F";
        QTest::newRow("a C1 control") << QString("/opt/a") + QChar(0x85) + "/quarvel"
                                      << "control character U+0085";
        QTest::newRow("a file name byte that is not UTF-8")
            << QFile::decodeName("/opt/\xFF/quarvel") << "not UTF-8";
        QTest::newRow("a lone surrogate") << QString("/opt/") + QChar(0xD800) + "/quarvel"
                                          << "not valid Unicode";
        QTest::newRow("relative") << "quarvel"
                                  << "not absolute";
        QTest::newRow("empty") << ""
                               << "empty";
    }
    void aPathTheRulesCannotHoldIsRefused() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QVERIFY2(as::entryRefusal(path).contains(reason), qPrintable(as::entryRefusal(path)));
        setEntry(kForeign);
        try {
            as::writeEntry(path);
            QFAIL("the path was written");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString(error.what()).contains(reason), error.what());
        }
        QCOMPARE(testing::readFile(as::entryPath()), kForeign);
    }

    void anUnwritableAutostartFolderIsDiscarded() {
        // The autostart folder's place is taken by a file: nothing can be written there.
        QDir(as::folder()).removeRecursively();
        testing::writeFile(as::folder(), "in the way");
        QStringList caught;
        TApplication::instance()->setExceptionHandler(
            [&](QObject*, const std::exception& error) { caught.append(error.what()); });
        TForm1 settings;
        settings.show(); // opens all the same
        QVERIFY(settings.isVisible());
        settings.CheckBox1->click(); // the user ticks it: the write fails
        QCOMPARE(caught.size(), 1);
        QVERIFY(settings.CheckBox1->isChecked()); // stays checked although nothing was written
        TTickerForm ticker;
        TApplication::instance()->setExceptionHandler(
            [&](QObject*, const std::exception& error) { caught.append(error.what()); });
        ticker.show(); // the start-up rewrite fails quietly too
        QCOMPARE(caught.size(), 2);
        QVERIFY(ticker.isVisible());
        QCOMPARE(testing::readFile(as::folder()), QByteArray("in the way"));
        TApplication::instance()->setExceptionHandler({});
        QFile::remove(as::folder());
    }

    void theWindowAsDefined() {
        TForm1 settings;
        QCOMPARE(settings.windowTitle(), QString("Settings"));
        QCOMPARE(settings.size(), QSize(218, 46));
        QCOMPARE(settings.CheckBox1->geometry(), QRect(8, 16, 185, 17));
        QCOMPARE(settings.CheckBox1->text(), QString("Automatically start with Windows"));
        QVERIFY(!settings.CheckBox1->isChecked());
        QVERIFY(settings.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!settings.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!settings.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(settings.pos(), QPoint(589, 315));
    }
};

QUARVEL_TEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
