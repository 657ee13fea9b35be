// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include "TestFiles.h"
#include "TestMain.h"
#include "desktop/Autostart.h"

namespace as = quarvel::autostart;

namespace {

const QByteArray kForeign = "not a desktop entry at all\n";

// Sets the entry to "<missing>" or to `state`'s content.
void setEntry(const QByteArray& state) {
    QFile::remove(as::entryPath());
    if (state != "<missing>")
        testing::writeFile(as::entryPath(), state);
}

// desktop-file-validate, the freedesktop.org Desktop Entry standard's own checker, finds nothing.
void validate(const QByteArray& entry) {
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    QVERIFY2(!validate.isEmpty(), "desktop-file-validate (desktop-file-utils) is needed");
    QTemporaryDir dir;
    const QString file = dir.filePath("Tolvane.desktop");
    testing::writeFile(file, entry);
    QProcess check;
    check.start(validate, {file});
    QVERIFY(check.waitForFinished(20000));
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    QVERIFY2(check.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
}

} // namespace

class TestAutostart : public QObject {
    Q_OBJECT
private slots:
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

    // The entry names the program twice: quoted as Exec's one argument, and as TryExec's
    // plain string, so that a desktop skips the entry once the program is gone.
    void theEntryIsAValidDesktopEntry_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("tryExec");
        QTest::newRow("plain") << "/usr/bin/quarvel"
                               << "\"/usr/bin/quarvel\""
                               << "/usr/bin/quarvel";
        QTest::newRow("a blank") << "/opt/my apps/quarvel"
                                 << "\"/opt/my apps/quarvel\""
                                 << "/opt/my apps/quarvel";
        QTest::newRow("specials") << "/opt/a$b`c\"d%e/quarvel"
                                  << "\"/opt/a\\\\$b\\\\`c\\\\\"d%%e/quarvel\""
                                  << "/opt/a$b`c\"d%e/quarvel";
        QTest::newRow("backslash") << "/opt/a\\b/quarvel"
                                   << "\"/opt/a\\\\\\\\b/quarvel\""
                                   << "/opt/a\\\\b/quarvel";
        QTest::newRow("reserved characters") << "/opt/a'b;c#d~e*f?g(h)|i&j<k>l=m/quarvel"
                                             << "\"/opt/a'b;c#d~e*f?g(h)|i&j<k>l=m/quarvel\""
                                             << "/opt/a'b;c#d~e*f?g(h)|i&j<k>l=m/quarvel";
        QTest::newRow("beyond ASCII")
            << QString::fromUtf8("/opt/t\xC3\xB6lvane/\xF0\x9F\x98\x80/q")
            << QString::fromUtf8("\"/opt/t\xC3\xB6lvane/\xF0\x9F\x98\x80/q\"")
            << QString::fromUtf8("/opt/t\xC3\xB6lvane/\xF0\x9F\x98\x80/q");
    }
    void theEntryIsAValidDesktopEntry() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QFETCH(QString, tryExec);
        QCOMPARE(as::execArgument(path), exec);
        const QByteArray entry = as::desktopEntry(path);
        QVERIFY2(entry.contains("\nExec=" + exec.toUtf8() + "\n"), entry.constData());
        QVERIFY2(entry.contains("\nTryExec=" + tryExec.toUtf8() + "\n"), entry.constData());
        validate(entry);
        QVERIFY(entry.contains("\nName=Quarvel\n"));
    }

    // The desktops' startup tools turn an entry off in the user's copy. Such an entry counts
    // as off; renewing it keeps the switch as it is (a valid entry that still starts
    // nothing); turning it on takes the switch off.
    void theDesktopsOwnSwitchHolds_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArrayList>("kept"); // lines the renewed entry carries over
        const QByteArray head = "[Desktop Entry]\nType=Application\nName=Quarvel\nExec=/x\n";
        QTest::newRow("Hidden=true")
            << head + "Hidden=true\n"
            << false << QByteArrayList{"Hidden=true", "X-GNOME-Autostart-enabled=true"};
        QTest::newRow("X-GNOME-Autostart-enabled=false")
            << head + "X-GNOME-Autostart-enabled=false\n"
            << false << QByteArrayList{"X-GNOME-Autostart-enabled=false"};
        QTest::newRow("both, with blanks around the =")
            << head + "Hidden = true\nX-GNOME-Autostart-enabled= false\n"
            << false << QByteArrayList{"Hidden=true", "X-GNOME-Autostart-enabled=false"};
        QTest::newRow("Hidden=false") << head + "Hidden=false\n"
                                      << true << QByteArrayList{"Hidden=false"};
        QTest::newRow("the last of a key holds") << head + "Hidden=true\nHidden=false\n"
                                                 << true << QByteArrayList{"Hidden=false"};
        QTest::newRow("in another group it is no switch")
            << head + "[Desktop Action x]\nName=x\nHidden=true\n"
            << true << QByteArrayList{"X-GNOME-Autostart-enabled=true"};
        QTest::newRow("the program's own entry")
            << as::desktopEntry("/usr/bin/quarvel") << true
            << QByteArrayList{"X-GNOME-Autostart-enabled=true"};
        QTest::newRow("not a desktop entry")
            << kForeign << true << QByteArrayList{"X-GNOME-Autostart-enabled=true"};
    }
    void theDesktopsOwnSwitchHolds() {
        QFETCH(QByteArray, entry);
        QFETCH(bool, on);
        QFETCH(QByteArrayList, kept);
        setEntry(entry);
        QCOMPARE(as::entryOn(), on);
        QVERIFY(as::entryExists());

        as::writeEntry("/usr/bin/quarvel", as::Switch::Keep); // the renewal at start
        const QByteArray renewed = testing::readFile(as::entryPath());
        for (const QByteArray& line : kept)
            QVERIFY2(renewed.contains('\n' + line + '\n'), renewed.constData());
        QVERIFY2(renewed.startsWith(as::desktopEntry("/usr/bin/quarvel").split('\n').first()),
                 renewed.constData());
        QCOMPARE(as::entryOn(), on);
        validate(renewed);

        as::writeEntry("/usr/bin/quarvel", as::Switch::TurnOn); // the box ticked
        QCOMPARE(testing::readFile(as::entryPath()), as::desktopEntry("/usr/bin/quarvel"));
        QVERIFY(as::entryOn());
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
};

QUARVEL_TEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
