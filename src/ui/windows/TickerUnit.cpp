// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TickerUnit.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>

#include <array>
#include <optional>
#include <utility>

#include "StripKeyboard.h"
#include "StripPlacement.h"
#include "Unit1.h"
#include "access/Announcement.h"
#include "controls/assets.h"
#include "desktop/QuitGate.h"
#include "desktop/Worker.h"
#include "files/ProfileFile.h"
#include "geometry/ViewGeometry.h"
#include "info/content.h"
#include "log/Journal.h"
#include "log/LogMessages.h"
#include "logwindow/log.h"
#include "net/HttpClient.h"
#include "net/InfoCheck.h"
#include "net/fetch.h"
#include "platform/WindowMove.h"
#include "platform/WindowPlace.h"
#include "platform/WindowState.h"

TTickerForm* TickerForm = nullptr;

namespace {

using quarvel::FontRole;
using quarvel::GraphicControl;

constexpr int kWidth = 216;
constexpr int kCreatedHeight = 40;

// The first item of the menu names the view that choosing it leads to. Which view shows is
// told by the strip's height, never by this caption, in any language.
QString fullViewCaption() {
    //: Menu item: opens the strip's full view, below its title strip.
    return TTickerForm::tr("Full View");
}
QString minimumViewCaption() {
    //: Menu item: shrinks the strip to its title strip.
    return TTickerForm::tr("Minimum View");
}

enum class Size { TopAligned, Picture, Auto, Fixed };

// The member a row of the window definition fills: exactly one of the three is set.
struct Field {
    TImage* TTickerForm::*image = nullptr;
    TLabel* TTickerForm::*label = nullptr;
    quarvel::ScrollText* TTickerForm::*scrollText = nullptr;
};
constexpr Field field(TImage* TTickerForm::*member) {
    return {member, nullptr, nullptr};
}
constexpr Field field(TLabel* TTickerForm::*member) {
    return {nullptr, member, nullptr};
}
constexpr Field field(quarvel::ScrollText* TTickerForm::*member) {
    return {nullptr, nullptr, member};
}

struct ComponentDef {
    Field field;
    const char* name;
    int x, y, w, h;
    Size size;
    FontRole font;
    const char* text;
};

using T = TTickerForm;

// The window definition, in creation order. Sizes of auto-sized labels are those of the
// initial text; they are measured again from the text when the label is created (or, below
// the title strip at start, right after the window's first picture).
// clang-format off
const ComponentDef kComponents[] = {
    {field(&T::Image1),         "Image1",          0,   0, 216,  41, Size::TopAligned, FontRole::Window,     ""},
    {field(&T::Image2),         "Image2",          0,  40, 216, 546, Size::Picture,    FontRole::Window,     ""},
    {field(&T::Label1),         "Label1",          8, 396, 102,  16, Size::Auto,       FontRole::Heading,    "Exchange Rates"},
    {field(&T::Image3),         "Image3",          8, 424,  22,  16, Size::Picture,    FontRole::Window,     ""},
    {field(&T::Image4),         "Image4",          8, 448,  22,  16, Size::Picture,    FontRole::Window,     ""},
    {field(&T::yoCDNtoUSD),     "yoCDNtoUSD",     40, 425,  40,  14, Size::Auto,       FontRole::BoldBody,   "1 CDN ="},
    {field(&T::yoUSDtoCDN),     "yoUSDtoCDN",     40, 449,  39,  14, Size::Auto,       FontRole::BoldBody,   "1 USD ="},
    {field(&T::Content4),       "Content4",       10, 120, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {field(&T::Content7),       "Content7",       10, 168, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {field(&T::Content5),       "Content5",       10, 136, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {field(&T::Content6),       "Content6",       10, 152, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {field(&T::Content8),       "Content8",       10, 184, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {field(&T::Content9),       "Content9",       10, 200, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {field(&T::Content10),      "Content10",      10, 216, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {field(&T::yoPrice1),       "yoPrice1",      144, 120,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {field(&T::yoPrice2),       "yoPrice2",      144, 136,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {field(&T::yoPrice3),       "yoPrice3",      144, 152,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {field(&T::yoPrice4),       "yoPrice4",      144, 168,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {field(&T::yoPrice5),       "yoPrice5",      144, 184,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {field(&T::yoPrice6),       "yoPrice6",      144, 200,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {field(&T::yoPrice7),       "yoPrice7",      144, 216,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {field(&T::content2),       "content2",       10,  88,  45,  16, Size::Auto,       FontRole::Heading,    "No info"},
    {field(&T::Content3),       "Content3",       10, 104,  38,  14, Size::Auto,       FontRole::BoldBody,   "No info"},
    {field(&T::Content11),      "Content11",      10, 235,  38,  14, Size::Auto,       FontRole::BoldBody,   "No info"},
    {field(&T::Content12),      "Content12",      10, 251, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {field(&T::Content13),      "Content13",      10, 267, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {field(&T::Content14),      "Content14",      10, 296,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {field(&T::Content15),      "Content15",      10, 312,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {field(&T::Content16),      "Content16",      10, 328,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {field(&T::Content17),      "Content17",      10, 352, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {field(&T::Content18),      "Content18",      10, 368,  31,  12, Size::Auto,       FontRole::SmallPrint, "No info"},
    {field(&T::Content21),      "Content21",      10, 472,  31,  12, Size::Auto,       FontRole::SmallPrint, "No info"},
    {field(&T::Content22),      "Content22",      10, 488,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {field(&T::Label14),        "Label14",         8, 512,  33,  16, Size::Auto,       FontRole::Heading,    "Links"},
    {field(&T::content1),       "content1",       56,   3,  50,  16, Size::Auto,       FontRole::Title,      "No info"},
    {field(&T::Image5),         "Image5",          2,   1,  19,  18, Size::Picture,    FontRole::Window,     ""},
    {field(&T::Content23),      "Content23",      10, 536,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {field(&T::Content24),      "Content24",      10, 552,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {field(&T::Content25),      "Content25",      10, 568,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {field(&T::yoPrice8),       "yoPrice8",      144, 248,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {field(&T::yoPrice9),       "yoPrice9",      144, 264,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {field(&T::yoPrice10),      "yoPrice10",     144, 352,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {field(&T::Content19),      "Content19",      96, 424, 105,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {field(&T::Content20),      "Content20",      96, 448, 105,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {field(&T::LMDScrollText1), "LMDScrollText1",  8,  21, 200,  20, Size::Fixed,      FontRole::Window,     "Tralala"},
};
// clang-format on

// Which label shows which key of the info file, and where each link target is kept.
const std::array<TLabel * TTickerForm::*, quarvel::info::kContentCount> kContentLabels = {
    &T::content1,  &T::content2,  &T::Content3,  &T::Content4,  &T::Content5,
    &T::Content6,  &T::Content7,  &T::Content8,  &T::Content9,  &T::Content10,
    &T::Content11, &T::Content12, &T::Content13, &T::Content14, &T::Content15,
    &T::Content16, &T::Content17, &T::Content18, &T::Content19, &T::Content20,
    &T::Content21, &T::Content22, &T::Content23, &T::Content24, &T::Content25};
const std::array<TLabel * TTickerForm::*, quarvel::info::kPriceCount> kPriceLabels = {
    &T::yoPrice1, &T::yoPrice2, &T::yoPrice3, &T::yoPrice4, &T::yoPrice5,
    &T::yoPrice6, &T::yoPrice7, &T::yoPrice8, &T::yoPrice9, &T::yoPrice10};
// The content lines that have a price beside them, right of their box.
const std::array<TLabel * TTickerForm::*, quarvel::info::kPriceCount> kPricedLines = {
    &T::Content4, &T::Content5,  &T::Content6,  &T::Content7,  &T::Content8,
    &T::Content9, &T::Content10, &T::Content12, &T::Content13, &T::Content17};

} // namespace

const std::array<QString TTickerForm::*, quarvel::info::kLinkKeys.size()>
    TTickerForm::kLinkTargets = {&T::FLink1, &T::FLink2, &T::FLink3, &T::FLink5,
                                 &T::FLink6, &T::FLink7, &T::FLink8};

TTickerForm::TTickerForm(quarvel::TickerDependencies dependencies, QWidget* parent)
    : ControlSurface(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                 Qt::WindowDoesNotAcceptFocus),
      m_dependencies(std::move(dependencies)) {
    setWindowTitle(QStringLiteral("Quarvel"));
    setFont(quarvel::fontFor(FontRole::Window).font);
    // Showing it leaves the keyboard where the user had it; the desktop's window switcher
    // gives it the keyboard, for a reader who does without the mouse. So it is mapped
    // refusing the keyboard, and accepts it once the window manager has taken it in and
    // shown it (see StripKeyboard).
    setFocusPolicy(Qt::StrongFocus);
    resize(kWidth, kCreatedHeight);

    if (m_dependencies.firstPictureFirst)
        holdUntilFirstPicture();
    createComponents();
    createMenu();
    ApplicationEvents1 =
        std::make_unique<TApplicationEvents>([this](QObject* sender, const std::exception& error) {
            ApplicationEvents1Exception(sender, error);
        });
    createCheck();
    createTimers();
    bindEvents();
    m_place = new quarvel::StripPlacement(*this, *Image1);
    m_keyboard = std::make_unique<quarvel::StripKeyboard>(
        *this, *Image5,
        quarvel::StripKeyboard::Actions{[this] { openMenuBesideButton(); },
                                        [this](bool next) { focusNextPrevChild(next); }});
}

TTickerForm::~TTickerForm() = default;

void TTickerForm::createComponents() {
    for (const ComponentDef& def : kComponents) {
        const QString name = QString::fromLatin1(def.name);
        const QRect listed(def.x, def.y, def.w, def.h);
        if (def.field.image) {
            // The pictures below the title strip (the body's) are decoded once the strip's
            // first picture is out, in the boxes the window definition gives them.
            if (def.size == Size::Picture &&
                !QRect(0, 0, kWidth, kCreatedHeight).intersects(listed)) {
                TImage* image = addControl<TImage>(
                    name, listed, QPixmap(), [name] { return quarvel::assets::picture(name, 2); });
                image->setPicture(
                    [name] { return QPixmap::fromImage(quarvel::assets::picture(name)); });
                this->*def.field.image = image;
                continue;
            }
            const QPixmap picture = QPixmap::fromImage(quarvel::assets::picture(name));
            const QRect bounds = def.size == Size::TopAligned
                                     ? QRect(0, 0, kWidth, picture.height())
                                     : QRect(listed.topLeft(), picture.size());
            this->*def.field.image = addControl<TImage>(
                name, bounds, picture, [name] { return quarvel::assets::picture(name, 2); });
        } else if (def.field.label) {
            TLabel* label =
                addControl<TLabel>(name, listed, quarvel::fontFor(def.font), def.size == Size::Auto,
                                   QString::fromLatin1(def.text));
            label->fitText();
            this->*def.field.label = label;
        } else {
            this->*def.field.scrollText =
                addControl<quarvel::ScrollText>(name, listed, quarvel::fontFor(def.font),
                                                QStringList{QString::fromLatin1(def.text)});
        }
    }
    for (TLabel* TTickerForm::*line : kPricedLines)
        (this->*line)->setFollowedOnItsRow(true);
}

void TTickerForm::createCheck() {
    // The checks are the window's to drive and to show; what they need of it they are lent.
    quarvel::InfoCheck::Window window;
    window.log = [](const QString& message) { AddLogLine(message); };
    window.refresh = [this] { DisplayInfo(); };
    window.infoShown = [this] { return LMDScrollText1->isScrolling(); };
    window.quitAsked = [] {
        auto* app = TApplication::instance();
        return app && app->quitAsked();
    };
    window.guarded = [this](const std::function<void()>& check) { guarded(this, check); };
    window.said = [this](const QByteArray& reason) { m_reasonsSaid.insert(reason); };
    m_check = std::make_unique<quarvel::InfoCheck>(m_dependencies.infoUrl,
                                                   m_dependencies.isConnected, std::move(window));
    HttpCli1 = &m_check->client();
}

void TTickerForm::createMenu() {
    PopupMenu1 = new QMenu(this);
    // The captions have no access letters, in any language.
    FullView1 = PopupMenu1->addAction(fullViewCaption());
    //: Menu item: downloads the info file now.
    Checkfornewinfo1 = PopupMenu1->addAction(tr("Check for new info"));
    N1 = PopupMenu1->addSeparator();
    //: Menu item: opens the Settings window.
    Settings = PopupMenu1->addAction(tr("Settings"));
    //: Menu item: opens the Log window.
    f1 = PopupMenu1->addAction(tr("Show log"));
    //: Menu item: ends the program.
    MIExit = PopupMenu1->addAction(tr("Exit"));
}

void TTickerForm::createTimers() {
    // A tick's handler runs as a posted event rather than inside the timer's own
    // activation: Qt holds back a timer's ticks while its handler runs, and a check waiting
    // for its server must not hold back the next periodic tick (which then finds the check
    // running). Ticks are dispatched once the event loop runs.
    auto makeTimer = [this](int interval, void (TTickerForm::*handler)(QObject*)) {
        auto* timer = new QTimer(this);
        timer->setInterval(interval);
        connect(
            timer, &QTimer::timeout, this,
            [this, timer, handler] { guarded(timer, [&] { (this->*handler)(timer); }); },
            Qt::QueuedConnection);
        if (m_dependencies.startTimers)
            timer->start();
        return timer;
    };
    using namespace quarvel::fetch;
    OffLineTimer = makeTimer(kConnectivityInterval, &TTickerForm::AreWeConnected);
    DownloadingTimer = makeTimer(kUpdateInterval, &TTickerForm::DownloadingTimerTimer);
    FirstTimeTimer = makeTimer(kFirstCheckDelay, &TTickerForm::FirstTimeTimerTimer);
}

void TTickerForm::bindEvents() {
    for (GraphicControl* title :
         {static_cast<GraphicControl*>(Image1), static_cast<GraphicControl*>(content1)}) {
        title->OnDblClick = [this](GraphicControl* sender) { Image1DblClick(sender); };
        title->OnMouseDown = [this](GraphicControl* sender, Qt::MouseButton button,
                                    Qt::KeyboardModifiers shift,
                                    QPoint at) { Image1MouseDown(sender, button, shift, at); };
    }
    Image5->OnClick = [this](GraphicControl* sender) { Image5Click(sender); };
    // For assistive technology the menu button opens the menu next to itself, wherever the
    // pointer is, once the request has been answered: the open menu waits for the user.
    Image5->setAccessibleRole(QAccessible::Button);
    //: What a screen reader says of the menu button at the left end of the strip.
    Image5->setAccessibleName(tr("Menu"));
    Image5->OnPress = [this](GraphicControl*) {
        QMetaObject::invokeMethod(
            this, [this] { guarded(this, [&] { openMenuBesideButton(); }); }, Qt::QueuedConnection);
    };
    // The headings are drawn in the heading font; to assistive technology they are headings.
    for (TLabel* heading : {content2, Label1, Label14})
        heading->setAccessibleRole(QAccessible::Heading);

    using Handler = void (TTickerForm::*)(QObject*);
    const std::pair<QAction*, Handler> commands[] = {
        {FullView1, &TTickerForm::FullView1Click},
        {Checkfornewinfo1, &TTickerForm::Checkfornewinfo1Click},
        {Settings, &TTickerForm::SettingsClick},
        {f1, &TTickerForm::f1Click},
        {MIExit, &TTickerForm::MIExitClick}};
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, action = action, handler = handler] {
            command(action, [this, action, handler] { (this->*handler)(action); });
        });

    using LinkHandler = void (TTickerForm::*)(GraphicControl*);
    const std::pair<TLabel*, LinkHandler> links[] = {
        {Content14, &TTickerForm::Content14Click}, {Content15, &TTickerForm::Content15Click},
        {Content16, &TTickerForm::Content16Click}, {Content22, &TTickerForm::Content22Click},
        {Content23, &TTickerForm::Content23Click}, {Content24, &TTickerForm::Content24Click},
        {Content25, &TTickerForm::Content25Click}};
    for (const auto& [label, handler] : links) {
        label->cursor = Qt::PointingHandCursor;
        label->setAccessibleRole(QAccessible::Link); // its press action is the click
        label->OnClick = [this, handler = handler](GraphicControl* sender) {
            (this->*handler)(sender);
        };
    }
}

TLabel* TTickerForm::contentLabel(int number) const {
    return number >= 1 && number <= quarvel::info::kContentCount ? this->*kContentLabels[number - 1]
                                                                 : nullptr;
}

TLabel* TTickerForm::priceLabel(int number) const {
    return number >= 1 && number <= quarvel::info::kPriceCount ? this->*kPriceLabels[number - 1]
                                                               : nullptr;
}

QString TTickerForm::linkTarget(int number) const {
    const QByteArray key = "Link" + QByteArray::number(number);
    for (std::size_t i = 0; i < kLinkTargets.size(); ++i)
        if (key == quarvel::info::kLinkKeys[i])
            return this->*kLinkTargets[i];
    return {};
}

// --- start-up ------------------------------------------------------------------------

void TTickerForm::showEvent(QShowEvent* event) {
    ControlSurface::showEvent(event);
    // A window coming back from being minimised is no new showing.
    if (event->spontaneous())
        return;
    // Stays on top, so on every workspace too; asked for before the window is mapped.
    quarvel::keepOnAllDesktops(windowHandle());
    quarvel::keepPlaceTrue(windowHandle());
    quarvel::redrawOnceMapped(windowHandle(), this,
                              [this] { guarded(this, [this] { update(); }); });
    m_keyboard->refuseUntilShown();
    m_place->holdSize(size());
    guarded(this, [this] { FormShow(this); });
}

void TTickerForm::FormShow(QObject*) {
    PrepareTicker();
}

void TTickerForm::PrepareTicker() {
    // Before the event loop nothing may be dispatched: the first refresh reads the file here
    // and now.
    const QScopedValueRollback preparing(m_preparing, true);
    m_place->dock();
    DisplayInfo();
    // The entry is written to disk and synced, which the strip's first picture need not
    // wait for.
    afterFirstPicture([this] { RefreshAutostart(); });
}

void TTickerForm::RefreshAutostart() {
    onDisk([executable = quarvel::settings::executablePath()] {
        quarvel::settings::renewAutostart(executable);
    });
}

void TTickerForm::onDisk(const std::function<void()>& job) {
    if (m_preparing)
        job();
    else
        quarvel::Worker::run(job);
}

void TTickerForm::ApplicationEvents1Exception(QObject*, const std::exception& error) {
    // Errors that escape a handler are dropped: nothing is shown to the user. Why is said on
    // standard error (the session's log), once for each reason, so that a failure that
    // comes back at every check does not fill the log.
    constexpr qsizetype kReasonsKept = 64;
    const QByteArray reason(error.what());
    if (m_reasonsSaid.contains(reason) || m_reasonsSaid.size() >= kReasonsKept)
        return;
    m_reasonsSaid.insert(reason);
    quarvel::journal::say(quarvel::journal::errors(), "quarvel: " + reason, QtWarningMsg);
}

// --- the info file on screen -----------------------------------------------------------

void TTickerForm::DisplayInfo() {
    using namespace quarvel::content;
    // Read and decoded on the worker, however large the file; shown here, all at once.
    std::optional<InfoDocument> document;
    onDisk([&document] {
        quarvel::ProfileFile file(infoFilePath());
        document = readDocument(file);
    });
    if (!document)
        return; // no document: everything stays as it is
    AddLogLine(quarvel::logmessages::displayingNewInfo());
    DisplayDocument(*document);
    onDisk([seed = seedFilePath()] { moveSeed(seed, infoFilePath()); });
}

QString TTickerForm::titleStripReading() const {
    const QString headline = content1->accessibleName().trimmed();
    const QString line = LMDScrollText1->accessibleName().trimmed();
    if (headline.isEmpty() || line.isEmpty())
        return headline + line;
    // Two sentences, as they are two lines: a headline that ends in none of its own gets a
    // full stop, so that a screen reader pauses between them.
    static const QString kSentenceEnds = QStringLiteral(".!?:;\u2026");
    return headline +
           (kSentenceEnds.contains(headline.back()) ? QStringLiteral(" ") : QStringLiteral(". ")) +
           line;
}

void TTickerForm::DisplayDocument(const quarvel::content::InfoDocument& document) {
    const QString titleStripBefore = titleStripReading();
    LMDScrollText1->replaceLines(document.scrollingInfo);
    LMDScrollText1->setScroll(true);
    for (std::size_t i = 0; i < kContentLabels.size(); ++i)
        (this->*kContentLabels[i])->setCaption(document.contents[i]);
    for (std::size_t i = 0; i < kPriceLabels.size(); ++i)
        (this->*kPriceLabels[i])->setCaption(document.prices[i]);
    for (std::size_t i = 0; i < kLinkTargets.size(); ++i)
        this->*kLinkTargets[i] = document.links[i];
    // A screen reader speaks a changed name only where the keyboard is, and the title strip's
    // lines never have it: a refresh that changes what they read is announced, once, in the
    // words they read now. One that changes nothing there says nothing.
    if (const QString titleStrip = titleStripReading(); titleStrip != titleStripBefore)
        quarvel::announcePolitely(this, titleStrip);
}

// --- checks for new info ---------------------------------------------------------------

// The work of a check is InfoCheck's; the window's operations and handlers drive it.

void TTickerForm::UpdateInfo() {
    m_check->update();
}

void TTickerForm::DownloadInfo() {
    m_check->download();
}

bool TTickerForm::FOffline() const {
    return m_check->offline();
}

void TTickerForm::AreWeConnected(QObject*) {
    m_check->watchConnectivity();
}

void TTickerForm::DownloadingTimerTimer(QObject*) {
    m_check->periodicCheck();
}

void TTickerForm::FirstTimeTimerTimer(QObject*) {
    FirstTimeTimer->stop(); // never again, not even while this check waits
    m_check->firstCheck();
}

void TTickerForm::Checkfornewinfo1Click(QObject*) {
    UpdateInfo();
}

// --- screen --------------------------------------------------------------------------

quarvel::view::PrimaryScreen TTickerForm::primaryScreen() {
    return quarvel::StripPlacement::primaryScreen();
}

bool TTickerForm::docked() const {
    return m_place->docked();
}

void TTickerForm::moveEvent(QMoveEvent* event) {
    ControlSurface::moveEvent(event);
    if (m_place)
        m_place->moved();
}

void TTickerForm::resizeEvent(QResizeEvent* event) {
    ControlSurface::resizeEvent(event);
    if (m_place)
        m_place->moved();
}

QPoint TTickerForm::menuBesideButton() const {
    // Below the button where the menu fits on the screen, else above it: a menu pushed up
    // over the button would take a late second click on the button for one of its commands.
    const QRect button(mapToGlobal(Image5->bounds().topLeft()), Image5->bounds().size());
    const QPoint below = button.bottomLeft() + QPoint(0, 1);
    const QScreen* screen = QGuiApplication::screenAt(button.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const int height = PopupMenu1->sizeHint().height();
    if (!screen || below.y() + height <= screen->availableGeometry().bottom() + 1)
        return below;
    return QPoint(button.left(), button.top() - height);
}

void TTickerForm::comeForward() {
    guarded(this, [this] { m_place->comeForward(); });
}

// --- views and moving ------------------------------------------------------------------

void TTickerForm::ToggleView() {
    const bool fullView = m_place->toggleView(Image1->height(), Image2->height());
    FullView1->setText(fullView ? minimumViewCaption() : fullViewCaption());
}

void TTickerForm::Image1DblClick(GraphicControl*) {
    ToggleView();
}

void TTickerForm::FullView1Click(QObject*) {
    ToggleView();
}

void TTickerForm::Image1MouseDown(GraphicControl*, Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
    // The move itself starts at the first motion with the button held, not here: see
    // StripPlacement.
    m_place->armMove();
}

void TTickerForm::mousePressEvent(QMouseEvent* event) {
    m_place->notePress(*event);
    ControlSurface::mousePressEvent(event);
}

void TTickerForm::mouseDoubleClickEvent(QMouseEvent* event) {
    m_place->notePress(*event);
    ControlSurface::mouseDoubleClickEvent(event);
}

void TTickerForm::mouseMoveEvent(QMouseEvent* event) {
    if (m_place->followPointer(*event))
        return;
    ControlSurface::mouseMoveEvent(event);
}

void TTickerForm::mouseReleaseEvent(QMouseEvent* event) {
    m_place->release(*event);
    ControlSurface::mouseReleaseEvent(event);
}

// --- the keyboard ----------------------------------------------------------------------

void TTickerForm::keyPressEvent(QKeyEvent* event) {
    if (!m_keyboard->keyPress(*event)) {
        ControlSurface::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TTickerForm::changeEvent(QEvent* event) {
    ControlSurface::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        m_keyboard->activationChanged();
}

// --- menu and links --------------------------------------------------------------------

void TTickerForm::Image5Click(GraphicControl*) {
    // At the pointer as it is now, not where the click was.
    openMenuAt(QCursor::pos());
}

void TTickerForm::openMenuBesideButton() {
    // Opened without the mouse, the menu starts on its first item, as a menu opened from
    // the keyboard does: the keyboard is on something, and a screen reader says what. Set
    // once the menu shows, from inside its own loop: opening it clears the choice.
    QTimer::singleShot(0, PopupMenu1, [menu = PopupMenu1] {
        if (menu->isVisible() && !menu->activeAction() && !menu->actions().isEmpty())
            menu->setActiveAction(menu->actions().first());
    });
    openMenuAt(menuBesideButton());
}

void TTickerForm::openMenuAt(QPoint at) {
    // The menu holds the mouse and the keyboard but events go on being handled. A picked
    // command runs once it has closed.
    {
        quarvel::QuitGate::NestedWait wait;
        m_menuOpen = true;
        PopupMenu1->exec(at);
        m_menuOpen = false;
    }
    if (auto picked = std::exchange(m_picked, nullptr))
        picked();
}

void TTickerForm::command(QObject* sender, std::function<void()> run) {
    if (m_menuOpen)
        m_picked = [sender, run = std::move(run)] { guarded(sender, run); };
    else
        guarded(sender, run);
}

namespace {
// Makes a window visible, running its show handler only when it was hidden, and brings it
// to the front. It stays modeless.
void present(QWidget* window) {
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

void TTickerForm::SettingsClick(QObject*) {
    present(Form1);
}

void TTickerForm::f1Click(QObject*) {
    present(logForm);
}

void TTickerForm::MIExitClick(QObject*) {
    if (auto* app = TApplication::instance())
        app->Terminate();
}

// Each link label opens its target of the moment; nothing is reported.
void TTickerForm::Content14Click(GraphicControl*) {
    m_dependencies.openTarget(FLink1);
}
void TTickerForm::Content15Click(GraphicControl*) {
    m_dependencies.openTarget(FLink2);
}
void TTickerForm::Content16Click(GraphicControl*) {
    m_dependencies.openTarget(FLink3);
}
void TTickerForm::Content22Click(GraphicControl*) {
    m_dependencies.openTarget(FLink5);
}
void TTickerForm::Content23Click(GraphicControl*) {
    m_dependencies.openTarget(FLink6);
}
void TTickerForm::Content24Click(GraphicControl*) {
    m_dependencies.openTarget(FLink7);
}
void TTickerForm::Content25Click(GraphicControl*) {
    m_dependencies.openTarget(FLink8);
}

void TTickerForm::closeEvent(QCloseEvent* event) {
    // Closing the main window by any means is "Exit": the strip stays, and keeps working,
    // until the quit request is carried out, which may wait for a check to end; only then
    // is the window closed.
    auto* app = TApplication::instance();
    if (!app || app->isQuitting()) {
        event->accept();
        return;
    }
    event->ignore();
    app->Terminate();
}
