// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "TestMain.h"
#include "desktop/CommandLine.h"

namespace commandline = quarvel::commandline;

namespace {

// The environment the program is started in: none of the display's variables, a home of
// its own, and the C locale, where the program's texts read as written (a row may ask for
// another language).
QProcessEnvironment withoutADisplay(const QTemporaryDir& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER",
                             "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert("LANG", "C.UTF-8");
    environment.insert("HOME", home.path());
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    return environment;
}

// Extra variables of a row, "NAME=VALUE" each.
void insertAll(QProcessEnvironment& environment, const QStringList& variables) {
    for (const QString& variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
}

// Leaves a socket file at `path` that takes no connection, as a display server that was
// killed leaves it.
bool leaveDeadSocket(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), name.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd); // never listened on
    return bound;
}

} // namespace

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
        QTest::addColumn<QStringList>("variables");
        const QString usage = QStringLiteral("Usage: quarvel [--help | --version]");
        const QString version = QStringLiteral("quarvel " QUARVEL_VERSION "\nInfo address: ");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString()
                                << QStringList();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString() << QStringList();
        QTest::newRow("--version")
            << QStringList{"--version"} << 0 << version << QString() << QStringList();
        QTest::newRow("after Qt's options")
            << QStringList{"-display", ":99", "-style=Fusion", "--help"} << 0 << usage << QString()
            << QStringList();
        QTest::newRow("unknown option")
            << QStringList{"--verbose"} << 2 << QString()
            << "quarvel: unknown option '--verbose'\n" + usage << QStringList();
        QTest::newRow("a single dash is no help")
            << QStringList{"-help"} << 2 << QString() << "unknown option '-help'" << QStringList();
        QTest::newRow("an argument")
            << QStringList{"info.txt"} << 2 << QString()
            << "quarvel: takes no arguments ('info.txt')\n" + usage << QStringList();
        QTest::newRow("Qt's option without its value")
            << QStringList{"-platform"} << 2 << QString() << "option '-platform' needs a value"
            << QStringList();
        // What a session saved by an earlier version restores: no ticker, no complaint.
        QTest::newRow("restored session")
            << QStringList{"-session", "10d4f2a6c0000171234567800000012340000_1712345678_123456"}
            << 0 << QString() << "not started by the restored session" << QStringList();
        QTest::newRow("restored session, other options first")
            << QStringList{"-display", ":0", "-session", "1a2b"} << 0 << QString()
            << "not started by the restored session" << QStringList();
        // Without a display Qt would abort; the program says why and how to start it.
        const QString none = QStringLiteral("quarvel: there is no display to show the ticker on: ");
        const QString how = QStringLiteral("Start it inside your desktop session");
        QTest::newRow("no display at all")
            << QStringList() << 1 << QString()
            << none + "neither DISPLAY nor WAYLAND_DISPLAY is set" << QStringList();
        QTest::newRow("no display at all, how to start it")
            << QStringList() << 1 << QString() << how << QStringList();
        QTest::newRow("an X display that cannot be opened")
            << QStringList() << 1 << QString()
            << none + "the X display 'no display here' cannot be opened"
            << QStringList{"DISPLAY=no display here"};
        QTest::newRow("an X display that is gone")
            << QStringList() << 1 << QString() << "the X display 'SOCKETS/gone' cannot be opened"
            << QStringList{"DISPLAY=SOCKETS/gone"};
        QTest::newRow("the X display of -display")
            << QStringList{"-display", "no display here"} << 1 << QString()
            << "the X display 'no display here' cannot be opened" << QStringList{"DISPLAY=:0"};
        QTest::newRow("a Wayland display that does not answer")
            << QStringList() << 1 << QString()
            << none + "the Wayland display 'SOCKETS/gone' does not answer"
            << QStringList{"WAYLAND_DISPLAY=SOCKETS/gone"};
        QTest::newRow("a Wayland display missing from the runtime folder")
            << QStringList() << 1 << QString() << "the Wayland display 'wayland-9' does not answer"
            << QStringList{"WAYLAND_DISPLAY=wayland-9"};
        // In the user's language, before Qt starts; in the C locale as written, whatever
        // LANGUAGE says.
        const QStringList german{"LANGUAGE=de", "LANG=de_DE.UTF-8"};
        const QStringList french{"LANG=fr_FR.UTF-8"};
        QTest::newRow("--help in German")
            << QStringList{"--help"} << 0
            << "Aufruf: quarvel [--help | --version]\nZeigt den Quarvel-Infoticker am rechten "
               "Bildschirmrand.\n"
            << QString() << german;
        QTest::newRow("--help in French")
            << QStringList{"--help"} << 0 << "Utilisation\u00a0: quarvel [--help | --version]\n"
            << QString() << french;
        QTest::newRow("--help in C.UTF-8 with LANGUAGE=de")
            << QStringList{"--help"} << 0 << usage + "\nShows the Quarvel" << QString()
            << QStringList{"LANGUAGE=de", "LANG=C.UTF-8"};
        QTest::newRow("LANGUAGE=en before German")
            << QStringList{"--help"} << 0 << usage << QString()
            << QStringList{"LANGUAGE=en:de", "LANG=de_DE.UTF-8"};
        QTest::newRow("--version in German")
            << QStringList{"--version"} << 0
            << QStringLiteral("quarvel " QUARVEL_VERSION "\nInfo-Adresse: ") << QString() << german;
        QTest::newRow("unknown option in French, the option as given")
            << QStringList{"--b\xc3\xa9"} << 2 << QString()
            << "quarvel: option \u00ab\u00a0--b\u00e9\u00a0\u00bb inconnue\nUtilisation" << french;
        QTest::newRow("no display, in German")
            << QStringList() << 1 << QString()
            << "quarvel: es gibt keine Anzeige, auf der der Ticker erscheinen kann: weder DISPLAY "
               "noch WAYLAND_DISPLAY ist gesetzt.\nStarten Sie ihn"
            << german;
    }
    void answersWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QStringList, variables);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = withoutADisplay(home);
        // SOCKETS/gone: a display named by its socket's path, whose server is gone.
        QTemporaryDir sockets;
        QVERIFY(sockets.isValid());
        QVERIFY(leaveDeadSocket(sockets.filePath(QStringLiteral("gone"))));
        for (QString& variable : variables)
            variable.replace(QStringLiteral("SOCKETS"), sockets.path());
        err.replace(QStringLiteral("SOCKETS"), sockets.path());
        insertAll(environment, variables);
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

    // The display the ticker is to be shown on, decided before Qt starts: a row names what
    // the environment and the options give, and which displays answer.
    void choosesTheDisplayBeforeQtStarts_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("qtPlatform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QStringList>("answering"); // the displays that open
        QTest::addColumn<QString>("outcome");       // "start", "start on X11" or the reason
        QTest::addColumn<QStringList>("asked");     // the displays asked, "x:NAME", "w:NAME"
        QTest::newRow("an X display") << QStringList() << ""
                                      << ":0"
                                      << "" << QStringList{":0"} << "start" << QStringList{"x::0"};
        QTest::newRow("XWayland on a Wayland desktop")
            << QStringList() << ""
            << ":0"
            << "wayland-0" << QStringList{":0", "wayland-0"} << "start on X11"
            << QStringList{"x::0"};
        QTest::newRow("Wayland alone")
            << QStringList() << ""
            << ""
            << "wayland-0" << QStringList{"wayland-0"} << "start" << QStringList{"w:wayland-0"};
        QTest::newRow("XWayland gone, Wayland there: not asked for X11")
            << QStringList() << ""
            << ":0"
            << "wayland-0" << QStringList{"wayland-0"} << "start"
            << QStringList{"x::0", "w:wayland-0"};
        QTest::newRow("-display names the X display")
            << QStringList{"-display", ":3"} << ""
            << ":0"
            << "" << QStringList{":3"} << "start" << QStringList{"x::3"};
        QTest::newRow("-display on a Wayland desktop")
            << QStringList{"--display", ":3"} << ""
            << ""
            << "wayland-0" << QStringList{":3", "wayland-0"} << "start on X11"
            << QStringList{"x::3"};
        QTest::newRow("a platform chosen: nothing asked")
            << QStringList() << "offscreen"
            << ""
            << "" << QStringList() << "start" << QStringList();
        QTest::newRow("a platform chosen with -platform")
            << QStringList{"-platform", "offscreen"} << ""
            << ":0"
            << "" << QStringList() << "start" << QStringList();
        QTest::newRow("-platform=NAME is not Qt's: no platform chosen")
            << QStringList{"-platform=offscreen"} << ""
            << ""
            << "" << QStringList() << "neither DISPLAY nor WAYLAND_DISPLAY is set" << QStringList();
        QTest::newRow("nothing named")
            << QStringList() << ""
            << ""
            << "" << QStringList() << "neither DISPLAY nor WAYLAND_DISPLAY is set" << QStringList();
        QTest::newRow("an X display that does not open")
            << QStringList() << ""
            << ":7"
            << "" << QStringList() << "the X display ':7' cannot be opened" << QStringList{"x::7"};
        QTest::newRow("a Wayland display that does not answer")
            << QStringList() << ""
            << ""
            << "wayland-1" << QStringList() << "the Wayland display 'wayland-1' does not answer"
            << QStringList{"w:wayland-1"};
        QTest::newRow("neither answers")
            << QStringList() << ""
            << ":7"
            << "wayland-1" << QStringList()
            << "the X display ':7' cannot be opened, and the Wayland display 'wayland-1' does "
               "not answer"
            << QStringList{"x::7", "w:wayland-1"};
    }
    void choosesTheDisplayBeforeQtStarts() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, qtPlatform);
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QStringList, answering);
        QFETCH(QString, outcome);
        QFETCH(QStringList, asked);
        std::vector<std::string> words;
        for (const QString& argument : arguments)
            words.push_back(argument.toStdString());
        const commandline::Answer options = commandline::read(words, "1", "http://x/");
        QVERIFY(!options.exit);
        QStringList heard;
        const auto probe = [&](const char* kind) {
            return [&heard, &answering, kind](const std::string& name) {
                heard.append(QString::fromLatin1(kind) + QString::fromStdString(name));
                return answering.contains(QString::fromStdString(name));
            };
        };
        const commandline::DisplayChoice choice = commandline::chooseDisplay(
            options, {qtPlatform.toStdString(), display.toStdString(), wayland.toStdString()},
            probe("x:"), probe("w:"));
        QCOMPARE(heard, asked);
        if (outcome.startsWith(QLatin1String("start"))) {
            QCOMPARE(QString::fromStdString(choice.noDisplay), QString());
            QCOMPARE(choice.preferX11, outcome == QLatin1String("start on X11"));
        } else {
            QCOMPARE(QString::fromStdString(choice.noDisplay).section(u'\n', 0, 0),
                     "quarvel: there is no display to show the ticker on: " + outcome + ".");
            QVERIFY(!choice.preferX11);
        }
    }

    // A platform the user chose is Qt's to take, with no display around: the ticker starts
    // (its first picture writes the autostart entry) and ends on SIGTERM as always.
    void startsOnAChosenPlatform_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("variables");
        QTest::newRow("QT_QPA_PLATFORM=offscreen")
            << QStringList() << QStringList{"QT_QPA_PLATFORM=offscreen"};
        QTest::newRow("-platform offscreen")
            << QStringList{"-platform", "offscreen"} << QStringList();
        QTest::newRow("--platform offscreen, DISPLAY gone")
            << QStringList{"--platform", "offscreen"} << QStringList{"DISPLAY=no display here"};
    }
    void startsOnAChosenPlatform() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, variables);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = withoutADisplay(home);
        insertAll(environment, variables);
        const QString runtime = environment.value("XDG_RUNTIME_DIR");
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUARVEL_E2E_BIN), arguments);
        QVERIFY(program.waitForStarted());
        const QString entry =
            environment.value("XDG_CONFIG_HOME") + QStringLiteral("/autostart/Tolvane.desktop");
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(entry) || program.state() == QProcess::NotRunning,
                                  "the ticker neither started nor ended", 20000);
        QVERIFY2(program.state() == QProcess::Running,
                 qPrintable(QString::fromUtf8(program.readAllStandardError())));
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY2(program.waitForFinished(20000), "the ticker did not end on SIGTERM");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QString::fromUtf8(program.readAllStandardError()).contains(u"no display"));
    }
};

QUARVEL_TEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
