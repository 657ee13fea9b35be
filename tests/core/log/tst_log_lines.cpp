// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>

#include "TestMain.h"
#include "log/LogLines.h"

using quarvel::LogLines;

namespace {

// Every way of reading the store agrees with its whole text.
void verifyConsistent(const LogLines& lines, const QStringList& expected) {
    QCOMPARE(lines.size(), expected.size());
    QString whole;
    for (const QString& line : expected)
        whole += line + u'\n';
    QCOMPARE(lines.text(), whole);
    QCOMPARE(lines.characterCount(), whole.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(lines.at(i), expected[i]);
        QCOMPARE(lines.lengthOf(i), expected[i].size());
        const qint64 start = lines.offsetOf(i);
        QCOMPARE(whole.mid(start, expected[i].size() + 1), expected[i] + u'\n');
        QCOMPARE(lines.lineAt(start), i);
        QCOMPARE(lines.lineAt(start + expected[i].size()), i); // its line break
    }
    QCOMPARE(lines.offsetOf(lines.size()), whole.size());
    QCOMPARE(lines.lineAt(whole.size()), lines.size());
}

} // namespace

class TestLogLines : public QObject {
    Q_OBJECT
private slots:
    void startsEmpty() {
        const LogLines lines;
        QVERIFY(lines.isEmpty());
        QCOMPARE(lines.text(), QString());
        QCOMPARE(lines.characterCount(), 0);
        QCOMPARE(lines.at(0), QString());
        QCOMPARE(lines.lineAt(0), 0);
    }

    void keepsEveryLineInOrder_data() {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("count");
        QTest::newRow("the two messages, across many checkpoints")
            << QStringList{"14:05:09", "2:05:09 pm"}
            << QStringList{" : checking for new info", " : displaying new info"} << 1000;
        QTest::newRow("time texts beyond ASCII and beyond the Basic Multilingual Plane")
            << QStringList{QString::fromUtf8("午後 2:05:09"), QString::fromUtf8("14·05·09 🕑"),
                           QString::fromUtf8("ＡＭ 09:05:09")}
            << QStringList{" : checking for new info", QString::fromUtf8(" : é")} << 300;
        QTest::newRow("an empty time text and an empty message")
            << QStringList{"", "9:00:00"} << QStringList{"", " : x"} << 7;
    }
    void keepsEveryLineInOrder() {
        QFETCH(QStringList, times);
        QFETCH(QStringList, messages);
        QFETCH(int, count);
        LogLines lines;
        QStringList expected;
        for (int i = 0; i < count; ++i) {
            const QString& time = times[i % times.size()];
            const QString& message = messages[(i / 3) % messages.size()];
            lines.append(time, message);
            expected.append(time + message);
        }
        verifyConsistent(lines, expected);
        QCOMPARE(lines.text(5, 2), expected[5] + u'\n' + expected[6] + u'\n');
    }

    // Messages are numbered in the order they first come; numbers past 127 take more room.
    void keepsManyDistinctMessages() {
        LogLines lines;
        QStringList expected;
        for (int i = 0; i < 20000; ++i) {
            const QString message = QStringLiteral(" : message %1").arg(i % 17000);
            lines.append(QStringLiteral("10:00:00"), message);
            expected.append(QStringLiteral("10:00:00") + message);
        }
        verifyConsistent(lines, expected);
    }
};

QUARVEL_TEST_MAIN(TestLogLines)
#include "tst_log_lines.moc"
