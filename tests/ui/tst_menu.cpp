#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "DesktopOpener.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "Unit1.h"

namespace {

void click(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
}

// Runs `inspect` on the menu once it is open, then lets `pick` choose from it.
void whileTheMenuIsOpen(std::function<void(QMenu*)> inspect) {
    QTimer::singleShot(50, [inspect] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY2(menu, "the menu is open");
        inspect(menu);
    });
}

} // namespace

class TestMenu : public QObject {
    Q_OBJECT

private slots:

    void theMenuOpensAtThePointerAndTakesEitherButton_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << int(Qt::LeftButton);
        QTest::newRow("right") << int(Qt::RightButton);
    }
    void theMenuOpensAtThePointerAndTakesEitherButton() {
        QFETCH(int, button);
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        form.move(300, 40); // room below for the menu
        const QPoint pointer = form.mapToGlobal(QPoint(12, 9));
        QCursor::setPos(pointer);
        QPoint openedAt;
        whileTheMenuIsOpen([&](QMenu* menu) {
            openedAt = menu->pos();
            const QRect item = menu->actionGeometry(form.FullView1);
            click(*menu, item.center(), Qt::MouseButton(button));
        });
        click(form, QPoint(10, 10)); // the menu button
        QCOMPARE(openedAt, pointer);
        QCOMPARE(form.height(), 586); // "Full View" ran, once
        QCOMPARE(form.FullView1->text(), QString("Minimum View"));
        QVERIFY(!form.PopupMenu1->isVisible());
    }

    void nothingButTheMenuButtonOpensIt() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        bool opened = false;
        QTimer::singleShot(50, [&] {
            opened = QApplication::activePopupWidget() != nullptr;
            if (auto* popup = QApplication::activePopupWidget())
                popup->close();
        });
        click(form, QPoint(10, 10), Qt::RightButton);
        click(form, QPoint(150, 10), Qt::RightButton);
        QTest::qWait(100);
        QVERIFY(!opened);
        for (QAction* action : form.PopupMenu1->actions()) {
            QVERIFY(action->isEnabled());
            QVERIFY(!action->isCheckable());
            QVERIFY(!action->text().contains('&'));
        }
    }

    void commandsShowTheWindowsModelessly() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        QVERIFY(!ticker.settings().isVisible() && !ticker.log().isVisible());
        form.Settings->trigger();
        QVERIFY(ticker.settings().isVisible());
        QVERIFY(!ticker.settings().isModal());
        form.f1->trigger();
        QVERIFY(ticker.log().isVisible());
        int shows = 0;
        struct ShowCounter : QObject {
            int* count;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Show)
                    ++*count;
                return false;
            }
        } filter;
        filter.count = &shows;
        ticker.settings().installEventFilter(&filter);
        form.Settings->trigger(); // already open: brought to the front, not shown again
        QCOMPARE(shows, 0);
        ticker.settings().removeEventFilter(&filter);
        ticker.settings().close();
        ticker.log().close();
    }

    void linkLabelsOpenTheirTargetOfTheMoment() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.resize(216, 586);
        QStringList& opened = ticker.opened;
        const QList<TLabel*> links{form.Content14, form.Content15, form.Content16, form.Content22,
                                   form.Content23, form.Content24, form.Content25};
        for (TLabel* link : links)
            click(form, link->bounds().topLeft() + QPoint(2, 2)); // before any info: empty
        QCOMPARE(opened, QStringList(7, QString()));
        opened.clear();
        form.FLink1 = "https://a.example/1";
        form.FLink2 = "file:///home/me/price list.pdf";
        form.FLink3 = "3";
        form.FLink5 = "5";
        form.FLink6 = "6";
        form.FLink7 = "7";
        form.FLink8 = "mailto:x@y.example";
        for (TLabel* link : links)
            click(form, link->bounds().topLeft() + QPoint(2, 2));
        QCOMPARE(opened, (QStringList{"https://a.example/1", "file:///home/me/price list.pdf", "3",
                                      "5", "6", "7", "mailto:x@y.example"}));
        opened.clear();
        click(form, form.Content4->bounds().center()); // not a link
        click(form, form.Content14->bounds().topLeft() + QPoint(2, 2), Qt::RightButton);
        QVERIFY(opened.isEmpty());
    }

    void theDesktopOpenerGetsTheTargetUnchanged_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("web address") << "https://www.quarvel.example/prices?a=1&b=2";
        QTest::newRow("shell characters") << "x; touch /tmp/no $(id) `id` 'q' \"d\" | >";
        QTest::newRow("empty") << "";
    }
    void theDesktopOpenerGetsTheTargetUnchanged() {
        QFETCH(QString, target);
        QTemporaryDir bin;
        const QString record = bin.filePath("argument");
        QFile opener(bin.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + record.toUtf8() +
                     ".part\"\nmv \"" + record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        quarvel::openWithDesktop(target);
        qputenv("PATH", path);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(recorded.readAll()), "1|" + target);
    }
};

QUARVEL_TEST_MAIN(TestMenu)
#include "tst_menu.moc"
