// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>

#include "FullDisk.h"
#include "StandardError.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "controls/Fonts.h"
#include "desktop/Autostart.h"
#include "desktop/Translations.h"
#include "windows/Unit1.h"

namespace as = quarvel::autostart;

namespace {

const QByteArray kForeign = "not a desktop entry at all\n";

QByteArray current() {
    return as::desktopEntry(quarvel::settings::executablePath());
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

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QFile::remove(as::entryPath());
        QFile::remove(quarvel::settings::settingsFilePath());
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
            testing::writeFile(quarvel::settings::settingsFilePath(), settings);
        setEntry(before);
        TTickerForm form(testing::kQuietTicker);
        form.RefreshAutostart();
        QCOMPARE(testing::readFile(as::entryPath()), after == "current" ? current() : after);
        QCOMPARE(testing::readFile(quarvel::settings::settingsFilePath()),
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
        QVERIFY(!QFile::exists(quarvel::settings::settingsFilePath()));
        settings.show();  // already visible: nothing runs again
        settings.close(); // only hides; the box keeps its state
        QVERIFY(!settings.isVisible());
        QCOMPARE(settings.CheckBox1->isChecked(), boxAfter);
    }

    // Escape does what the window's close button does, from whichever control has the
    // keyboard: the window is hidden, and shows again as it was left.
    void escapeHidesTheWindow() {
        setEntry("<missing>");
        TForm1 settings;
        settings.show();
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));
        settings.CheckBox1->setFocus();
        QTest::keyClick(settings.CheckBox1, Qt::Key_Space); // ticked: writes the entry
        QVERIFY(settings.CheckBox1->isChecked());
        QTest::keyClick(settings.CheckBox1, Qt::Key_Escape);
        QVERIFY(!settings.isVisible());
        QVERIFY(settings.CheckBox1->isChecked());
        QCOMPARE(testing::readFile(as::entryPath()), current());
        settings.show();
        QVERIFY(settings.isVisible());
        QVERIFY(settings.CheckBox1->isChecked());
    }

    void changingTheBox() {
        testing::writeFile(quarvel::settings::settingsFilePath(), "; kept\r\n[Other]\r\nx=1\r\n");
        TForm1 settings;
        settings.CheckBox1->setChecked(true); // the user ticks it
        QCOMPARE(testing::readFile(as::entryPath()), current());
        settings.CheckBox1->setChecked(false); // unticks it
        QVERIFY(!QFile::exists(as::entryPath()));
        QCOMPARE(testing::readFile(quarvel::settings::settingsFilePath()),
                 QByteArray("; kept\r\n[Other]\r\nx=1\r\n[Main]\r\nAlwaysAutorun=0\r\n"));
        settings.CheckBox1->setChecked(true); // ticks it again: "0" remains
        QCOMPARE(testing::readFile(as::entryPath()), current());
        QVERIFY(
            testing::readFile(quarvel::settings::settingsFilePath()).contains("AlwaysAutorun=0"));
        TTickerForm next(testing::kQuietTicker); // the next start leaves the entry as it is
        setEntry(kForeign);
        next.RefreshAutostart();
        QCOMPARE(testing::readFile(as::entryPath()), kForeign);
    }

    void aNewSettingsFileHoldsJustTheEntry() {
        TForm1 settings;
        settings.CheckBox1->setChecked(true);
        settings.CheckBox1->setChecked(false);
        QCOMPARE(testing::readFile(quarvel::settings::settingsFilePath()),
                 QByteArray("[Main]\r\nAlwaysAutorun=0\r\n"));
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
        QVERIFY(!settings.CheckBox1->isChecked()); // shows what is there: no entry
        TTickerForm ticker(testing::kQuietTicker);
        TApplication::instance()->setExceptionHandler(
            [&](QObject*, const std::exception& error) { caught.append(error.what()); });
        ticker.show(); // the start-up rewrite fails quietly too
        QCOMPARE(caught.size(), 2);
        QVERIFY(ticker.isVisible());
        QCOMPARE(testing::readFile(as::folder()), QByteArray("in the way"));
        TApplication::instance()->setExceptionHandler({});
        QFile::remove(as::folder());
    }

    // An entry the desktop's startup tool turned off: the start keeps it off, the Settings
    // window shows it off, and ticking the box turns it on.
    void theDesktopsOwnSwitch_data() {
        QTest::addColumn<QByteArray>("switchLine");
        QTest::newRow("Hidden=true") << QByteArray("Hidden=true");
        QTest::newRow("X-GNOME-Autostart-enabled=false")
            << QByteArray("X-GNOME-Autostart-enabled=false");
    }
    void theDesktopsOwnSwitch() {
        QFETCH(QByteArray, switchLine);
        setEntry(as::desktopEntry("/old/place/quarvel") + switchLine + "\n");
        TTickerForm ticker(testing::kQuietTicker);
        ticker.RefreshAutostart();
        const QByteArray renewed = testing::readFile(as::entryPath());
        QVERIFY2(renewed.contains(as::execArgument(quarvel::settings::executablePath()).toUtf8()),
                 renewed.constData()); // renewed with the current path ...
        QVERIFY2(renewed.contains('\n' + switchLine + '\n'), renewed.constData()); // ... still off
        TForm1 settings;
        settings.show();
        QVERIFY(!settings.CheckBox1->isChecked());
        QCOMPARE(testing::readFile(as::entryPath()), renewed); // showing changes nothing
        settings.CheckBox1->click();
        QCOMPARE(testing::readFile(as::entryPath()), current());
        QVERIFY(as::entryOn());
    }

    // The box changed while the disk is full: nothing on disk changes, the box goes back to
    // what is there, and the reason is said on standard error, once.
    void aFullDisk_data() {
        QTest::addColumn<bool>("ticking");
        QTest::newRow("ticking the box") << true;
        QTest::newRow("unticking the box") << false;
    }
    void aFullDisk() {
        QFETCH(bool, ticking);
        testing::FullDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        const QByteArray data = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(disk.filePath("data")));
        const QByteArray settingsBefore = "[Main]\r\nOther=1\r\n";
        testing::writeFile(quarvel::settings::settingsFilePath(), settingsBefore);
        const QByteArray entryBefore = as::desktopEntry("/old/place/quarvel");
        if (!ticking)
            testing::writeFile(as::entryPath(), entryBefore);
        QVERIFY(disk.fill());
        {
            testing::StandardErrorCapture stderrLines;
            TTickerForm ticker(testing::kQuietTicker); // its handler says what failed
            TForm1 settings;
            settings.show();
            QCOMPARE(settings.CheckBox1->isChecked(), !ticking);
            for (int attempt = 0; attempt < 2; ++attempt) {
                settings.CheckBox1->click();
                QCOMPARE(settings.CheckBox1->isChecked(), !ticking);
            }
            QCOMPARE(testing::readFile(as::entryPath()),
                     ticking ? QByteArray("<missing>") : entryBefore);
            QCOMPARE(testing::readFile(quarvel::settings::settingsFilePath()), settingsBefore);
            // (Showing the window tried to rewrite the entry already there, and said so.)
            const QByteArray file = ticking ? "Tolvane.desktop" : "ticker.ini";
            const QList<QByteArray> said = stderrLines.lines();
            QCOMPARE(std::count_if(said.begin(), said.end(),
                                   [&](const QByteArray& line) {
                                       return line.contains(file) &&
                                              line.contains("No space left on device");
                                   }),
                     1);
        }
        qputenv("XDG_CONFIG_HOME", config);
        qputenv("XDG_DATA_HOME", data);
    }

    // The start-up renewal on a full disk keeps the entry whole, and says why.
    void aFullDiskAtStart() {
        testing::FullDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.filePath("config")));
        const QByteArray before = as::desktopEntry("/old/place/quarvel");
        testing::writeFile(as::entryPath(), before);
        QVERIFY(disk.fill());
        {
            testing::StandardErrorCapture stderrLines;
            TTickerForm ticker(testing::kQuietTicker);
            ticker.show(); // runs PrepareTicker
            QVERIFY(ticker.isVisible());
            QCOMPARE(testing::readFile(as::entryPath()), before);
            const QList<QByteArray> said = stderrLines.lines();
            QVERIFY2(said.size() == 1 && said.first().contains(as::entryPath().toUtf8()) &&
                         said.first().contains("No space left on device"),
                     said.join('\n').constData());
        }
        qputenv("XDG_CONFIG_HOME", config);
    }

    void theWindowAsDefined() {
        TForm1 settings;
        QCOMPARE(settings.windowTitle(), QString("Settings"));
        QCOMPARE(settings.size(), QSize(218, 46));
        QCOMPARE(settings.CheckBox1->text(), QString("Automatically start at login"));
        QCOMPARE(settings.CheckBox1->font(), quarvel::fontFor(quarvel::FontRole::Window).font);
        // The caption drawn whole: the box as wide as it needs, within the window.
        const QRect box = settings.CheckBox1->geometry();
        QCOMPARE(box.topLeft(), QPoint(8, 16));
        QCOMPARE(box.width(), settings.CheckBox1->sizeHint().width());
        QCOMPARE(box.height(), 17);
        QVERIFY(QFontMetrics(settings.CheckBox1->font()).height() <= box.height());
        QVERIFY(settings.rect().contains(box));
        QVERIFY(!settings.CheckBox1->isChecked());
        QVERIFY(settings.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!settings.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!settings.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(settings.pos(), QPoint(589, 315));
    }

    // In every language the caption is drawn whole, as far to the right as it reaches drawn
    // on its own, within the window: one longer than the window has room for widens it, with
    // the margin at the right that it has at the left. As written, the window is as defined.
    void theCaptionIsDrawnWholeInEveryLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("as written") << ""
                                    << "Settings"
                                    << "Automatically start at login";
        QTest::newRow("de") << "de"
                            << "Einstellungen"
                            << "Beim Anmelden automatisch starten";
        QTest::newRow("fr") << "fr"
                            << "Paramètres"
                            << "Démarrer automatiquement à l'ouverture de session";
    }
    void theCaptionIsDrawnWholeInEveryLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        quarvel::translations::use(language.isEmpty() ? QStringList() : QStringList{language});
        const auto asWritten = qScopeGuard([] { quarvel::translations::use({}); });
        TForm1 settings;
        QCOMPARE(settings.windowTitle(), title);
        QCOMPARE(settings.CheckBox1->text(), caption);
        QCOMPARE(QAccessible::queryAccessibleInterface(&settings)->text(QAccessible::Name), title);
        QCOMPARE(QAccessible::queryAccessibleInterface(settings.CheckBox1)->text(QAccessible::Name),
                 caption);
        const int needed = settings.CheckBox1->sizeHint().width();
        QCOMPARE(settings.size(), QSize(needed + 8 <= 218 ? 218 : 8 + needed + 8, 46));
        QCOMPARE(settings.CheckBox1->geometry(), QRect(8, 16, needed, 17));

        // The same caption in a box with room to spare, at the same place.
        QWidget roomy;
        roomy.setFont(settings.font());
        QCheckBox alone(caption, &roomy);
        alone.setGeometry(8, 16, needed + 200, 17);
        roomy.resize(needed + 300, 46);
        const int right = inkRight(settings.grab().toImage());
        QCOMPARE(right, inkRight(roomy.grab().toImage()));
        QVERIFY(right > 8 + needed / 2);
        QVERIFY(right < settings.width() - 1);
    }

private:
    // The rightmost column where anything is drawn on the window's background.
    static int inkRight(const QImage& image) {
        const QRgb background = image.pixel(image.width() - 1, 0);
        for (int x = image.width() - 1; x >= 0; --x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) != background)
                    return x;
            }
        }
        return -1;
    }
};

QUARVEL_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
