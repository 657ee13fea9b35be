// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAccessible>
#include <QClipboard>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

#include "TestMain.h"
#include "desktop/Translations.h"
#include "log/LogMessages.h"
#include "log/LogTime.h"
#include "logwindow/log.h"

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
    // Every test starts in the C locale, whatever the environment gave the program at start
    // or an earlier test left behind.
    void init() { std::setlocale(LC_TIME, "C"); }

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
        // The caret rests on the empty line after the newest entry.
        QCOMPARE(log.Memo1->offsetOf(log.Memo1->cursor()), log.Memo1->toPlainText().size());
        QVERIFY(!log.Memo1->hasSelection());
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

    // --- the text box -----------------------------------------------------------------------

    void isAReadOnlyTextBoxWithAVerticalScrollBar() {
        TlogForm log;
        addLines(log, 3);
        const QString before = log.Memo1->toPlainText();
        showActive(log);
        QCOMPARE(log.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(log.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(log.Memo1->verticalScrollBar()->isVisible()); // even with three lines
        QVERIFY(log.Memo1->hasFocus());
        QCOMPARE(log.Memo1->geometry(), log.rect()); // it fills the window
        QGuiApplication::clipboard()->setText("pasted");
        QTest::keyClicks(log.Memo1, "typed");
        for (const QKeySequence& key : QList<QKeySequence>{
                 QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete),
                 QKeySequence(Qt::Key_Return), QKeySequence(QKeySequence::Paste),
                 QKeySequence(QKeySequence::Cut), QKeySequence(QKeySequence::Undo)}) {
            QTest::keySequence(log.Memo1, QKeySequence(Qt::CTRL | Qt::Key_A));
            QTest::keySequence(log.Memo1, key);
        }
        QCOMPARE(log.Memo1->toPlainText(), before);
    }

    void wrapsLinesAtTheWidthAsOneEntry() {
        TlogForm log;
        const QString message = " : " + QString("checking for new info ").repeated(8);
        log.AddLogLine(message);
        showActive(log);
        const int width = log.Memo1->viewport()->width();
        const qsizetype last = log.Memo1->lines().lengthOf(0) - 1;
        const QRect first = log.Memo1->characterRect({0, 0});
        const QRect end = log.Memo1->characterRect({0, last});
        QVERIFY(end.top() > first.top()); // wrapped onto later rows
        QVERIFY2(end.right() < width, "nothing is drawn beyond the width");
        QCOMPARE(log.Memo1->lineCount(), 1);
        QVERIFY(log.Memo1->toPlainText().endsWith(message + '\n'));

        log.resize(4000, log.height()); // wide enough: one row
        QTRY_COMPARE(log.Memo1->characterRect({0, last}).top(),
                     log.Memo1->characterRect({0, 0}).top());
    }

    void selectAllThenCopyGivesEveryLineInOrder() {
        TlogForm log;
        addLines(log, 2000);
        showActive(log);
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(log.Memo1, QKeySequence::SelectAll);
        QTest::keySequence(log.Memo1, QKeySequence::Copy);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, log.Memo1->toPlainText());
        const QStringList copiedLines = copied.split('\n');
        QCOMPARE(copiedLines.size(), 2001); // every line ends with a line break
        QVERIFY(copiedLines.last().isEmpty());
        for (int i = 0; i < 2000; ++i)
            QVERIFY2(copiedLines[i].endsWith(i % 2 ? " : displaying new info"
                                                   : " : checking for new info"),
                     qPrintable(copiedLines[i]));
    }

    void selectsWithTheKeyboard_data() {
        QTest::addColumn<QList<QKeySequence>>("keys");
        // The selection, in the lines of the text: from (line, column) to (line, column);
        // column -1 is the end of the line.
        QTest::addColumn<QList<int>>("from");
        QTest::addColumn<QList<int>>("to");
        const QKeySequence shiftLeft(Qt::SHIFT | Qt::Key_Left);
        const QKeySequence shiftRight(Qt::SHIFT | Qt::Key_Right);
        const QKeySequence shiftUp(Qt::SHIFT | Qt::Key_Up);
        const QKeySequence shiftDown(Qt::SHIFT | Qt::Key_Down);
        const QKeySequence home(Qt::CTRL | Qt::Key_Home);
        QTest::newRow("from the caret's rest: the last line break")
            << QList<QKeySequence>{shiftLeft} << QList<int>{4, -1} << QList<int>{5, 0};
        QTest::newRow("from the caret's rest: the newest line")
            << QList<QKeySequence>{shiftUp} << QList<int>{4, 0} << QList<int>{5, 0};
        QTest::newRow("from the caret's rest: to the start")
            << QList<QKeySequence>{QKeySequence::SelectStartOfDocument} << QList<int>{0, 0}
            << QList<int>{5, 0};
        QTest::newRow("from the start: three characters")
            << QList<QKeySequence>{home, shiftRight, shiftRight, shiftRight} << QList<int>{0, 0}
            << QList<int>{0, 3};
        QTest::newRow("from the start: two lines down and back one character")
            << QList<QKeySequence>{home, shiftDown, shiftDown, shiftLeft} << QList<int>{0, 0}
            << QList<int>{1, -1};
        QTest::newRow("across a line break to the right")
            << QList<QKeySequence>{home, QKeySequence(Qt::Key_End), shiftRight, shiftRight}
            << QList<int>{0, -1} << QList<int>{1, 1};
        QTest::newRow("a line from its end to its start")
            << QList<QKeySequence>{home, QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_End),
                                   QKeySequence::SelectStartOfLine}
            << QList<int>{1, 0} << QList<int>{1, -1};
        QTest::newRow("a move without shift lets the selection go")
            << QList<QKeySequence>{shiftUp, QKeySequence(Qt::Key_Left)} << QList<int>{4, -1}
            << QList<int>{4, -1};
    }
    void selectsWithTheKeyboard() {
        QFETCH(QList<QKeySequence>, keys);
        QFETCH(QList<int>, from);
        QFETCH(QList<int>, to);
        TlogForm log;
        addLines(log, 5);
        showActive(log);
        for (const QKeySequence& key : keys)
            QTest::keySequence(log.Memo1, key);
        QCOMPARE(log.Memo1->selectedText(), slice(log, from, to));
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(log.Memo1, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), slice(log, from, to));
    }

    // Escape does what the window's close button does, from the text that has the keyboard:
    // the window is hidden and keeps its lines and the reader's selection.
    void escapeHidesTheWindowAndKeepsItsText() {
        TlogForm log;
        addLines(log, 5);
        showActive(log);
        for (const QKeySequence& key :
             {QKeySequence(Qt::CTRL | Qt::Key_Home), QKeySequence(Qt::SHIFT | Qt::Key_Down)})
            QTest::keySequence(log.Memo1, key);
        const QString text = log.Memo1->toPlainText();
        const QString selected = log.Memo1->selectedText();
        QVERIFY(!selected.isEmpty());
        QTest::keyClick(log.Memo1, Qt::Key_Escape);
        QVERIFY(!log.isVisible());
        log.show();
        QVERIFY(log.isVisible());
        QCOMPARE(log.Memo1->toPlainText(), text);
        QCOMPARE(log.Memo1->selectedText(), selected);
    }

    void selectsWithTheMouse() {
        TlogForm log;
        addLines(log, 5);
        showActive(log);
        QWidget* area = log.Memo1->viewport();
        const auto at = [&](qsizetype line, qsizetype column) {
            return log.Memo1->characterRect({line, column}).center();
        };
        // Press before the fourth character of line 0, drag to the sixth of line 2.
        const QPoint start = log.Memo1->characterRect({0, 3}).topLeft() + QPoint(0, 2);
        mouse(area, QEvent::MouseButtonPress, start);
        mouse(area, QEvent::MouseMove, log.Memo1->characterRect({2, 5}).topLeft() + QPoint(0, 2),
              Qt::LeftButton);
        mouse(area, QEvent::MouseButtonRelease,
              log.Memo1->characterRect({2, 5}).topLeft() + QPoint(0, 2));
        QCOMPARE(log.Memo1->selectedText(), slice(log, {0, 3}, {2, 5}));
        // Shift and a click move the selection's end; the start stays.
        mouse(area, QEvent::MouseButtonPress,
              log.Memo1->characterRect({1, 2}).topLeft() + QPoint(0, 2), Qt::NoButton,
              Qt::ShiftModifier);
        mouse(area, QEvent::MouseButtonRelease, at(1, 2), Qt::NoButton, Qt::ShiftModifier);
        QCOMPARE(log.Memo1->selectedText(), slice(log, {0, 3}, {1, 2}));
        // A click lets it go; a double click takes a word.
        mouse(area, QEvent::MouseButtonPress, at(3, 1));
        mouse(area, QEvent::MouseButtonRelease, at(3, 1));
        QVERIFY(!log.Memo1->hasSelection());
        const qsizetype checking = lines(log)[2].indexOf("checking");
        QVERIFY(checking > 0);
        mouse(area, QEvent::MouseButtonDblClick, at(2, checking + 3));
        QCOMPARE(log.Memo1->selectedText(), QString("checking"));
    }

    void showsTheNewestLineAsLinesCome() {
        TlogForm log;
        addLines(log, 300); // while hidden
        showActive(log);
        QScrollBar* bar = log.Memo1->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(newestInView(log));

        log.AddLogLine(" : checking for new info");
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(newestInView(log));

        // Closed, more lines, shown again: they are there, the newest in view.
        log.close();
        addLines(log, 50);
        showActive(log);
        QCOMPARE(log.Memo1->lineCount(), 351);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(newestInView(log));
        QVERIFY(lines(log)[350].endsWith(" : displaying new info"));

        // Scrolled up, closed, more lines, shown again: the view is where the reader left it.
        bar->setValue(7);
        log.close();
        addLines(log, 5);
        showActive(log);
        QCOMPARE(bar->value(), 7);
        QCOMPARE(firstInView(log), 7);

        // The wheel moves the view; a smaller window keeps the end in view.
        QWheelEvent wheel(QPointF(10, 10), log.Memo1->viewport()->mapToGlobal(QPointF(10, 10)),
                          QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(log.Memo1->viewport(), &wheel);
        QVERIFY(bar->value() < bar->maximum());
        QTest::keySequence(log.Memo1, QKeySequence::MoveToEndOfDocument);
        log.resize(log.width(), log.height() / 2);
        QTRY_VERIFY(newestInView(log));
    }

    // A new line moves nothing the reader set. The view follows only while it stands at the
    // end (all lines fitting counts as the end); a caret resting at the end goes after the new
    // line; any other caret, and any selection, stays on its text.
    void aNewLineMovesNothingTheReaderSet_data() {
        QTest::addColumn<int>("before");        // lines before the new one
        QTest::addColumn<bool>("scrolledUp");   // the view moved to the top
        QTest::addColumn<QList<int>>("select"); // anchor line, column, cursor line, column
        QTest::addColumn<bool>("viewFollows");
        QTest::addColumn<bool>("caretFollows");
        const int end = -1; // the empty line after the newest, where the caret rests
        QTest::newRow("untouched: the view and the caret follow")
            << 300 << false << QList<int>{end, 0, end, 0} << true << true;
        QTest::newRow("all lines fit: the view and the caret follow")
            << 3 << false << QList<int>{end, 0, end, 0} << true << true;
        QTest::newRow("scrolled up: the view stays, the caret resting at the end follows")
            << 300 << true << QList<int>{end, 0, end, 0} << false << true;
        QTest::newRow("scrolled up, a caret on a line: both stay")
            << 300 << true << QList<int>{1, 3, 1, 3} << false << false;
        QTest::newRow("scrolled up, a selection: both stay")
            << 300 << true << QList<int>{1, 0, 2, 5} << false << false;
        QTest::newRow("at the end, a caret on a line in view: the view follows, the caret stays")
            << 300 << false << QList<int>{297, 4, 297, 4} << true << false;
        QTest::newRow("a selection up to the end keeps its text")
            << 300 << false << QList<int>{296, 2, end, 0} << true << false;
        QTest::newRow("a selection from the end keeps its text")
            << 300 << false << QList<int>{end, 0, 298, 1} << true << false;
        QTest::newRow("all lines fit, a selection of all keeps its text")
            << 3 << false << QList<int>{0, 0, end, 0} << true << false;
    }
    void aNewLineMovesNothingTheReaderSet() {
        QFETCH(int, before);
        QFETCH(bool, scrolledUp);
        QFETCH(QList<int>, select);
        QFETCH(bool, viewFollows);
        QFETCH(bool, caretFollows);
        TlogForm log;
        addLines(log, before);
        showActive(log);
        quarvel::LogView* view = log.Memo1;
        QScrollBar* bar = view->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        if (scrolledUp)
            bar->setValue(0);
        const auto at = [&](int line, int column) {
            return quarvel::LogView::Position{line < 0 ? view->lineCount() : line, column};
        };
        view->setSelection(at(select[0], select[1]), at(select[2], select[3]));
        const QString selected = view->selectedText();
        const qint64 anchor = view->offsetOf(view->anchor());
        const qint64 cursor = view->offsetOf(view->cursor());
        const int value = bar->value();
        const int first = firstInView(log);
        const QImage picture = view->viewport()->grab().toImage();

        log.AddLogLine(" : checking for new info");
        const qint64 newEnd = view->toPlainText().size();
        if (viewFollows) {
            QCOMPARE(bar->value(), bar->maximum());
            QVERIFY(newestInView(log));
        } else {
            QVERIFY(bar->value() < bar->maximum());
            QCOMPARE(bar->value(), value);
            QCOMPARE(firstInView(log), first);
            QVERIFY2(view->viewport()->grab().toImage() == picture,
                     "the view scrolled up changed on screen when a line came");
        }
        QCOMPARE(view->selectedText(), selected);
        QCOMPARE(view->offsetOf(view->anchor()), caretFollows ? newEnd : anchor);
        QCOMPARE(view->offsetOf(view->cursor()), caretFollows ? newEnd : cursor);
    }

    // What a person sees: every line in view is a band of ink at its row, the lines that
    // came while the window was open too. A blank row with the right text behind it is the
    // fault this looks for, so the picture is what is read, not the text.
    void drawsEveryLineInView_data() {
        QTest::addColumn<int>("before"); // lines before the window is shown
        QTest::addColumn<int>("during"); // lines added one by one while it is shown
        QTest::addColumn<bool>("resize");
        QTest::addColumn<bool>("select");
        QTest::newRow("a few lines") << 1 << 6 << false << false;
        QTest::newRow("none before") << 0 << 4 << false << false;
        QTest::newRow("scrolled: more than fit") << 40 << 30 << false << false;
        QTest::newRow("after a resize") << 10 << 8 << true << false;
        QTest::newRow("with a selection") << 5 << 6 << false << true;
    }

    void drawsEveryLineInView() {
        QFETCH(int, before);
        QFETCH(int, during);
        QFETCH(bool, resize);
        QFETCH(bool, select);
        TlogForm log;
        addLines(log, before);
        showActive(log);
        if (resize) {
            log.resize(log.width() - 120, log.height() - 100);
            QTRY_COMPARE(log.Memo1->size(), log.size());
        }
        for (int i = 0; i < during; ++i) {
            if (select)
                log.Memo1->setSelection({0, 2}, {log.Memo1->lineCount() - 1, 5});
            log.AddLogLine(i % 2 ? " : displaying new info" : " : checking for new info");
            if (select) // a selection made while lines come stays a selection being shown
                log.Memo1->setSelection({0, 2}, {log.Memo1->lineCount(), 0});
            inkedRows(log); // each picture lays out what it shows, as the window does
        }
        const QList<int> drawn = inkedRows(log);
        const int total = int(log.Memo1->lineCount());
        QVERIFY2(!drawn.isEmpty(), "no line in view");
        QCOMPARE(drawn.last(), total - 1); // the newest is in view and drawn
        for (int line = drawn.first(); line < total; ++line)
            QVERIFY2(
                drawn.contains(line),
                qPrintable(QString("line %1 of %2 is blank on screen").arg(line + 1).arg(total)));
    }

    // The window, its text's name and its menu in the user's language; the menu as it
    // shows is a menu of those captions (their access letters underlined where the style
    // shows them), and picking its Select All still selects all.
    void speaksTheUsersLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("as written") << ""
                                    << "Log" << QStringList{"&Copy", "Select &All"};
        QTest::newRow("de") << "de"
                            << "Protokoll" << QStringList{"&Kopieren", "&Alles auswählen"};
        QTest::newRow("fr") << "fr"
                            << "Journal" << QStringList{"&Copier", "Tout &sélectionner"};
    }
    void speaksTheUsersLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QStringList, menu);
        quarvel::translations::use(language.isEmpty() ? QStringList() : QStringList{language});
        const auto asWritten = qScopeGuard([] { quarvel::translations::use({}); });
        TlogForm log;
        QCOMPARE(log.windowTitle(), title);
        QCOMPARE(QAccessible::queryAccessibleInterface(&log)->text(QAccessible::Name), title);
        QCOMPARE(QAccessible::queryAccessibleInterface(log.Memo1)->text(QAccessible::Name), title);
        log.AddLogLine(quarvel::logmessages::checkingForNewInfo());
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));

        QMenu plain(log.Memo1);
        for (const QString& caption : menu)
            plain.addAction(caption)->setEnabled(caption != menu.first()); // nothing selected
        plain.actions().first()->setShortcut(QKeySequence::Copy);
        plain.actions().last()->setShortcut(QKeySequence::SelectAll);
        plain.ensurePolished();
        plain.resize(plain.sizeHint());
        const QImage expected = plain.grab().toImage();
        QStringList shown;
        QImage seen;
        QTimer::singleShot(50, [&] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!open)
                return;
            for (QAction* action : open->actions())
                shown.append(action->text());
            seen = open->grab().toImage();
            open->actions().last()->trigger();
            open->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                log.Memo1->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(log.Memo1, &event);
        QCOMPARE(shown, menu);
        QCOMPARE(seen, expected);
        QVERIFY(log.Memo1->hasSelection());
        log.close();
    }

    void readsAsATextToAssistiveTechnology() {
        TlogForm log;
        addLines(log, 100);
        showActive(log);
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(log.Memo1);
        QVERIFY(view);
        QCOMPARE(view->text(QAccessible::Name), QString("Log"));
        QCOMPARE(view->role(), QAccessible::EditableText);
        QVERIFY(view->state().readOnly && view->state().multiLine);
        QAccessibleTextInterface* text = view->textInterface();
        QVERIFY(text);
        const QString plain = log.Memo1->toPlainText();
        QCOMPARE(text->characterCount(), plain.size());
        QCOMPARE(text->text(0, text->characterCount()), plain);
        QCOMPARE(text->cursorPosition(), plain.size()); // after the newest entry
        const QStringList all = lines(log);
        int line50 = 0; // where line 50 begins
        for (int i = 0; i < 50; ++i)
            line50 += int(all[i].size()) + 1;
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(line50 + 4, QAccessible::LineBoundary, &start, &end).trimmed(),
                 all[50]);
        QCOMPARE(start, line50);
        QCOMPARE(text->textAtOffset(line50, QAccessible::CharBoundary, &start, &end),
                 all[50].left(1));
        text->setSelection(0, line50, line50 + 8);
        QCOMPARE(log.Memo1->selectedText(), all[50].left(8));
        int from = -1;
        int to = -1;
        text->selection(0, &from, &to);
        QCOMPARE(QList<int>({from, to}), QList<int>({line50, line50 + 8}));
        QVERIFY(!text->characterRect(plain.size() - 2).isEmpty()); // the newest, in view
    }

private:
    static void addLines(TlogForm& log, int count) {
        for (int i = 0; i < count; ++i)
            log.AddLogLine(i % 2 ? " : displaying new info" : " : checking for new info");
    }

    static void showActive(TlogForm& log) {
        log.show();
        log.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&log));
        log.Memo1->setFocus();
    }

    // The text from (line, column) to (line, column) of the log's lines; -1 is a line's end.
    static QString slice(const TlogForm& log, const QList<int>& from, const QList<int>& to) {
        const QStringList all = lines(log);
        const auto offset = [&](const QList<int>& at) {
            qsizetype offset = 0;
            for (int i = 0; i < at[0]; ++i)
                offset += all[i].size() + 1;
            return offset + (at[1] < 0 ? all[at[0]].size() : at[1]);
        };
        return log.Memo1->toPlainText().mid(offset(from), offset(to) - offset(from));
    }

    static void mouse(QWidget* widget, QEvent::Type type, QPoint at,
                      Qt::MouseButtons buttons = Qt::NoButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        if (type != QEvent::MouseMove)
            buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          modifiers);
        QApplication::sendEvent(widget, &event);
    }

    // The lines whose row in the grabbed picture has ink: a pixel that is neither the text
    // box's background nor the selection's. Lines not in view are left out; a line in view
    // without ink is left out too, which is what the caller looks for.
    static QList<int> inkedRows(const TlogForm& log) {
        const QImage picture = log.Memo1->viewport()->grab().toImage();
        const QPalette palette = log.Memo1->palette();
        const QRgb base = palette.color(QPalette::Base).rgb();
        const QRgb highlight = palette.color(QPalette::Highlight).rgb();
        const QRect view = log.Memo1->viewport()->rect();
        QList<int> inked;
        for (qsizetype line = 0; line < log.Memo1->lineCount(); ++line) {
            const QRect row = log.Memo1->characterRect({line, 0}).intersected(view);
            if (row.isEmpty() || row.height() < 4)
                continue;
            bool ink = false;
            for (int y = row.top(); y <= row.bottom() && !ink; ++y)
                for (int x = 0; x < view.width() && !ink; ++x) {
                    const QRgb pixel = picture.pixel(x, y) | 0xff000000;
                    ink = pixel != (base | 0xff000000) && pixel != (highlight | 0xff000000);
                }
            if (ink)
                inked.append(int(line));
        }
        return inked;
    }

    // The first line drawn in the view, or -1.
    static int firstInView(const TlogForm& log) {
        const QRect view = log.Memo1->viewport()->rect();
        for (qsizetype line = 0; line < log.Memo1->lineCount(); ++line)
            if (view.intersects(log.Memo1->characterRect({line, 0})))
                return int(line);
        return -1;
    }

    // Whether the newest line is drawn whole inside the view.
    static bool newestInView(const TlogForm& log) {
        const qsizetype newest = log.Memo1->lineCount() - 1;
        const QRect first = log.Memo1->characterRect({newest, 0});
        const QRect last =
            log.Memo1->characterRect({newest, log.Memo1->lines().lengthOf(newest) - 1});
        const QRect view = log.Memo1->viewport()->rect();
        return !first.isEmpty() && !last.isEmpty() && view.contains(first) && view.contains(last);
    }
};

QUARVEL_TEST_MAIN(TestLog)
#include "tst_log.moc"
