// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "TestMain.h"
#include "net/Reasons.h"

namespace {

struct Row {
    int line;               // in README.md
    QStringList reasons;    // the code spans of its first cell
    QStringList otherCells; // what it means, what to do
};

QString sourceFile(const QString& path) {
    QFile file(QStringLiteral(QUARVEL_SOURCE_DIR "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

// The rows of the table in the README's section "When the ticker does not update".
QList<Row> readmeRows() {
    const QStringList lines = sourceFile(QStringLiteral("README.md")).split(u'\n');
    const qsizetype section = lines.indexOf(QStringLiteral("## When the ticker does not update"));
    if (section < 0)
        qFatal("README.md has no section \"When the ticker does not update\"");
    static const QRegularExpression code(QStringLiteral("`([^`]*)`"));
    QList<Row> rows;
    bool inTable = false;
    for (qsizetype i = section + 1; i < lines.size() && !lines[i].startsWith(u'#'); ++i) {
        const QString& line = lines[i];
        if (!line.startsWith(u'|')) {
            if (inTable)
                break; // one table
            continue;
        }
        if (!inTable) { // its header, then the line under it
            inTable = true;
            ++i;
            continue;
        }
        QStringList cells = line.split(u'|');
        cells = cells.mid(1, cells.size() - 2);
        Row row{int(i + 1), {}, {}};
        for (const QRegularExpressionMatch& match : code.globalMatch(cells.value(0)))
            row.reasons.append(match.captured(1));
        for (const QString& cell : cells.mid(1))
            row.otherCells.append(cell.trimmed());
        rows.append(row);
    }
    return rows;
}

QSet<QString> reasonsShown() {
    QSet<QString> shown;
    for (const auto& entry : quarvel::reasons::all())
        shown.insert(quarvel::reasons::shown(entry));
    return shown;
}

} // namespace

// The reasons the ticker gives for failed or waiting checks are one list in the code, and
// the README's table of them is checked against it both ways, so that the two cannot drift
// apart: every reason has its row, and no row names one the program does not give.
class TestReasons : public QObject {
    Q_OBJECT
private slots:
    void everyReasonHasItsRowInTheReadme() {
        QSet<QString> inTable;
        for (const Row& row : readmeRows())
            for (const QString& reason : row.reasons)
                inTable.insert(reason);
        QStringList missing;
        for (const auto& entry : quarvel::reasons::all())
            if (!inTable.contains(quarvel::reasons::shown(entry)))
                missing.append(quarvel::reasons::shown(entry));
        QVERIFY2(missing.isEmpty(),
                 qPrintable("no row in README.md for: `" + missing.join("`, `") + "`"));
    }

    void everyRowOfTheReadmeNamesReasonsTheProgramGives() {
        const QSet<QString> given = reasonsShown();
        const QList<Row> rows = readmeRows();
        QVERIFY(rows.size() > 10);
        for (const Row& row : rows) {
            const QString where = QStringLiteral("README.md:%1").arg(row.line);
            QVERIFY2(!row.reasons.isEmpty(), qPrintable(where + ": a row without a reason"));
            for (const QString& reason : row.reasons)
                QVERIFY2(given.contains(reason),
                         qPrintable(where + ": the program gives no reason `" + reason + "`"));
            QVERIFY2(row.otherCells.size() == 2 && !row.otherCells[0].isEmpty() &&
                         !row.otherCells[1].isEmpty(),
                     qPrintable(where + ": a row says what it means and what to do"));
        }
    }

    // Two reasons the table would show alike could not each have a row of their own.
    void everyReasonReadsApartFromTheOthers() {
        QCOMPARE(reasonsShown().size(), qsizetype(quarvel::reasons::all().size()));
    }

    // The blanks are named where they stand, and filled in as the code fills them.
    void aReasonReadsAsItsRowShowsIt_data() {
        using quarvel::reasons::Reason;
        QTest::addColumn<int>("reason");
        QTest::addColumn<QStringList>("blanks");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("said");
        QTest::newRow("one blank") << int(Reason::ConnectionRefused) << QStringList{"127.0.0.1:80"}
                                   << "the connection to HOST:PORT was refused"
                                   << "the connection to 127.0.0.1:80 was refused";
        QTest::newRow("three blanks")
            << int(Reason::FolderCannotBeMade)
            << QStringList{"/home/u/.local/share/Quarvel", "/home/u/.local/share",
                           "Read-only file system"}
            << "FOLDER is missing, and no new folder can be made in PARENT: REASON"
            << "/home/u/.local/share/Quarvel is missing, and no new folder can be made in "
               "/home/u/.local/share: Read-only file system";
        QTest::newRow("none") << int(Reason::Busy) << QStringList{}
                              << "another request is still running"
                              << "another request is still running";
    }
    void aReasonReadsAsItsRowShowsIt() {
        QFETCH(int, reason);
        QFETCH(QStringList, blanks);
        QFETCH(QString, shown);
        QFETCH(QString, said);
        const auto& entry = quarvel::reasons::all()[std::size_t(reason)];
        QCOMPARE(quarvel::reasons::shown(entry), shown);
        QString text = quarvel::reasons::text(quarvel::reasons::Reason(reason));
        for (const QString& blank : blanks)
            text = text.arg(blank);
        QCOMPARE(text, said);
    }

    // The code that finds a reason takes its sentence from the list: a sentence written in
    // place, where a request ends or a local copy is refused, would be a reason without its
    // row.
    void reasonsAreWrittenFromTheList() {
        static const QRegularExpression inPlace(
            QStringLiteral(R"(\b(finish|unreachable|LocalCopyError)\(\s*(Outcome::\w+\s*,\s*)?)"
                           R"(QStringLiteral\(|\bproblem\s*=\s*QStringLiteral\()"));
        QStringList files = QDir(QStringLiteral(QUARVEL_SOURCE_DIR "/src/core/net"))
                                .entryList({QStringLiteral("*.cpp")}, QDir::Files);
        for (QString& file : files)
            file.prepend(QStringLiteral("src/core/net/"));
        files.append(QStringLiteral("src/ui/windows/TickerUnit.cpp"));
        QVERIFY(files.size() > 5);
        for (const QString& file : files) {
            const QString source = sourceFile(file);
            const QRegularExpressionMatch found = inPlace.match(source);
            QVERIFY2(!found.hasMatch(),
                     qPrintable(QStringLiteral("%1:%2: a reason written in place, not taken from "
                                               "src/core/net/Reasons.cpp")
                                    .arg(file)
                                    .arg(source.left(found.capturedStart()).count(u'\n') + 1)));
        }
    }
};

QUARVEL_TEST_MAIN(TestReasons)
#include "tst_reasons.moc"
