#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "TestMain.h"

// The program itself, started as a person or a session starts it: with no display at all, so
// that an answer that needed one (or started the ticker) would show as a failure, and with
// a home of its own, which must stay empty.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void answersWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString usage = QStringLiteral("Usage: quarvel [--help | --version]");
        const QString version = QStringLiteral("quarvel " QUARVEL_VERSION "\nInfo address: ");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
        QTest::newRow("after Qt's options")
            << QStringList{"-display", ":99", "-style=Fusion", "--help"} << 0 << usage << QString();
        QTest::newRow("unknown option") << QStringList{"--verbose"} << 2 << QString()
                                        << "quarvel: unknown option '--verbose'\n" + usage;
        QTest::newRow("a single dash is no help")
            << QStringList{"-help"} << 2 << QString() << "unknown option '-help'";
        QTest::newRow("an argument") << QStringList{"info.txt"} << 2 << QString()
                                     << "quarvel: takes no arguments ('info.txt')\n" + usage;
        QTest::newRow("Qt's option without its value")
            << QStringList{"-platform"} << 2 << QString() << "option '-platform' needs a value";
        // What a session saved by an earlier version restores: no ticker, no complaint.
        QTest::newRow("restored session")
            << QStringList{"-session", "10d4f2a6c0000171234567800000012340000_1712345678_123456"}
            << 0 << QString() << "not started by the restored session";
        QTest::newRow("restored session, other options first")
            << QStringList{"-display", ":0", "-session", "1a2b"} << 0 << QString()
            << "not started by the restored session";
    }
    void answersWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"})
            environment.remove(QString::fromLatin1(name));
        environment.insert("HOME", home.path());
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUARVEL_BIN), arguments);
        QVERIFY2(program.waitForFinished(20000), "the program did not end by itself");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString gotOut = QString::fromUtf8(program.readAllStandardOutput());
        const QString gotErr = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(program.exitCode() == exitCode, qPrintable(gotErr));
        if (out.isEmpty())
            QCOMPARE(gotOut, QString());
        else
            QVERIFY2(gotOut.startsWith(out), qPrintable(gotOut));
        if (err.isEmpty())
            QCOMPARE(gotErr, QString());
        else
            QVERIFY2(gotErr.contains(err), qPrintable(gotErr));
        QDirIterator written(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
        QVERIFY2(!written.hasNext(), qPrintable(written.hasNext() ? written.next() : QString()));
    }
};

QUARVEL_TEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
