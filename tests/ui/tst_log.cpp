#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

#include "LogTime.h"
#include "TestMain.h"
#include "log.h"

namespace {

std::tm at(int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = 126;
    time.tm_mday = 13;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

QStringList lines(const TlogForm& log) {
    QStringList all = log.Memo1->toPlainText().split('\n');
    return all;
}

} // namespace

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { std::setlocale(LC_TIME, "C"); }

    void formatsTheTimeOfDay_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("text");
        QTest::newRow("24-hour clock, leading zeros") << QByteArray("%H:%M:%S") << 14 << "14:05:09";
        QTest::newRow("24-hour clock, morning") << QByteArray("%H:%M:%S") << 9 << "09:05:09";
        QTest::newRow("12-hour clock, marker after")
            << QByteArray("%I:%M:%S %p") << 14 << "02:05:09 PM";
        QTest::newRow("12-hour clock, marker first")
            << QByteArray("%p %I:%M:%S") << 9 << "AM 09:05:09";
        QTest::newRow("another separator") << QByteArray("%H.%M.%S") << 14 << "14.05.09";
        QTest::newRow("fallback, afternoon") << QByteArray() << 14 << "2:05:09 pm";
        QTest::newRow("fallback, after midnight") << QByteArray() << 0 << "12:05:09 am";
        QTest::newRow("fallback, noon") << QByteArray() << 12 << "12:05:09 pm";
    }
    void formatsTheTimeOfDay() {
        QFETCH(QByteArray, format);
        QFETCH(int, hour);
        QFETCH(QString, text);
        QCOMPARE(quarvel::formatTimeOfDay(at(hour, 5, 9), format), text);
    }

    void appendsTimedLinesWhileHidden() {
        TlogForm log;
        QVERIFY(log.Memo1->toPlainText().isEmpty());
        log.AddLogLine(" : checking for new info");
        log.AddLogLine(" : displaying new info");
        QVERIFY(!log.isVisible());
        const QStringList shown = lines(log);
        QCOMPARE(shown.size(), 3); // the text ends with a line break
        QVERIFY(shown.last().isEmpty());
        const QRegularExpression line(
            "^\\d\\d:\\d\\d:\\d\\d : (checking for|displaying) new info$");
        QVERIFY2(line.match(shown[0]).hasMatch(), qPrintable(shown[0]));
        QVERIFY2(line.match(shown[1]).hasMatch(), qPrintable(shown[1]));
        QVERIFY(shown[0].endsWith("checking for new info") &&
                shown[1].endsWith("displaying new info"));
        QCOMPARE(log.Memo1->textCursor().position(), log.Memo1->document()->characterCount() - 1);
        QVERIFY(log.Memo1->isReadOnly());
        QVERIFY(!log.Memo1->isUndoRedoEnabled());
    }

    void followsTheUsersLocaleLineByLine() {
        // A 12-hour locale of our own making, so that the test needs none installed.
        QTemporaryDir locales;
        const int made = QProcess::execute(
            "localedef", {"-i", "en_US", "-f", "UTF-8", locales.filePath("en_US.UTF-8")});
        if (made != 0 && made != 1) // 1: made, with warnings
            QSKIP("localedef cannot make en_US.UTF-8 here");
        qputenv("LOCPATH", locales.path().toLocal8Bit());
        const bool switched = std::setlocale(LC_TIME, "en_US.UTF-8") != nullptr;
        qunsetenv("LOCPATH");
        if (!switched)
            QSKIP("en_US.UTF-8 cannot be loaded");
        TlogForm log;
        log.AddLogLine(" : checking for new info");
        std::setlocale(LC_TIME, "C"); // the user changes the settings while the ticker runs
        log.AddLogLine(" : checking for new info");
        const QStringList shown = lines(log);
        QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d [AP]M : checking for new info$")
                     .match(shown[0])
                     .hasMatch(),
                 qPrintable(shown[0]));
        QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d : checking for new info$")
                     .match(shown[1])
                     .hasMatch(),
                 qPrintable(shown[1]));
    }

    void firstShowingCentredLaterOnesWhereLeft() {
        TlogForm log;
        QCOMPARE(log.windowTitle(), QString("Log"));
        QVERIFY(log.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        log.show();
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        // The size and place are the outer ones: this platform frames its windows at once.
        QVERIFY(log.frameGeometry() != log.geometry());
        QCOMPARE(log.frameGeometry(),
                 QRect(QPoint((screen.width() - 504) / 2, (screen.height() - 423) / 2),
                       QSize(504, 423)));
        log.AddLogLine(" : displaying new info");
        log.move(20, 30);
        log.resize(300, 200);
        log.close(); // only hides
        QVERIFY(!log.isVisible());
        log.AddLogLine(" : displaying new info");
        log.show();
        QCOMPARE(log.pos(), QPoint(20, 30));
        QCOMPARE(log.size(), QSize(300, 200));
        QCOMPARE(lines(log).size(), 3);
    }
};

QUARVEL_TEST_MAIN(TestLog)
#include "tst_log.moc"
