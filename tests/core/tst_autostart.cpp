#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "Autostart.h"
#include "TestFiles.h"
#include "TestMain.h"

namespace as = quarvel::autostart;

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
};

QUARVEL_TEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
