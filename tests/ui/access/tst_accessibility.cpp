// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAccessible>
#include <QCheckBox>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <stdexcept>

#include "FocusRound.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "access/Announcement.h"
#include "access/WindowRole.h"
#include "info/content.h"
#include "logwindow/log.h"
#include "windows/Unit1.h"

using quarvel::GraphicControl;
using testing::focusRoundAfter;
using testing::focusRoundAt;
using testing::kFocusRound;
using testing::kLinks;

namespace {

// What the strip shows to assistive technology, in creation order: every label, the menu
// button and the scrolling line; the five pictures are left out.
// In reading order: the title strip, then the body line by line, each line from the left.
const QStringList kSeen = {
    "Image5",    "content1",   "LMDScrollText1", "content2",   "Content3",  "Content4",
    "yoPrice1",  "Content5",   "yoPrice2",       "Content6",   "yoPrice3",  "Content7",
    "yoPrice4",  "Content8",   "yoPrice5",       "Content9",   "yoPrice6",  "Content10",
    "yoPrice7",  "Content11",  "Content12",      "yoPrice8",   "Content13", "yoPrice9",
    "Content14", "Content15",  "Content16",      "Content17",  "yoPrice10", "Content18",
    "Label1",    "yoCDNtoUSD", "Content19",      "yoUSDtoCDN", "Content20", "Content21",
    "Content22", "Label14",    "Content23",      "Content24",  "Content25"};
const QStringList kHeadings = {"content2", "Label1", "Label14"};

// Assistive technology listening, as a screen reader makes it: the platform's switch.
void listen(bool on) {
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    QVERIFY(platform && platform->accessibility());
    platform->accessibility()->setActive(on);
    QCOMPARE(QAccessible::isActive(), on);
}

// What the light controls announced: their events, each with the control's name then.
// A widget's own focus event is heard too, named after the widget's role ("window:Quarvel"):
// the strip's own focus would take it from its control.
struct Heard {
    QAccessible::Event type;
    QString name;
    bool offscreenChanged = false;
};
QList<Heard> heard;
// What the program asked assistive technology to announce: the message, how politely, and
// from which object.
struct Announced {
    QString message;
    bool polite = false;
    QObject* source = nullptr;
};
QList<Announced> announced;
void hear(QAccessibleEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement) {
        const auto* announcement = static_cast<QAccessibleAnnouncementEvent*>(event);
        announced.append({announcement->message(),
                          announcement->politeness() == QAccessible::AnnouncementPoliteness::Polite,
                          event->object()});
        return;
    }
#endif
    QAccessibleInterface* source = event->accessibleInterface();
    if (source && source->object() && event->type() == QAccessible::Focus)
        heard.append({event->type(), "window:" + source->text(QAccessible::Name)});
    if (!source || source->object())
        return; // a widget's own event, not one of a light control
    Heard one{event->type(), source->text(QAccessible::Name)};
    if (event->type() == QAccessible::StateChanged)
        one.offscreenChanged =
            static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().offscreen;
    heard.append(one);
}
QStringList namesHeard(QAccessible::Event type) {
    QStringList names;
    for (const Heard& one : std::as_const(heard))
        if (one.type == type)
            names.append(one.name);
    return names;
}

// What the Log window's text announced: its text and caret events, with the inserted text.
struct TextHeard {
    QAccessible::Event type;
    int position = -1; // where the text went in; the caret for a caret move
    QString text;
    int cursor = -1;
};
QList<TextHeard> textHeard;
void hearText(QAccessibleEvent* event) {
    if (!qobject_cast<quarvel::LogView*>(event->object()))
        return;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        textHeard.append({event->type(), inserted->changePosition(), inserted->textInserted(),
                          inserted->cursorPosition()});
        break;
    }
    case QAccessible::TextCaretMoved: {
        const int cursor = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        textHeard.append({event->type(), cursor, {}, cursor});
        break;
    }
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextSelectionChanged:
        textHeard.append(TextHeard{event->type(), -1, {}, -1});
        break;
    default:
        break;
    }
}

// The offscreen platform activates a window it shows, which gives the strip the keyboard
// whenever it comes: the focus events that follow tell nothing of the text.
bool heardNothingButFocus() {
    return std::all_of(heard.cbegin(), heard.cend(),
                       [](const Heard& one) { return one.type == QAccessible::Focus; });
}

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

GraphicControl* controlNamed(const TTickerForm& form, const QString& name) {
    for (GraphicControl* control : form.controls())
        if (control->name() == name)
            return control;
    return nullptr;
}

QAccessibleInterface* accessibleOf(TTickerForm& form, const QString& name) {
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(&form);
    const qsizetype index = kSeen.indexOf(name);
    return strip && index >= 0 ? strip->child(int(index)) : nullptr;
}

bool showing(QAccessibleInterface* control) {
    const QAccessible::State state = control->state();
    return !state.invisible && !state.offscreen;
}

quarvel::content::InfoDocument document(const QString& line, const QString& tag) {
    quarvel::content::InfoDocument doc;
    doc.scrollingInfo = line;
    for (std::size_t i = 0; i < doc.contents.size(); ++i)
        doc.contents[i] = QString("%1 %2").arg(tag).arg(i + 1);
    for (std::size_t i = 0; i < doc.prices.size(); ++i)
        doc.prices[i] = QString("%1.%2").arg(i + 1).arg(tag);
    for (std::size_t i = 0; i < doc.links.size(); ++i)
        doc.links[i] = QString("https://%1.example/%2").arg(tag).arg(i);
    return doc;
}

// Runs `inspect` on the menu once it is open.
void whileTheMenuIsOpen(std::function<void(QMenu*)> inspect) {
    QTimer::singleShot(50, [inspect] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY2(menu, "the menu is open");
        inspect(menu);
        menu->close();
    });
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void init() {
        heard.clear();
        announced.clear();
        QAccessible::installUpdateHandler(hear);
    }
    void cleanup() {
        listen(false);
        QAccessible::installUpdateHandler(nullptr);
    }

    void theStripShowsItsControlsInReadingOrderWithTheirBoxes() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        form.move(300, 200);
        form.DisplayDocument(document("<b>Big</b> sale", "x"));
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(&form);
        QVERIFY(strip);
        // Out of the window, in the minimum view, there is nothing to point at.
        const QPoint body = form.mapToGlobal(form.Content4->bounds().center());
        QCOMPARE(strip->childAt(body.x(), body.y()), nullptr);
        form.ToggleView();
        QCOMPARE(strip->role(), QAccessible::Window);
        QCOMPARE(strip->text(QAccessible::Name), QString("Quarvel"));
        QCOMPARE(strip->childCount(), kSeen.size());
        for (int i = 0; i < strip->childCount(); ++i) {
            QAccessibleInterface* child = strip->child(i);
            const GraphicControl* control = controlNamed(form, kSeen[i]);
            QVERIFY(child && control);
            QCOMPARE(child->parent(), strip);
            QCOMPARE(strip->indexOfChild(child), i);
            QCOMPARE(child->rect(), QRect(form.mapToGlobal(control->bounds().topLeft()),
                                          control->bounds().size()));
            const QAccessible::Role role = kLinks.contains(kSeen[i])      ? QAccessible::Link
                                           : kHeadings.contains(kSeen[i]) ? QAccessible::Heading
                                           : kSeen[i] == "Image5"         ? QAccessible::Button
                                                                          : QAccessible::StaticText;
            QCOMPARE(child->role(), role);
            QCOMPARE(strip->childAt(child->rect().center().x(), child->rect().center().y()), child);
        }
        QCOMPARE(accessibleOf(form, "content1")->text(QAccessible::Name), QString("x 1"));
        QCOMPARE(accessibleOf(form, "yoPrice10")->text(QAccessible::Name), QString("10.x"));
        QCOMPARE(accessibleOf(form, "Label1")->text(QAccessible::Name), QString("Exchange Rates"));
        QCOMPARE(accessibleOf(form, "Image5")->text(QAccessible::Name), QString("Menu"));
        // A picture only decorates: the logo's place gives nothing, the menu button itself.
        const QPoint logo = form.mapToGlobal(QPoint(108, 60));
        QCOMPARE(strip->childAt(logo.x(), logo.y()), nullptr);
        const QPoint button = form.mapToGlobal(QPoint(10, 10));
        QCOMPARE(strip->childAt(button.x(), button.y()), accessibleOf(form, "Image5"));
        // An auto-sized label's box follows its text; the box follows the window.
        form.content1->setCaption("A much longer headline");
        form.move(120, 80);
        QCOMPARE(accessibleOf(form, "content1")->rect(),
                 QRect(form.mapToGlobal(QPoint(56, 3)), form.content1->bounds().size()));
    }

    void labelsAreNamedByWhatTheyShow_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Weekly Prices"
                               << "Weekly Prices";
        QTest::newRow("double ampersand") << "Delivery && pick-up"
                                          << "Delivery & pick-up";
        QTest::newRow("single ampersand") << "&Order online"
                                          << "Order online";
        QTest::newRow("ampersand before a space") << "R & D"
                                                  << "R  D";
        QTest::newRow("last lone ampersand") << "Sale&"
                                             << "Sale";
        QTest::newRow("three ampersands") << "&&&"
                                          << "&";
        QTest::newRow("mixed") << "R&&D &Co"
                               << "R&D Co";
        QTest::newRow("markers are text in labels") << "<b>Bold</b>"
                                                    << "<b>Bold</b>";
        QTest::newRow("empty") << ""
                               << "";
    }
    void labelsAreNamedByWhatTheyShow() {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        for (const QString label : {"content1", "Content4", "Content15", "yoPrice3"}) {
            static_cast<TLabel*>(controlNamed(form, label))->setCaption(caption);
            QCOMPARE(accessibleOf(form, label)->text(QAccessible::Name), name);
        }
    }

    void theScrollingLineIsReadWhole_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "plywood steady"
                               << "plywood steady";
        QTest::newRow("bold markers") << "<b>This week:</b> studs down -- <b>Saturday:</b> open"
                                      << "This week: studs down -- Saturday: open";
        QTest::newRow("unclosed bold") << "a <b>b c"
                                       << "a b c";
        QTest::newRow("upper-case markers are text") << "a <B>b</B>"
                                                     << "a <B>b</B>";
        QTest::newRow("stray closing marker") << "</b>a</b>"
                                              << "a";
        QTest::newRow("ampersands as drawn") << "Fish &&Chips &now"
                                             << "Fish &Chips now";
        QTest::newRow("an ampersand ends a run") << "&<b>x</b>"
                                                 << "x";
        QTest::newRow("empty") << ""
                               << "";
    }
    void theScrollingLineIsReadWhole() {
        QFETCH(QString, line);
        QFETCH(QString, name);
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        QAccessibleInterface* scrolling = accessibleOf(form, "LMDScrollText1");
        // Idle, it shows nothing: the placeholder lies beyond the right edge.
        QCOMPARE(scrolling->text(QAccessible::Name), QString());
        form.DisplayDocument(document(line, "x"));
        QCOMPARE(scrolling->text(QAccessible::Name), name);
        for (int step = 0; step < 150; ++step)
            form.LMDScrollText1->advance();
        QCOMPARE(scrolling->text(QAccessible::Name), name); // the whole line, at every step
    }

    void outsideTheWindowIsNotShowingAndTheStatesFollowTheView() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        form.DisplayDocument(document("line", "x"));
        listen(true);
        const QStringList title = {"Image5", "content1", "LMDScrollText1"};
        auto showingNow = [&] {
            QStringList shown;
            for (const QString& name : kSeen)
                if (showing(accessibleOf(form, name)))
                    shown.append(name);
            return shown;
        };
        QCOMPARE(form.height(), 40);
        QCOMPARE(showingNow(), title);
        form.ToggleView();
        QCOMPARE(form.height(), 586);
        QCOMPARE(showingNow(), kSeen);
        // The body came into sight: each of its controls said so, once; the title's did not.
        QStringList body = kSeen;
        for (const QString& name : title)
            body.removeOne(name);
        QStringList bodyNames;
        for (const QString& name : body)
            bodyNames.append(accessibleOf(form, name)->text(QAccessible::Name));
        bodyNames.sort(); // each once, in no particular order
        QCOMPARE(sorted(namesHeard(QAccessible::ObjectShow)), bodyNames);
        QCOMPARE(sorted(namesHeard(QAccessible::StateChanged)), bodyNames);
        for (const Heard& one : std::as_const(heard))
            QVERIFY(one.type != QAccessible::StateChanged || one.offscreenChanged);
        QVERIFY(namesHeard(QAccessible::ObjectHide).isEmpty());
        heard.clear();
        form.ToggleView();
        QCOMPARE(form.height(), 41);
        QCOMPARE(showingNow(), title);
        QCOMPARE(sorted(namesHeard(QAccessible::ObjectHide)), bodyNames);
        form.hide();
        QVERIFY(accessibleOf(form, "content1")->state().invisible);
    }

    // A sparse info file leaves labels, links and the scrolling line empty: nothing to read,
    // so not presented as showing; they come into sight as they get a text, and leave it
    // as they lose it, in either view.
    void emptyControlsAreNotShowing() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        form.ToggleView();
        auto sparse = document("", "x");
        sparse.contents[0] = "Headline"; // content1
        sparse.contents[13] = "";        // Content14, a link
        sparse.contents[18] = "";        // Content19
        sparse.prices[2] = "";           // yoPrice3
        form.DisplayDocument(sparse);
        listen(true);
        const QStringList empty = {"LMDScrollText1", "Content14", "Content19", "yoPrice3"};
        for (const QString& name : kSeen)
            QVERIFY2(showing(accessibleOf(form, name)) != empty.contains(name), qPrintable(name));

        auto full = document("now a line", "x");
        full.contents[0] = "Headline";
        form.DisplayDocument(full);
        for (const QString& name : empty)
            QVERIFY2(showing(accessibleOf(form, name)), qPrintable(name));
        QCOMPARE(sorted(namesHeard(QAccessible::ObjectShow)),
                 sorted({"now a line", "x 14", "x 19", "3.x"}));
        heard.clear();
        form.DisplayDocument(sparse);
        for (const QString& name : empty)
            QVERIFY2(!showing(accessibleOf(form, name)), qPrintable(name));
        QCOMPARE(namesHeard(QAccessible::ObjectHide).size(), empty.size());
        // Out of the window, an empty label stays out of sight when the view opens again.
        form.ToggleView();
        heard.clear();
        form.ToggleView();
        QVERIFY(!namesHeard(QAccessible::ObjectShow).contains(""));
        QVERIFY(!showing(accessibleOf(form, "Content19")));
    }

    // Given the keyboard (by the window switcher), the strip goes round the controls that
    // react to a click, in reading order, marks the one that has it, and tells assistive
    // technology; Enter does what a click does, Shift+F10 and the menu key open the menu
    // beside its button.
    void theKeyboardGoesRoundTheStrip() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        form.DisplayDocument(document("line", "k"));
        listen(true);
        form.activateWindow();
        QTRY_VERIFY(form.hasFocus());
        QCOMPARE(form.focusedControl(), form.Image5);
        QVERIFY(accessibleOf(form, "Image5")->state().focused);
        QVERIFY(accessibleOf(form, "Image5")->state().focusable);
        QCOMPARE(QAccessible::queryAccessibleInterface(&form)->focusChild(),
                 accessibleOf(form, "Image5"));
        // In the minimum view the button is all there is to go to.
        QTest::keyClick(&form, Qt::Key_Tab);
        QCOMPARE(form.focusedControl(), form.Image5);

        form.ToggleView();
        heard.clear();
        for (int step = 1; step <= kFocusRound.size(); ++step) {
            QTest::keyClick(&form, Qt::Key_Tab);
            QCOMPARE(form.focusedControl()->name(), focusRoundAt(step));
        }
        QCOMPARE(namesHeard(QAccessible::Focus).size(), kFocusRound.size());
        QTest::keyClick(&form, Qt::Key_Backtab);
        QCOMPARE(form.focusedControl()->name(), focusRoundAt(-1));
        QVERIFY(accessibleOf(form, "Content25")->state().focused);
        QVERIFY(!accessibleOf(form, "Image5")->state().focused);

        // The frame: dots around the control that has the keyboard, gone when it goes.
        const QRect frame = form.Content25->bounds().adjusted(-1, -1, 0, 0);
        auto dots = [&] {
            const QImage picture = form.grab().toImage();
            int black = 0;
            for (int x = frame.left(); x <= frame.right(); ++x)
                black += qGray(picture.pixel(x, frame.top())) < 64;
            return black;
        };
        QVERIFY2(dots() >= frame.width() / 3, "the focused link is framed");
        QTest::keyClick(&form, Qt::Key_Tab);
        QCOMPARE(dots(), 0);

        QTest::keyClick(&form, Qt::Key_Backtab);
        QTest::keyClick(&form, Qt::Key_Return);
        QCOMPARE(ticker.opened, QStringList{form.linkTarget(8)});

        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
            QRect menu;
            QAction* active = nullptr;
            whileTheMenuIsOpen([&](QMenu* open) {
                menu = open->geometry();
                active = open->activeAction();
            });
            QTest::keyClick(&form, key, modifiers);
            QTRY_VERIFY(!menu.isNull());
            QCOMPARE(menu.topLeft(),
                     form.mapToGlobal(form.Image5->bounds().bottomLeft()) + QPoint(0, 1));
            // Opened from the keyboard, it starts on its first item.
            QCOMPARE(active, form.FullView1);
        }
    }

    // The keyboard comes to the strip (from the window switcher, or back from another window
    // of the program): assistive technology hears one focus event, for the control that had
    // the keyboard, and none for the window around it.
    void theKeyboardArrivesOnItsControl() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        form.DisplayDocument(document("line", "f"));
        listen(true);
        form.activateWindow();
        QTRY_VERIFY(form.hasFocus());
        QCOMPARE(namesHeard(QAccessible::Focus), QStringList{"Menu"});

        form.ToggleView();
        QTest::keyClick(&form, Qt::Key_Tab);
        QCOMPARE(form.focusedControl()->name(), focusRoundAt(1));
        ticker.settings().show();
        ticker.settings().activateWindow();
        QTRY_VERIFY(!form.hasFocus());
        heard.clear();
        ticker.settings().close();
        form.activateWindow();
        QTRY_VERIFY(form.hasFocus());
        QCOMPARE(namesHeard(QAccessible::Focus), QStringList{"f 14"});
    }

    // A refresh that leaves the focused link empty: the keyboard goes on to the next control
    // in reading order (after the last link, round to the menu button), and assistive
    // technology hears it go there. One that shortens it leaves the keyboard where it is.
    // Either way the strip looks as if the link had had its new text all along: no piece of
    // the old frame is left.
    void aRefreshChangesTheFocusedLink_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("contentIndex");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("focusHeard");
        QTest::newRow("emptied, before others")
            << "Content16" << 15 << "" << focusRoundAfter("Content16") << QStringList{"e 22"};
        QTest::newRow("the last, emptied")
            << "Content25" << 24 << "" << focusRoundAfter("Content25") << QStringList{"Menu"};
        QTest::newRow("shortened") << "Content16" << 15 << "e"
                                   << "Content16" << QStringList{};
    }
    void aRefreshChangesTheFocusedLink() {
        QFETCH(QString, link);
        QFETCH(int, contentIndex);
        QFETCH(QString, text);
        QFETCH(QString, next);
        QFETCH(QStringList, focusHeard);
        auto doc = document("line", "e");
        auto changed = doc;
        changed.contents[std::size_t(contentIndex)] = text;
        // The strip with the keyboard on `focus`, after showing `shown` (and `then`, if any):
        // its picture, and the scrolling line's box, which moves with time.
        auto picture = [&](const quarvel::content::InfoDocument& shown, const QString& focus,
                           const quarvel::content::InfoDocument* then, QRect& moving) {
            testing::TickerFixture ticker;
            TTickerForm& form = ticker.form();
            form.show();
            form.DisplayDocument(shown);
            form.ToggleView();
            listen(true);
            form.activateWindow();
            [&] { QTRY_VERIFY(form.hasFocus()); }();
            for (int i = 0; i < 10 && form.focusedControl()->name() != focus; ++i)
                QTest::keyClick(&form, Qt::Key_Tab);
            [&] { QCOMPARE(form.focusedControl()->name(), focus); }();
            if (then) {
                heard.clear();
                form.DisplayDocument(*then);
                [&] {
                    QCOMPARE(form.focusedControl()->name(), next);
                    QCOMPARE(namesHeard(QAccessible::Focus), focusHeard);
                    QVERIFY(accessibleOf(form, next)->state().focused);
                    QCOMPARE(accessibleOf(form, link)->state().focused, link == next);
                }();
            }
            moving = form.LMDScrollText1->bounds();
            // What the window shows, as drawn piece by piece (a grab of the widget would draw
            // it whole anew, and hide what a piece left behind).
            QCoreApplication::sendPostedEvents();
            QImage grabbed = form.screen()->grabWindow(form.winId()).toImage();
            listen(false);
            return grabbed;
        };
        QRect moving;
        const QImage changedWhileFocused = picture(doc, link, &changed, moving);
        if (QTest::currentTestFailed())
            return;
        const QImage allAlong = picture(changed, next, nullptr, moving);
        QCOMPARE(changedWhileFocused.size(), allAlong.size());
        int differing = 0;
        for (int y = 0; y < allAlong.height(); ++y)
            for (int x = 0; x < allAlong.width(); ++x)
                if (!moving.contains(x, y) &&
                    changedWhileFocused.pixel(x, y) != allAlong.pixel(x, y))
                    ++differing;
        QCOMPARE(differing, 0);
    }

    void aLinkPressesAsItsClickDoes() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        form.DisplayDocument(document("line", "t"));
        // Pressed in either view: the box being out of sight takes nothing from the link.
        for (int view = 0; view < 2; ++view) {
            ticker.opened.clear();
            for (const QString& link : kLinks) {
                QAccessibleActionInterface* actions = accessibleOf(form, link)->actionInterface();
                QVERIFY(actions);
                QCOMPARE(actions->actionNames(),
                         QStringList{QAccessibleActionInterface::pressAction()});
                actions->doAction(QAccessibleActionInterface::pressAction());
                actions->doAction(QAccessibleActionInterface::showMenuAction()); // not offered
            }
            QCOMPARE(ticker.opened,
                     (QStringList{form.linkTarget(1), form.linkTarget(2), form.linkTarget(3),
                                  form.linkTarget(5), form.linkTarget(6), form.linkTarget(7),
                                  form.linkTarget(8)}));
            form.ToggleView();
        }
        for (const QString& name : kSeen)
            if (!kLinks.contains(name) && name != "Image5")
                QVERIFY2(!accessibleOf(form, name)->actionInterface(), qPrintable(name));
    }

    void aLinkPressRunsUnderTheErrorPolicy() {
        quarvel::Windows windows(
            {.openTarget = [](const QString&) { throw std::runtime_error("no opener"); },
             .startTimers = false});
        TTickerForm& form = windows.ticker();
        QObject* sender = nullptr;
        QString error;
        TApplication::instance()->setExceptionHandler([&](QObject* from, const std::exception& e) {
            sender = from;
            error = QString::fromLocal8Bit(e.what());
        });
        accessibleOf(form, "Content22")
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(error, QString("no opener"));
        QCOMPARE(sender,
                 static_cast<QObject*>(&form)); // as for a click: the window whose control it is
    }

    // Next to the button wherever the pointer is: below it, or above it where the screen has
    // no room below (a strip docked at the bottom); never over it, where a late second click
    // on the button would pick a command.
    void theMenuButtonOpensTheMenuNextToItselfWhereverThePointerIs_data() {
        QTest::addColumn<int>("top"); // the strip's, on the 800-pixel-high offscreen screen
        QTest::addColumn<bool>("below");
        QTest::newRow("room below") << 40 << true;
        QTest::newRow("docked at the bottom") << 800 - 40 << false;
        QTest::newRow("little room below") << 800 - 100 << false;
    }
    void theMenuButtonOpensTheMenuNextToItselfWhereverThePointerIs() {
        QFETCH(int, top);
        QFETCH(bool, below);
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().height(), 800);
        form.move(300, top);
        QTRY_COMPARE(form.y(), top);
        QCursor::setPos(form.mapToGlobal(QPoint(150, 30)));
        QAccessibleActionInterface* button = accessibleOf(form, "Image5")->actionInterface();
        QVERIFY(button);
        QCOMPARE(button->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        QRect menu;
        whileTheMenuIsOpen([&](QMenu* open) { menu = open->geometry(); });
        button->doAction(QAccessibleActionInterface::pressAction());
        // The press is answered at once; the menu opens right after.
        QVERIFY(!QApplication::activePopupWidget());
        QTRY_VERIFY(!menu.isNull());
        QTRY_VERIFY(!form.PopupMenu1->isVisible());
        const QRect buttonBox(form.mapToGlobal(form.Image5->bounds().topLeft()),
                              form.Image5->bounds().size());
        QVERIFY2(!menu.intersects(buttonBox), "the menu covers the button");
        QCOMPARE(menu.left(), buttonBox.left());
        if (below)
            QCOMPARE(menu.top(), buttonBox.bottom() + 1);
        else
            QCOMPARE(menu.bottom(), buttonBox.top() - 1);
    }

    void onlyRealChangesOfTheTextAreAnnounced() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        listen(true);
        form.DisplayDocument(document("<b>first</b> line", "a"));
        QStringList names = namesHeard(QAccessible::NameChanged);
        QCOMPARE(names.size(), 35 + 1); // the 35 labels that were "No info", and the line
        QVERIFY(names.contains("first line"));
        QVERIFY(names.contains("a 1"));
        heard.clear();
        form.DisplayDocument(document("<b>first</b> line", "a")); // the same again
        QVERIFY(heardNothingButFocus());
        auto doc = document("second line", "a");
        doc.contents[14] = "Delivery && pick-up";
        form.DisplayDocument(doc);
        QCOMPARE(namesHeard(QAccessible::NameChanged),
                 (QStringList{"second line", "Delivery & pick-up"}));
        heard.clear();
        // The steps move the line, not its text: a screen reader hears nothing of them.
        for (int step = 0; step < 500; ++step)
            form.LMDScrollText1->advance();
        // And nothing of a few steps of its own timer, each seen as the step moves on.
        int last = form.LMDScrollText1->step();
        int timerSteps = 0;
        const auto threeTimerSteps = [&] {
            const int now = form.LMDScrollText1->step();
            if (now != last) {
                last = now;
                ++timerSteps;
            }
            return timerSteps >= 3;
        };
        QTRY_VERIFY_WITH_TIMEOUT(threeTimerSteps(), 10000);
        QVERIFY(heardNothingButFocus());
    }

    // A refresh that changes what the title strip reads (its headline or its scrolling line)
    // is announced once, politely, in the words it reads now; one that changes nothing there
    // announces nothing.
    void aRefreshThatChangesTheTitleStripIsAnnounced_data() {
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("bodyLabel"); // a content label of the body given a new text, or 0
        QTest::addColumn<QStringList>("announcements");
        const QString line = "<b>This week:</b> studs down";
        QTest::newRow("a new headline") << "Prices This Week" << line << 0
                                        << QStringList{"Prices This Week. This week: studs down"};
        QTest::newRow("a new scrolling line")
            << "Weekly Prices"
            << "plywood <b>steady</b>" << 0 << QStringList{"Weekly Prices. plywood steady"};
        QTest::newRow("both") << "Sale"
                              << "today" << 0 << QStringList{"Sale. today"};
        QTest::newRow("a headline that ends a sentence")
            << "Sale!" << line << 0 << QStringList{"Sale! This week: studs down"};
        QTest::newRow("ampersands as drawn") << "Delivery && pick-up" << line << 0
                                             << QStringList{"Delivery & pick-up. This week: "
                                                            "studs down"};
        QTest::newRow("the scrolling line emptied") << "Weekly Prices"
                                                    << "" << 0 << QStringList{"Weekly Prices"};
        QTest::newRow("both emptied, nothing to say") << ""
                                                      << "" << 0 << QStringList{};
        QTest::newRow("nothing changes") << "Weekly Prices" << line << 0 << QStringList{};
        QTest::newRow("only the markers change")
            << "Weekly Prices"
            << "This week: <b>studs</b> down" << 0 << QStringList{};
        QTest::newRow("only the body changes") << "Weekly Prices" << line << 4 << QStringList{};
    }
    void aRefreshThatChangesTheTitleStripIsAnnounced() {
        if (!quarvel::kCanAnnounce)
            QSKIP("Qt before 6.8 has no announcement (QAccessibleAnnouncementEvent)");
        QFETCH(QString, headline);
        QFETCH(QString, line);
        QFETCH(int, bodyLabel);
        QFETCH(QStringList, announcements);
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        auto before = document("<b>This week:</b> studs down", "a");
        before.contents[0] = "Weekly Prices";
        form.DisplayDocument(before);
        listen(true);
        announced.clear();
        auto after = before;
        after.contents[0] = headline;
        after.scrollingInfo = line;
        if (bodyLabel > 0)
            after.contents[std::size_t(bodyLabel - 1)] = "a new text";
        form.DisplayDocument(after);
        QStringList messages;
        for (const Announced& one : std::as_const(announced)) {
            messages.append(one.message);
            QVERIFY(one.polite);
            QCOMPARE(one.source, static_cast<QObject*>(&form));
        }
        QCOMPARE(messages, announcements);
        // Said once: the scrolling line's steps and the same document again say nothing more.
        announced.clear();
        for (int step = 0; step < 300; ++step)
            form.LMDScrollText1->advance();
        form.DisplayDocument(after);
        QCOMPARE(announced.size(), 0);
    }

    // The first refresh that shows a document announces it; nothing is announced while no
    // assistive technology listens.
    void theFirstDocumentIsAnnouncedToAListener_data() {
        QTest::addColumn<bool>("listening");
        QTest::newRow("listening") << true;
        QTest::newRow("not listening") << false;
    }
    void theFirstDocumentIsAnnouncedToAListener() {
        if (!quarvel::kCanAnnounce)
            QSKIP("Qt before 6.8 has no announcement (QAccessibleAnnouncementEvent)");
        QFETCH(bool, listening);
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        listen(listening);
        auto doc = document("plywood steady", "f");
        doc.contents[0] = "Weekly Prices";
        form.DisplayDocument(doc);
        QStringList messages;
        for (const Announced& one : std::as_const(announced))
            messages.append(one.message);
        QCOMPARE(messages,
                 listening ? QStringList{"Weekly Prices. plywood steady"} : QStringList{});
    }

    void theOtherWindowsAreReachedAndNamed() {
        testing::TickerFixture ticker;
        ticker.settings().show();
        QAccessibleInterface* settings = QAccessible::queryAccessibleInterface(&ticker.settings());
        QCOMPARE(settings->text(QAccessible::Name), QString("Settings"));
        QCOMPARE(settings->role(), QAccessible::Dialog); // not a filler: its title is read
        QAccessibleInterface* box =
            QAccessible::queryAccessibleInterface(ticker.settings().CheckBox1);
        QCOMPARE(box->role(), QAccessible::CheckBox);
        QCOMPARE(box->text(QAccessible::Name), QString("Automatically start at login"));
        QCOMPARE(box->parent(), settings);
        ticker.settings().close();

        ticker.log().show();
        AddLogLine(" : checking for new info");
        QAccessibleInterface* log = QAccessible::queryAccessibleInterface(&ticker.log());
        QCOMPARE(log->text(QAccessible::Name), QString("Log"));
        QCOMPARE(log->role(), QAccessible::Window); // a frame
        QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(ticker.log().Memo1);
        QCOMPARE(memo->parent(), log);
        QCOMPARE(memo->role(), QAccessible::EditableText);
        QCOMPARE(memo->text(QAccessible::Name), QString("Log"));
        QVERIFY(memo->state().readOnly);
        QAccessibleTextInterface* text = memo->textInterface();
        QVERIFY(text);
        QVERIFY(text->text(0, text->characterCount()).contains(" : checking for new info"));
        ticker.log().close();
    }

    // A window is announced by the role it was given, whatever asked for it before: Qt itself
    // does when the title is set (from Qt 6.8 on), or assistive technology may.
    void aWindowKeepsTheRoleItWasGiven_data() {
        QTest::addColumn<QString>("before"); // what comes before the role is given
        QTest::addColumn<int>("role");
        QTest::newRow("nothing, a dialog") << "" << int(QAccessible::Dialog);
        QTest::newRow("its title, a dialog") << "title" << int(QAccessible::Dialog);
        QTest::newRow("a question, a dialog") << "asked" << int(QAccessible::Dialog);
        QTest::newRow("a question, a frame") << "asked" << int(QAccessible::Window);
    }
    void aWindowKeepsTheRoleItWasGiven() {
        QFETCH(QString, before);
        QFETCH(int, role);
        QWidget window(nullptr, Qt::Window);
        if (before == "title")
            window.setWindowTitle("Settings");
        if (before == "asked")
            QVERIFY(QAccessible::queryAccessibleInterface(&window));
        quarvel::setAccessibleWindowRole(&window, QAccessible::Role(role));
        window.setWindowTitle("Changed");
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Role(role));
        QCOMPARE(accessible->text(QAccessible::Name), QString("Changed"));
    }

    // A new log line is heard as inserted text at the end, whatever the reader set; the caret
    // is heard moving only when it rests at the end and goes after the new line.
    void theLogAnnouncesEachNewLineAsInsertedText_data() {
        QTest::addColumn<int>("anchorLine"); // -1: the empty line after the newest
        QTest::addColumn<int>("cursorLine");
        QTest::addColumn<bool>("caretFollows");
        QTest::newRow("the caret at the end") << -1 << -1 << true;
        QTest::newRow("the caret on a line") << 1 << 1 << false;
        QTest::newRow("a selection up to the end") << 2 << -1 << false;
    }
    void theLogAnnouncesEachNewLineAsInsertedText() {
        QFETCH(int, anchorLine);
        QFETCH(int, cursorLine);
        QFETCH(bool, caretFollows);
        TlogForm log;
        for (int i = 0; i < 5; ++i)
            log.AddLogLine(" : checking for new info");
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        const auto line = [&](int at) { return at < 0 ? log.Memo1->lineCount() : at; };
        log.Memo1->setSelection({line(anchorLine), 0}, {line(cursorLine), 0});
        const int cursor = int(log.Memo1->offsetOf(log.Memo1->cursor()));
        const int start = int(log.Memo1->toPlainText().size());
        listen(true);
        QAccessible::installUpdateHandler(hearText);
        textHeard.clear();

        log.AddLogLine(" : displaying new info");
        const QString text = log.Memo1->toPlainText();
        const QString added = text.mid(start);
        QVERIFY2(added.endsWith(" : displaying new info\n"), qPrintable(added));
        QVERIFY(!textHeard.isEmpty());
        const TextHeard inserted = textHeard.takeFirst();
        QCOMPARE(inserted.type, QAccessible::TextInserted);
        QCOMPARE(inserted.position, start);
        QCOMPARE(inserted.text, added);
        QCOMPARE(inserted.cursor, caretFollows ? int(text.size()) : cursor);
        // What the event says is what the text reads there.
        QAccessibleTextInterface* textOf =
            QAccessible::queryAccessibleInterface(log.Memo1)->textInterface();
        QCOMPARE(textOf->text(start, start + int(added.size())), added);
        if (caretFollows) {
            QVERIFY(!textHeard.isEmpty());
            const TextHeard moved = textHeard.takeFirst();
            QCOMPARE(moved.type, QAccessible::TextCaretMoved);
            QCOMPARE(moved.position, int(text.size()));
        }
        QVERIFY2(textHeard.isEmpty(), "nothing else is announced: the selection stays");
        QCOMPARE(textOf->cursorPosition(), caretFollows ? int(text.size()) : cursor);
    }
};

QUARVEL_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
