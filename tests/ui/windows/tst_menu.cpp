// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "TestFiles.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "desktop/DesktopOpener.h"
#include "desktop/Translations.h"
#include "info/content.h"
#include "windows/Unit1.h"

namespace {

// Delivers press and release directly through sendEvent, so both are handled before this returns
// and the real pointer does not move. The position is relative to the widget.
void click(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The last button argument is the state after the event: the button is held after a press
        // and no longer held after its release.
        QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
}

// A person's click through the window system, as the pointer would bring it: Qt learns from
// it where the pointer is. The menu takes an item only from a pointer that has moved since the
// menu opened (Qt 6.8 closes it on a press that has not), so a pick moves there first.
void pointerClick(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWindow* window = widget.window()->windowHandle();
    const QPoint inWindow = widget.mapTo(widget.window(), at);
    QTest::mouseMove(window, inWindow);
    QTest::mousePress(window, button, Qt::NoModifier, inWindow);
    QTest::mouseRelease(window, button, Qt::NoModifier, inWindow);
}

// Runs `inspect` on the menu once it is open, then lets `pick` choose from it.
void whileTheMenuIsOpen(std::function<void(QMenu*)> inspect) {
    // The callback is copied into the timer, since this function returns before it fires. What the
    // callback captures by reference must still live then, so the caller has to open the menu
    // before it returns.
    QTimer::singleShot(50, [inspect] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // On failure this leaves only the lambda. The test is marked as failed but its function
        // carries on.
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
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Where the pointer is when the menu opens, off the click's own place.
        const QPoint pointer = form.mapToGlobal(QPoint(12, 9));
        QCursor::setPos(pointer);
        QPoint openedAt;
        whileTheMenuIsOpen([&](QMenu* menu) {
            openedAt = menu->pos();
            const QRect item = menu->actionGeometry(form.FullView1);
            pointerClick(*menu, item.center(), Qt::MouseButton(button));
        });
        pointerClick(form, QPoint(10, 10)); // the menu button
        QCOMPARE(openedAt, pointer);
        QCOMPARE(form.height(), 586); // "Full View" ran, once
        QCOMPARE(form.FullView1->text(), QString("Minimum View"));
        QVERIFY(!form.PopupMenu1->isVisible());
    }

    // The menu in the user's language: its captions, what a screen reader reads of them and
    // what shows, which is a menu of those captions drawn whole; and its first item switches
    // the view there and back, renamed each time.
    void theMenuSpeaksTheUsersLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("captions"); // in the minimum view; "-": the line
        QTest::addColumn<QString>("minimumView");
        QTest::newRow("as written")
            << ""
            << QStringList{"Full View", "Check for new info", "-", "Settings", "Show log", "Exit"}
            << "Minimum View";
        QTest::newRow("de") << "de"
                            << QStringList{"Vollansicht",   "Nach neuen Infos suchen", "-",
                                           "Einstellungen", "Protokoll anzeigen",      "Beenden"}
                            << "Minimalansicht";
        QTest::newRow("fr")
            << "fr" << QStringList{"Vue complète", "Rechercher de nouvelles infos", "-",
                                   "Paramètres",   "Afficher le journal",           "Quitter"}
            << "Vue minimale";
    }
    void theMenuSpeaksTheUsersLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, captions);
        QFETCH(QString, minimumView);
        quarvel::translations::use(language.isEmpty() ? QStringList() : QStringList{language});
        const auto asWritten = qScopeGuard([] { quarvel::translations::use({}); });
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        form.move(300, 40);
        QStringList shown;
        for (QAction* action : form.PopupMenu1->actions())
            shown.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(shown, captions);

        // A plain menu of the same captions, for what the open menu must look like.
        QMenu plain(&form);
        for (const QString& caption : captions) {
            if (caption == QLatin1String("-"))
                plain.addSeparator();
            else
                plain.addAction(caption);
        }
        plain.ensurePolished();
        plain.resize(plain.sizeHint());
        const QImage expected = plain.grab().toImage();

        // Opens the menu, reads it as a screen reader does, and picks its first item.
        QImage seen;
        QStringList read;
        const auto switchView = [&] {
            seen = QImage();
            read.clear();
            QCursor::setPos(form.mapToGlobal(QPoint(12, 9)));
            whileTheMenuIsOpen([&](QMenu* menu) {
                seen = menu->grab().toImage();
                QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
                for (int i = 0; i < items->childCount(); ++i)
                    read.append(items->child(i)->text(QAccessible::Name));
                pointerClick(*menu, menu->actionGeometry(form.FullView1).center());
            });
            pointerClick(form, QPoint(10, 10)); // the menu button
        };
        QStringList heard = captions;
        heard.replace(heard.indexOf(QStringLiteral("-")), QString()); // the line has no name
        switchView();
        QCOMPARE(read, heard);
        QCOMPARE(seen, expected);
        QCOMPARE(form.height(), 586);
        QCOMPARE(form.FullView1->text(), minimumView);
        switchView();
        heard.first() = minimumView;
        QCOMPARE(read, heard);
        QCOMPARE(form.height(), 41);
        QCOMPARE(form.FullView1->text(), captions.first());
        QCOMPARE(QAccessible::queryAccessibleInterface(&form)->child(0)->text(QAccessible::Name),
                 language == QLatin1String("de") ? QStringLiteral("Menü") : QStringLiteral("Menu"));
    }

    void nothingButTheMenuButtonOpensIt() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        // Whenever the menu opens, it is noted and closed again (from inside its own loop).
        bool opened = false;
        QObject::connect(form.PopupMenu1, &QMenu::aboutToShow, form.PopupMenu1, [&] {
            opened = true;
            QTimer::singleShot(0, form.PopupMenu1, &QMenu::close);
        });
        click(form, QPoint(10, 10), Qt::RightButton);
        click(form, QPoint(150, 10), Qt::RightButton);
        // What the clicks set going at once (calls posted, timers of no delay) has run once
        // a timer of no delay started after them has fired.
        bool settled = false;
        QTimer::singleShot(0, [&] { settled = true; });
        QTRY_VERIFY_WITH_TIMEOUT(settled, 10000);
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
        // Counts Show events because isVisible would be true either way, even if the window had
        // been hidden and shown again. Returning false lets the events through to the window.
        struct ShowCounter : QObject {
            int* count;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Show)
                    ++*count;
                return false;
            }
        } filter;
        filter.count = &shows;
        // Installed after the window was first shown, so that event is not counted and the
        // expected number is 0.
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
        // The targets of the moment, as a document gives them; the labels keep their text.
        quarvel::content::InfoDocument document;
        document.contents.fill("No info");
        document.links = {
            "https://a.example/1", "file:///home/me/price list.pdf", "3", "5", "6", "7",
            "mailto:x@y.example"};
        form.DisplayDocument(document);
        for (TLabel* link : links)
            click(form, link->bounds().topLeft() + QPoint(2, 2));
        QCOMPARE(opened, (QStringList{"https://a.example/1", "file:///home/me/price list.pdf", "3",
                                      "5", "6", "7", "mailto:x@y.example"}));
        opened.clear();
        click(form, form.Content4->bounds().center()); // not a link
        click(form, form.Content14->bounds().topLeft() + QPoint(2, 2), Qt::RightButton);
        QVERIFY(opened.isEmpty());
    }

    void onlyWebAndMailAddressesOpen_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("opened"); // "<nothing>": not handed to the desktop
        // Keeps a refused target apart from one handed over as an empty string, which would
        // compare as "" and fail.
        const QString nothing = "<nothing>";
        QTest::newRow("https, as it is") << "https://www.quarvel.example/prices?a=1&b=2#x"
                                         << "https://www.quarvel.example/prices?a=1&b=2#x";
        QTest::newRow("http") << "http://quarvel.example/"
                              << "http://quarvel.example/";
        QTest::newRow("mailto") << "mailto:sales@quarvel.example?subject=Prices"
                                << "mailto:sales@quarvel.example?subject=Prices";
        // Only the scheme is lowered; the capital letters of the host and the path stay.
        QTest::newRow("scheme in any case, handed in lower case") << "HtTpS://Quarvel.example/A"
                                                                  << "https://Quarvel.example/A";
        QTest::newRow("MAILTO") << "MAILTO:x@y.example"
                                << "mailto:x@y.example";
        QTest::newRow("a space inside stays") << "https://x.example/price list.pdf"
                                              << "https://x.example/price list.pdf";
        // Line breaks at the ends are trimmed like blanks, whereas one in the middle, as in the
        // last row, refuses the whole target.
        QTest::newRow("blanks at the ends dropped") << " \t https://x.example/ \r\n"
                                                    << "https://x.example/";
        QTest::newRow("shell characters are no shell's business")
            << "http://x.example/?$(id)`id`;'q'\"d\"|>"
            << "http://x.example/?$(id)`id`;'q'\"d\"|>";
        QTest::newRow("bare www. opens as http") << "www.quarvel.example/prices"
                                                 << "http://www.quarvel.example/prices";
        QTest::newRow("WWW. in any case") << "WWW.Quarvel.example"
                                          << "http://WWW.Quarvel.example";
        QTest::newRow("www. with blanks around") << "  www.x.example  "
                                                 << "http://www.x.example";
        QTest::newRow("empty") << "" << nothing;
        QTest::newRow("blanks only") << " \t " << nothing;
        QTest::newRow("a scheme with nothing after it") << "https:" << nothing;
        QTest::newRow("www. and nothing more") << "www." << nothing;
        QTest::newRow("www without its dot") << "wwwquarvel.example" << nothing;
        QTest::newRow("www. not at the start") << "x.www.quarvel.example" << nothing;
        QTest::newRow("a host without scheme") << "quarvel.example" << nothing;
        QTest::newRow("a local path") << "/home/me/price list.pdf" << nothing;
        QTest::newRow("a relative path") << "prices.pdf" << nothing;
        QTest::newRow("a Windows path") << "C:\\prices.pdf" << nothing;
        QTest::newRow("a file address") << "file:///etc/passwd" << nothing;
        QTest::newRow("FILE in upper case") << "FILE:///etc/passwd" << nothing;
        QTest::newRow("another program's handler") << "steam://run/1" << nothing;
        QTest::newRow("a script address") << "javascript:alert(1)" << nothing;
        // The scheme has to match as a whole, so beginning with "https" is not enough.
        QTest::newRow("a look-alike scheme") << "https-evil://x.example/" << nothing;
        QTest::newRow("http not first") << "x:http://x.example/" << nothing;
        QTest::newRow("an option for the opener") << "--help" << nothing;
        QTest::newRow("a control character inside") << "https://x.example/\x01a" << nothing;
        QTest::newRow("a line break inside") << "https://x.example/\nfile:///etc" << nothing;
    }
    void onlyWebAndMailAddressesOpen() {
        QFETCH(QString, target);
        QFETCH(QString, opened);
        const std::optional<QString> handed = quarvel::desktopTarget(target);
        QCOMPARE(handed.value_or("<nothing>"), opened);
    }

    // The desktop's opener gets one argument, no shell, and only for a target that opens.
    void theDesktopOpenerGetsWhatOpens() {
        QTemporaryDir bin;
        const QByteArray record = bin.filePath("arguments").toUtf8();
        QFile opener(bin.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // Appends one line per call, with the number of arguments and the first argument. A target
        // split at its space would give a count other than 1.
        opener.write("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"" + record + "\"\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // Put in front, so that the script is found before an installed xdg-open.
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        quarvel::openWithDesktop("file:///etc/passwd"); // opens nothing
        quarvel::openWithDesktop("");                   // nor this
        // Contains a space, quotes and a command substitution. They must arrive literally, which
        // shows that no shell has read them.
        const QString web = "https://www.quarvel.example/prices?a=1&b=$(id) 'q'";
        quarvel::openWithDesktop(web);
        quarvel::openWithDesktop("www.quarvel.example");
        // Restored before the wait, so openWithDesktop must have looked up the program by the time
        // it returns.
        qputenv("PATH", path);
        // Waits for line ends, not for the file to appear, as the openers run on their own and a
        // file may exist before both lines are complete.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(testing::readFile(record)).count('\n'), 2,
                                  5000);
        QStringList lines =
            QString::fromUtf8(testing::readFile(record)).split('\n', Qt::SkipEmptyParts);
        // In sorted order the http line comes first, because ':' sorts before the 's' of https.
        lines.sort(); // the two openers run side by side
        // Four calls and two lines: the file address and the empty target must not have started
        // the opener.
        QCOMPARE(lines, (QStringList{"1|http://www.quarvel.example", "1|" + web}));
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this .cpp file.
QUARVEL_TEST_MAIN(TestMenu)
#include "tst_menu.moc"
