#include <QAccessible>
#include <QCheckBox>
#include <QMenu>
#include <QTest>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <stdexcept>

#include "TestMain.h"
#include "TickerFixture.h"
#include "Unit1.h"
#include "content.h"

using quarvel::GraphicControl;

namespace {

// What the strip shows to assistive technology, in creation order: every label, the menu
// button and the scrolling line; the five pictures are left out.
const QStringList kSeen = {
    "Label1",    "yoCDNtoUSD", "yoUSDtoCDN", "Content4",  "Content7",  "Content5",      "Content6",
    "Content8",  "Content9",   "Content10",  "yoPrice1",  "yoPrice2",  "yoPrice3",      "yoPrice4",
    "yoPrice5",  "yoPrice6",   "yoPrice7",   "content2",  "Content3",  "Content11",     "Content12",
    "Content13", "Content14",  "Content15",  "Content16", "Content17", "Content18",     "Content21",
    "Content22", "Label14",    "content1",   "Image5",    "Content23", "Content24",     "Content25",
    "yoPrice8",  "yoPrice9",   "yoPrice10",  "Content19", "Content20", "LMDScrollText1"};
const QStringList kLinks = {"Content14", "Content15", "Content16", "Content22",
                            "Content23", "Content24", "Content25"};

// Assistive technology listening, as a screen reader makes it: the platform's switch.
void listen(bool on) {
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    QVERIFY(platform && platform->accessibility());
    platform->accessibility()->setActive(on);
    QCOMPARE(QAccessible::isActive(), on);
}

// What the light controls announced: their events, each with the control's name then.
struct Heard {
    QAccessible::Event type;
    QString name;
    bool offscreenChanged = false;
};
QList<Heard> heard;
void hear(QAccessibleEvent* event) {
    QAccessibleInterface* source = event->accessibleInterface();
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
        QAccessible::installUpdateHandler(hear);
    }
    void cleanup() {
        listen(false);
        QAccessible::installUpdateHandler(nullptr);
    }

    void theStripShowsItsControlsInCreationOrderWithTheirBoxes() {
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
            const QAccessible::Role role = kLinks.contains(kSeen[i]) ? QAccessible::Link
                                           : kSeen[i] == "Image5"    ? QAccessible::Button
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
        listen(true);
        const QStringList title = {"content1", "Image5", "LMDScrollText1"};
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
        QCOMPARE(namesHeard(QAccessible::ObjectShow), bodyNames);
        QCOMPARE(namesHeard(QAccessible::StateChanged), bodyNames);
        for (const Heard& one : std::as_const(heard))
            QVERIFY(one.type != QAccessible::StateChanged || one.offscreenChanged);
        QVERIFY(namesHeard(QAccessible::ObjectHide).isEmpty());
        heard.clear();
        form.ToggleView();
        QCOMPARE(form.height(), 41);
        QCOMPARE(showingNow(), title);
        QCOMPARE(namesHeard(QAccessible::ObjectHide), bodyNames);
        form.hide();
        QVERIFY(accessibleOf(form, "content1")->state().invisible);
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
            QCOMPARE(ticker.opened, (QStringList{form.FLink1, form.FLink2, form.FLink3, form.FLink5,
                                                 form.FLink6, form.FLink7, form.FLink8}));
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

    void theMenuButtonOpensTheMenuBelowItselfWhereverThePointerIs() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        form.show();
        form.move(300, 40);
        QCursor::setPos(form.mapToGlobal(QPoint(150, 30)));
        QAccessibleActionInterface* button = accessibleOf(form, "Image5")->actionInterface();
        QVERIFY(button);
        QCOMPARE(button->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        QPoint openedAt;
        whileTheMenuIsOpen([&](QMenu* menu) { openedAt = menu->pos(); });
        button->doAction(QAccessibleActionInterface::pressAction());
        // The press is answered at once; the menu opens right after.
        QVERIFY(!QApplication::activePopupWidget());
        QTRY_COMPARE(openedAt, form.mapToGlobal(QPoint(2, 19)));
        QTRY_VERIFY(!form.PopupMenu1->isVisible());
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
        QVERIFY(heard.isEmpty());
        auto doc = document("second line", "a");
        doc.contents[14] = "Delivery && pick-up";
        form.DisplayDocument(doc);
        QCOMPARE(namesHeard(QAccessible::NameChanged),
                 (QStringList{"second line", "Delivery & pick-up"}));
        heard.clear();
        // The steps move the line, not its text: a screen reader hears nothing of them.
        for (int step = 0; step < 500; ++step)
            form.LMDScrollText1->advance();
        QTest::qWait(250); // and a few steps of its own timer
        QVERIFY(heard.isEmpty());
    }

    void theOtherWindowsAreReachedAndNamed() {
        testing::TickerFixture ticker;
        ticker.settings().show();
        QAccessibleInterface* settings = QAccessible::queryAccessibleInterface(&ticker.settings());
        QCOMPARE(settings->text(QAccessible::Name), QString("Settings"));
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
};

QUARVEL_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
