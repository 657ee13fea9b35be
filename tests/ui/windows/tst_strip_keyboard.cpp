// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The strip and the keyboard: refused while the window is mapped, taken from then on, and
// the keys among its controls. What a reader hears of them is tried with assistive
// technology listening (tst_accessibility) and under real window managers (the keyboard's
// checks of tests/x11/lib.sh, and orca.sh).
#include <QTest>
#include <QWindow>

#include "FocusRound.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "info/content.h"
#include "windows/TickerUnit.h"

using testing::focusRoundAt;

namespace {
quarvel::content::InfoDocument withLinks() {
    quarvel::content::InfoDocument document;
    for (std::size_t i = 0; i < document.contents.size(); ++i)
        document.contents[i] = QString("item %1").arg(i + 1);
    for (std::size_t i = 0; i < document.links.size(); ++i)
        document.links[i] = QString("https://links.example/%1").arg(i);
    return document;
}
} // namespace

class TestStripKeyboard : public QObject {
    Q_OBJECT
private slots:
    void mapsRefusingTheKeyboardThenTakesIt() {
        // Shown where no window manager is to be waited for, the strip takes the keyboard
        // input it is given from then on, its widget and its platform window alike (the
        // desktop's window switcher gives it; on X11 once the window manager has taken the
        // strip in), without being made anew.
        TTickerForm form(testing::kQuietTicker);
        QVERIFY(form.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(!form.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form.isVisible());
        form.activateWindow();
        QTRY_VERIFY(form.isActiveWindow());
        QTRY_VERIFY(form.hasFocus());
    }

    void keysGoRoundTheControlsAndClickTheOneWithTheKeyboard_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QStringList>("opened");
        using L = QList<int>;
        // The full view's round (FocusRound.h), from the menu button.
        QTest::newRow("down") << L{Qt::Key_Down} << focusRoundAt(1) << QStringList();
        QTest::newRow("right, right")
            << L{Qt::Key_Right, Qt::Key_Right} << focusRoundAt(2) << QStringList();
        QTest::newRow("up goes round to the last link")
            << L{Qt::Key_Up} << focusRoundAt(-1) << QStringList();
        QTest::newRow("down, left")
            << L{Qt::Key_Down, Qt::Key_Left} << focusRoundAt(0) << QStringList();
        QTest::newRow("return on a link opens it")
            << L{Qt::Key_Down, Qt::Key_Return} << focusRoundAt(1)
            << QStringList{"https://links.example/0"};
        QTest::newRow("enter") << L{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter} << focusRoundAt(2)
                               << QStringList{"https://links.example/1"};
        QTest::newRow("space") << L{Qt::Key_Up, Qt::Key_Space} << focusRoundAt(-1)
                               << QStringList{"https://links.example/6"};
        QTest::newRow("another key is no one's")
            << L{Qt::Key_A} << focusRoundAt(0) << QStringList();
    }
    void keysGoRoundTheControlsAndClickTheOneWithTheKeyboard() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, focused);
        QFETCH(QStringList, opened);
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.DisplayDocument(withLinks());
        form.ToggleView();
        form.activateWindow();
        QTRY_VERIFY(form.hasFocus());
        QCOMPARE(form.focusedControl(), form.Image5);
        for (int key : keys)
            QTest::keyClick(&form, Qt::Key(key));
        QCOMPARE(form.focusedControl()->name(), focused);
        QCOMPARE(ticker.opened, opened);
    }
};

QUARVEL_TEST_MAIN(TestStripKeyboard)
#include "tst_strip_keyboard.moc"
