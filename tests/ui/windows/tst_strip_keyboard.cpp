// The strip and the keyboard: refused while the window is mapped, taken from then on. The
// keys themselves are tried where what they do is heard: with assistive technology listening
// (tst_accessibility) and under real window managers (tests/x11/keyboard.sh, orca.sh).
#include <QTest>
#include <QWindow>

#include "TestMain.h"
#include "TickerFixture.h"
#include "windows/TickerUnit.h"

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
};

QUARVEL_TEST_MAIN(TestStripKeyboard)
#include "tst_strip_keyboard.moc"
