// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include "ScriptedServer.h"
#include "TestHome.h"
#include "log/Journal.h"

namespace journal = quarvel::journal;

namespace {

// What the program says in each category, as the helper run of this test says it.
const QByteArray kCheck = "quarvel: the check for new info failed: a test's reason";
const QByteArray kNetwork = "quarvel: a network route is there again (über a test's route)";
const QByteArray kDesktop = "quarvel: a later start cannot reach this one: a test's reason";
const QByteArray kError = "quarvel: an error a handler dropped";
const QByteArray kTrace = "quarvel: http: a step of a request";

// The helper run: says one line of each category, and one step of the trace.
int sayEach() {
    journal::say(journal::checks(), kCheck, QtWarningMsg);
    journal::say(journal::network(), QString::fromUtf8(kNetwork));
    journal::say(journal::desktop(), kDesktop, QtWarningMsg);
    journal::say(journal::errors(), kError, QtWarningMsg);
    journal::trace(journal::network(), [] { return kTrace; });
    return 0;
}

} // namespace

// The journal's lines through Qt's logging categories: exactly the program's words by
// default, silenced and traced by Qt's logging rules, formatted by a message pattern the
// user set. Each row runs this program again with the row's environment, as the desktop
// session starts the ticker with the user's.
class TestJournal : public QObject {
    Q_OBJECT
private slots:
    void theLinesFollowQtsLoggingRules_data() {
        QTest::addColumn<QStringList>("variables"); // "NAME=VALUE" each
        QTest::addColumn<QByteArray>("said");       // the whole of standard error
        const QByteArray all = kCheck + '\n' + kNetwork + '\n' + kDesktop + '\n' + kError + '\n';
        QTest::newRow("by default: the lines alone, no trace") << QStringList() << all;
        QTest::newRow("all silenced")
            << QStringList{"QT_LOGGING_RULES=quarvel.*=false"} << QByteArray();
        QTest::newRow("one category silenced")
            << QStringList{"QT_LOGGING_RULES=quarvel.network=false"}
            << kCheck + '\n' + kDesktop + '\n' + kError + '\n';
        QTest::newRow("warnings only") << QStringList{"QT_LOGGING_RULES=quarvel.*.info=false"}
                                       << kCheck + '\n' + kDesktop + '\n' + kError + '\n';
        QTest::newRow("the trace asked for")
            << QStringList{"QT_LOGGING_RULES=quarvel.*.debug=true"} << all + kTrace + '\n';
        QTest::newRow("the trace of one category")
            << QStringList{"QT_LOGGING_RULES=quarvel.check.debug=true"} << all;
        QTest::newRow("a message pattern of the user's")
            << QStringList{"QT_MESSAGE_PATTERN=%{type} %{category}| %{message}"}
            << "warning quarvel.check| " + kCheck + "\ninfo quarvel.network| " + kNetwork +
                   "\nwarning quarvel.desktop| " + kDesktop + "\nwarning quarvel.errors| " +
                   kError + '\n';
        QTest::newRow("Qt's own rules and pattern do not touch them")
            << QStringList{"QT_LOGGING_RULES=qt.*=false;default=false"} << all;
    }
    void theLinesFollowQtsLoggingRules() {
        QFETCH(QStringList, variables);
        QFETCH(QByteArray, said);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_LOGGING_RULES");
        environment.remove("QT_MESSAGE_PATTERN");
        for (const QString& variable : variables)
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        QProcess helper;
        helper.setProcessEnvironment(environment);
        helper.start(QCoreApplication::applicationFilePath(), {"--say-each"});
        QVERIFY2(helper.waitForFinished(20000), "the helper did not end");
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(helper.readAllStandardError(), said);
        QCOMPARE(helper.readAllStandardOutput(), QByteArray());
    }

    // The ticker itself, as the session starts it, with the user's logging rules: its
    // journal's line for a failed check by default, nothing of its own when silenced, and
    // the trace of the check when asked for. The check's server answers 404 on the
    // program's built-in (loopback) address.
    void theProgramsLinesFollowTheRules_data() {
        QTest::addColumn<QString>("rules");       // QT_LOGGING_RULES; "<unset>": none
        QTest::addColumn<QByteArrayList>("said"); // the program's lines that begin so, in order
        QTest::addColumn<bool>("onlyThose");      // and no other line of the program's
        const QByteArray failed =
            "quarvel: the check for new info failed: HTTP 404 Not Found; from http://127.0.0.1:" +
            QByteArray::number(QUARVEL_E2E_PORT) + "/info.txt, direct";
        QTest::newRow("by default") << "<unset>" << QByteArrayList{failed} << true;
        QTest::newRow("silenced") << "quarvel.*=false" << QByteArrayList{} << true;
        QTest::newRow("the check's lines silenced")
            << "quarvel.check=false" << QByteArrayList{} << true;
        QTest::newRow("the trace asked for")
            << "quarvel.*.debug=true"
            << QByteArrayList{"quarvel: checks: the first check",
                              "quarvel: check 1: starts",
                              "quarvel: http: GET http://127.0.0.1:",
                              "quarvel: http: sent the request, ",
                              "quarvel: http: the answer after ",
                              "quarvel: check 1: the download: "
                              "failed: HTTP 404 Not Found",
                              "quarvel: check 1: nothing stored, the file is as it was",
                              failed,
                              "quarvel: check 1: over after "}
            << false;
    }
    void theProgramsLinesFollowTheRules() {
        QFETCH(QString, rules);
        QFETCH(QByteArrayList, said);
        QFETCH(bool, onlyThose);
        ScriptedServer server({{"HTTP/1.0 404 Not Found\r\n\r\nmissing"}}, QUARVEL_E2E_PORT);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", home.path());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
            environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
        QVERIFY(QDir().mkpath(home.filePath("XDG_RUNTIME_DIR")));
        QFile(home.filePath("XDG_RUNTIME_DIR"))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        environment.remove("QT_MESSAGE_PATTERN");
        environment.remove("QT_LOGGING_RULES");
        if (rules != "<unset>")
            environment.insert("QT_LOGGING_RULES", rules);
        QProcess ticker;
        ticker.setProcessEnvironment(environment);
        ticker.start(QStringLiteral(QUARVEL_E2E_BIN), {});
        QVERIFY(ticker.waitForStarted());
        // Ended once its first check has reached the server: the quit waits for the check.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 10000);
        ticker.terminate();
        QVERIFY(ticker.waitForFinished(10000));
        QCOMPARE(ticker.exitCode(), 0);
        QByteArrayList ours;
        for (const QByteArray& line : ticker.readAllStandardError().split('\n'))
            if (line.startsWith("quarvel"))
                ours.append(line);
        qsizetype next = 0;
        for (const QByteArray& line : ours)
            if (next < said.size() && line.startsWith(said[next]))
                ++next;
        QVERIFY2(next == said.size(), ours.join('\n').constData());
        if (onlyThose)
            QVERIFY2(ours.size() == said.size(), ours.join('\n').constData());
    }

    // A step of the trace that nobody asked for is not even put into words.
    void anUnaskedTraceCostsNothing() {
        QLoggingCategory::setFilterRules(QStringLiteral("quarvel.*.debug=false"));
        bool worded = false;
        journal::trace(journal::checks(), [&] {
            worded = true;
            return QStringLiteral("a step");
        });
        QVERIFY(!worded);
        QLoggingCategory::setFilterRules(QString());
    }

    void theCategoriesByName() {
        if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
            QSKIP("logging rules of the caller's own are set");
        QCOMPARE(journal::checks().categoryName(), "quarvel.check");
        QCOMPARE(journal::network().categoryName(), "quarvel.network");
        QCOMPARE(journal::desktop().categoryName(), "quarvel.desktop");
        QCOMPARE(journal::errors().categoryName(), "quarvel.errors");
        // Info on by default, debug off, whatever Qt's own default for a category is.
        for (const QLoggingCategory* category :
             {&journal::checks(), &journal::network(), &journal::desktop(), &journal::errors()}) {
            QVERIFY(category->isInfoEnabled());
            QVERIFY(category->isWarningEnabled());
            QVERIFY(!category->isDebugEnabled());
        }
    }
};

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--say-each") == 0)
        return sayEach();
    testing::TestHome home;
    QCoreApplication app(argc, argv);
    TestJournal test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_journal.moc"
