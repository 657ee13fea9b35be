// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAction>
#include <QMenu>
#include <QTest>

#include <stdexcept>

#include "StripMouse.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "windows/TickerUnit.h"

namespace {

using testing::doubleClick;
using testing::mouse;
using testing::press;
using testing::release;

} // namespace

class TestTickerForm : public QObject {
    Q_OBJECT
private slots:
    void isABorderlessStayOnTopStrip() {
        TTickerForm form;
        QCOMPARE(form.size(), QSize(216, 40));
        QCOMPARE(form.windowTitle(), QString("Quarvel"));
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // It is made refusing the keyboard, so that no window manager gives it the keyboard
        // as it appears (see mapsRefusingTheKeyboardThenTakesIt in tst_strip_keyboard).
        QVERIFY(form.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QCOMPARE(form.focusPolicy(), Qt::StrongFocus);
        QCOMPARE(form.controls().size(), 45);
        QCOMPARE(form.controls().first(), form.Image1);
        QCOMPARE(form.controls().last(), form.LMDScrollText1);
        QCOMPARE(form.Image1->bounds(), QRect(0, 0, 216, 41));
        QCOMPARE(form.Image2->bounds(), QRect(0, 40, 216, 546));
        QCOMPARE(form.FullView1->text(), QString("Full View"));
        QStringList items;
        for (QAction* action : form.PopupMenu1->actions())
            items.append(action->isSeparator() ? "-" : action->text());
        QCOMPARE(items, (QStringList{"Full View", "Check for new info", "-", "Settings", "Show log",
                                     "Exit"}));
        QCOMPARE(form.OffLineTimer->interval(), 1000);
        QCOMPARE(form.DownloadingTimer->interval(), 30000);
        QCOMPARE(form.FirstTimeTimer->interval(), 1000);
        for (QTimer* timer : {form.OffLineTimer, form.DownloadingTimer, form.FirstTimeTimer})
            QVERIFY(timer->isActive()); // running from the window's creation
    }

    // At start the labels below the title strip wait with their measuring until the first
    // picture is out; from then on every box is what measuring at once gives, the title's
    // from the start, and nothing stays behind if a caption changed in between.
    void labelsBelowTheStripMeasureAfterTheFirstPicture() {
        quarvel::TickerDependencies late = testing::kQuietTicker;
        late.firstPictureFirst = true;
        TTickerForm eager(testing::kQuietTicker);
        TTickerForm form(late);
        QCOMPARE(form.content1->bounds(), eager.content1->bounds());
        QCOMPARE(form.yoPrice1->bounds(), QRect(144, 120, 34, 13)); // the definition's box
        QVERIFY(eager.yoPrice1->bounds() != form.yoPrice1->bounds());
        for (TTickerForm* each : {&eager, &form}) {
            each->Content14->setCaption("Order online");
            each->content1->setCaption("Weekly Prices");
        }
        QCOMPARE(form.content1->bounds(), eager.content1->bounds());

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.yoPrice1->bounds(), eager.yoPrice1->bounds());
        for (qsizetype i = 0; i < form.controls().size(); ++i)
            QCOMPARE(form.controls()[i]->bounds(), eager.controls()[i]->bounds());
        form.Content14->setCaption("Order");
        eager.Content14->setCaption("Order");
        QCOMPARE(form.Content14->bounds(), eager.Content14->bounds()); // measured at once now
    }

    void pressOnScrollingTextOrDoubleClickThereDoesNothing() {
        TTickerForm form(testing::kQuietTicker);
        form.move(100, 100);
        doubleClick(form, QPoint(100, 30));
        QCOMPARE(form.size(), QSize(216, 40));
        QCOMPARE(form.FullView1->text(), QString("Full View"));
    }

    void linkLabelsShowTheHandCursor() {
        TTickerForm form(testing::kQuietTicker);
        form.resize(216, 586);
        const QPoint link = form.Content14->bounds().center();
        mouse(form, QEvent::MouseMove, link, Qt::NoButton, Qt::NoButton);
        QCOMPARE(form.cursor().shape(), Qt::PointingHandCursor);
        mouse(form, QEvent::MouseMove, form.Content4->bounds().center(), Qt::NoButton,
              Qt::NoButton);
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(form.controlAt(link), form.Content14);
        QCOMPARE(form.controlAt(QPoint(8, 21)), form.LMDScrollText1);
        QCOMPARE(form.controlAt(QPoint(10, 10)), form.Image5);
        QCOMPARE(form.controlAt(QPoint(150, 45)), form.Image2);
    }

    void errorsInHandlersAreDiscardedAndTheProgramGoesOn() {
        TTickerForm form(testing::kQuietTicker);
        QStringList caught;
        TApplication::instance()->setExceptionHandler(
            [&](QObject*, const std::exception& error) { caught.append(error.what()); });
        form.Image5->OnClick = [](quarvel::GraphicControl*) {
            throw std::runtime_error("click failed");
        };
        press(form, QPoint(10, 10));
        release(form, QPoint(10, 10));
        form.content1->OnMouseDown = [](quarvel::GraphicControl*, Qt::MouseButton,
                                        Qt::KeyboardModifiers,
                                        QPoint) { throw std::runtime_error("press failed"); };
        doubleClick(form, form.content1->bounds().center());
        // The double-click ran before the failing press handler; its switch stands.
        QCOMPARE(form.height(), 586);
        QTimer::singleShot(0, form.OffLineTimer, [] { throw std::logic_error("tick failed"); });
        QTRY_COMPARE(caught.size(), 4);
        QCOMPARE(caught,
                 (QStringList{"click failed", "press failed", "press failed", "tick failed"}));
        doubleClick(form, QPoint(180, 10)); // still working
        QCOMPARE(form.height(), 41);
    }
};

QUARVEL_TEST_MAIN(TestTickerForm)
#include "tst_ticker_form.moc"
