#include "TickerUnit.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <variant>

#include "Connectivity.h"
#include "DesktopOpener.h"
#include "HttpClient.h"
#include "InfoUrl.h"
#include "QuitGate.h"
#include "Unit1.h"
#include "ViewGeometry.h"
#include "WindowMove.h"
#include "assets.h"
#include "log.h"

namespace {

constexpr int kWidth = 216;
constexpr int kCreatedHeight = 40;

const QString kFullViewCaption = QStringLiteral("Full View");
const QString kMinimumViewCaption = QStringLiteral("Minimum View");

enum class Size { TopAligned, Picture, Auto, Fixed };

using Field =
    std::variant<TImage * TTickerForm::*, TLabel * TTickerForm::*, TScrollText * TTickerForm::*>;

struct ComponentDef {
    Field field;
    const char* name;
    int x, y, w, h;
    Size size;
    FontRole font;
    const char* text;
};

// The window definition, in creation order. Sizes of auto-sized labels are those of the
// initial text; they are measured again from the text when the label is created.
// clang-format off
const ComponentDef kComponents[] = {
    {&TTickerForm::Image1,         "Image1",          0,   0, 216,  41, Size::TopAligned, FontRole::Window,     ""},
    {&TTickerForm::Image2,         "Image2",          0,  40, 216, 546, Size::Picture,    FontRole::Window,     ""},
    {&TTickerForm::Label1,         "Label1",          8, 396, 102,  16, Size::Auto,       FontRole::Heading,    "Exchange Rates"},
    {&TTickerForm::Image3,         "Image3",          8, 424,  22,  16, Size::Picture,    FontRole::Window,     ""},
    {&TTickerForm::Image4,         "Image4",          8, 448,  22,  16, Size::Picture,    FontRole::Window,     ""},
    {&TTickerForm::yoCDNtoUSD,     "yoCDNtoUSD",     40, 425,  40,  14, Size::Auto,       FontRole::BoldBody,   "1 CDN ="},
    {&TTickerForm::yoUSDtoCDN,     "yoUSDtoCDN",     40, 449,  39,  14, Size::Auto,       FontRole::BoldBody,   "1 USD ="},
    {&TTickerForm::Content4,       "Content4",       10, 120, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {&TTickerForm::Content7,       "Content7",       10, 168, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {&TTickerForm::Content5,       "Content5",       10, 136, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {&TTickerForm::Content6,       "Content6",       10, 152, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {&TTickerForm::Content8,       "Content8",       10, 184, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {&TTickerForm::Content9,       "Content9",       10, 200, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {&TTickerForm::Content10,      "Content10",      10, 216, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {&TTickerForm::yoPrice1,       "yoPrice1",      144, 120,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {&TTickerForm::yoPrice2,       "yoPrice2",      144, 136,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {&TTickerForm::yoPrice3,       "yoPrice3",      144, 152,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {&TTickerForm::yoPrice4,       "yoPrice4",      144, 168,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {&TTickerForm::yoPrice5,       "yoPrice5",      144, 184,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {&TTickerForm::yoPrice6,       "yoPrice6",      144, 200,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {&TTickerForm::yoPrice7,       "yoPrice7",      144, 216,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {&TTickerForm::content2,       "content2",       10,  88,  45,  16, Size::Auto,       FontRole::Heading,    "No info"},
    {&TTickerForm::Content3,       "Content3",       10, 104,  38,  14, Size::Auto,       FontRole::BoldBody,   "No info"},
    {&TTickerForm::Content11,      "Content11",      10, 235,  38,  14, Size::Auto,       FontRole::BoldBody,   "No info"},
    {&TTickerForm::Content12,      "Content12",      10, 251, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {&TTickerForm::Content13,      "Content13",      10, 267, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {&TTickerForm::Content14,      "Content14",      10, 296,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {&TTickerForm::Content15,      "Content15",      10, 312,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {&TTickerForm::Content16,      "Content16",      10, 328,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {&TTickerForm::Content17,      "Content17",      10, 352, 135,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {&TTickerForm::Content18,      "Content18",      10, 368,  31,  12, Size::Auto,       FontRole::SmallPrint, "No info"},
    {&TTickerForm::Content21,      "Content21",      10, 472,  31,  12, Size::Auto,       FontRole::SmallPrint, "No info"},
    {&TTickerForm::Content22,      "Content22",      10, 488,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {&TTickerForm::Label14,        "Label14",         8, 512,  33,  16, Size::Auto,       FontRole::Heading,    "Links"},
    {&TTickerForm::content1,       "content1",       56,   3,  50,  16, Size::Auto,       FontRole::Title,      "No info"},
    {&TTickerForm::Image5,         "Image5",          2,   1,  19,  18, Size::Picture,    FontRole::Window,     ""},
    {&TTickerForm::Content23,      "Content23",      10, 536,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {&TTickerForm::Content24,      "Content24",      10, 552,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {&TTickerForm::Content25,      "Content25",      10, 568,  38,  14, Size::Auto,       FontRole::Link,       "No info"},
    {&TTickerForm::yoPrice8,       "yoPrice8",      144, 248,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {&TTickerForm::yoPrice9,       "yoPrice9",      144, 264,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {&TTickerForm::yoPrice10,      "yoPrice10",     144, 352,  34,  13, Size::Auto,       FontRole::Price,      "No info"},
    {&TTickerForm::Content19,      "Content19",      96, 424, 105,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {&TTickerForm::Content20,      "Content20",      96, 448, 105,  13, Size::Fixed,      FontRole::Body,       "No info"},
    {&TTickerForm::LMDScrollText1, "LMDScrollText1",  8,  21, 200,  20, Size::Fixed,      FontRole::Window,     "Tralala"},
};
// clang-format on

} // namespace

TTickerForm::TTickerForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Quarvel"));
    setFont(fontFor(FontRole::Window).font);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // The window paints every pixel itself, white first and then the controls.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(kWidth, kCreatedHeight);

    createComponents();

    PopupMenu1 = new QMenu(this);
    FullView1 = PopupMenu1->addAction(kFullViewCaption);
    Checkfornewinfo1 = PopupMenu1->addAction(QStringLiteral("Check for new info"));
    N1 = PopupMenu1->addSeparator();
    Settings = PopupMenu1->addAction(QStringLiteral("Settings"));
    f1 = PopupMenu1->addAction(QStringLiteral("Show log"));
    MIExit = PopupMenu1->addAction(QStringLiteral("Exit"));

    ApplicationEvents1 =
        std::make_unique<TApplicationEvents>([this](QObject* sender, const std::exception& error) {
            ApplicationEvents1Exception(sender, error);
        });

    // Each timer runs from here on; its ticks are dispatched once the event loop runs. A
    // tick's handler runs as a posted event rather than inside the timer's own activation:
    // Qt holds back a timer's ticks while its handler runs, and a check waiting for its
    // server must not hold back the next periodic tick (which then finds the check running).
    auto makeTimer = [this](int interval, void (TTickerForm::*handler)(QObject*)) {
        auto* timer = new QTimer(this);
        timer->setInterval(interval);
        connect(
            timer, &QTimer::timeout, this,
            [this, timer, handler] { guarded(timer, [&] { (this->*handler)(timer); }); },
            Qt::QueuedConnection);
        timer->start();
        return timer;
    };
    HttpCli1 = new quarvel::http::HttpClient(this);
    FInfoUrl = QUrl(QString::fromUtf8(builtInInfoUrl()));
    FIsConnected = quarvel::isConnected;
    FOpenTarget = quarvel::openWithDesktop;

    OffLineTimer = makeTimer(1000, &TTickerForm::AreWeConnected);
    DownloadingTimer = makeTimer(30000, &TTickerForm::DownloadingTimerTimer);
    FirstTimeTimer = makeTimer(1000, &TTickerForm::FirstTimeTimerTimer);

    bindEvents();
}

TTickerForm::~TTickerForm() = default;

void TTickerForm::createComponents() {
    ControlHost& host = *this;
    for (const ComponentDef& def : kComponents) {
        const QString name = QString::fromLatin1(def.name);
        const QRect listed(def.x, def.y, def.w, def.h);
        const FontSpec font = fontFor(def.font);
        const QString text = QString::fromLatin1(def.text);
        std::visit(
            [&](auto member) {
                using Control = std::remove_pointer_t<
                    std::remove_reference_t<decltype(std::declval<TTickerForm>().*member)>>;
                std::unique_ptr<Control> control;
                if constexpr (std::is_same_v<Control, TImage>) {
                    QPixmap picture = QPixmap::fromImage(assets::picture(name));
                    QRect bounds(listed.topLeft(), picture.size());
                    if (def.size == Size::TopAligned)
                        bounds = QRect(0, 0, kWidth, picture.height());
                    control = std::make_unique<TImage>(host, name, bounds, picture);
                } else if constexpr (std::is_same_v<Control, TLabel>) {
                    const bool autoSize = def.size == Size::Auto;
                    QRect bounds = listed;
                    if (autoSize)
                        bounds.setSize(QSize(TLabel::textWidth(font.font, text), font.lineHeight));
                    control = std::make_unique<TLabel>(host, name, bounds, font, autoSize, text);
                } else {
                    control =
                        std::make_unique<TScrollText>(host, name, listed, font, QStringList{text});
                }
                this->*member = control.get();
                m_controlOrder.append(control.get());
                m_components.push_back(std::move(control));
            },
            def.field);
    }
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
        label->OnClick = [this, handler = handler](GraphicControl* sender) {
            (this->*handler)(sender);
        };
    }
}

// --- start-up ------------------------------------------------------------------------

void TTickerForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window coming back from being minimised is no new showing.
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(this); });
}

void TTickerForm::FormShow(QObject*) {
    PrepareTicker();
}

void TTickerForm::PrepareTicker() {
    const auto at = quarvel::view::docked(width(), height(), workAreaHeight(), screenWidth());
    move(at.left, at.top);
    DisplayInfo();
    RefreshAutostart();
}

void TTickerForm::ApplicationEvents1Exception(QObject*, const std::exception&) {
    // Errors that escape a handler are dropped: nothing is shown to the user.
}

// --- screen --------------------------------------------------------------------------

int TTickerForm::workAreaHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 0;
}

int TTickerForm::screenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

// --- views and moving ------------------------------------------------------------------

void TTickerForm::ToggleView() {
    const auto next =
        quarvel::view::toggled(y(), height(), workAreaHeight(), Image1->height(), Image2->height());
    // Two separate changes of the window, as the user sees them: height, then top.
    resize(width(), next.height);
    move(x(), next.top);
    FullView1->setText(next.fullView ? kMinimumViewCaption : kFullViewCaption);
}

void TTickerForm::Image1DblClick(GraphicControl*) {
    ToggleView();
}

void TTickerForm::FullView1Click(QObject*) {
    ToggleView();
}

void TTickerForm::Image1MouseDown(GraphicControl*, Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
    // The move is handed to the window manager at the first motion with the button held,
    // not here: a window-manager move started at the press takes the pointer, and the
    // second press of a double-click would never arrive. Where no window manager takes the
    // move, the window follows the pointer by hand until the button is released.
    m_move = Move::Armed;
    m_moveOrigin = pos();
}

// --- menu and links --------------------------------------------------------------------

void TTickerForm::Image5Click(GraphicControl*) {
    // At the pointer as it is now, not where the click was; the menu holds the mouse and
    // the keyboard but events go on being handled. A picked command runs once it has closed.
    {
        quarvel::QuitGate::NestedWait wait;
        m_menuOpen = true;
        PopupMenu1->exec(QCursor::pos());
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

// Each link label opens its target of the moment, whatever it is; nothing is reported.
void TTickerForm::Content14Click(GraphicControl*) {
    FOpenTarget(FLink1);
}
void TTickerForm::Content15Click(GraphicControl*) {
    FOpenTarget(FLink2);
}
void TTickerForm::Content16Click(GraphicControl*) {
    FOpenTarget(FLink3);
}
void TTickerForm::Content22Click(GraphicControl*) {
    FOpenTarget(FLink5);
}
void TTickerForm::Content23Click(GraphicControl*) {
    FOpenTarget(FLink6);
}
void TTickerForm::Content24Click(GraphicControl*) {
    FOpenTarget(FLink7);
}
void TTickerForm::Content25Click(GraphicControl*) {
    FOpenTarget(FLink8);
}

void TTickerForm::closeEvent(QCloseEvent* event) {
    // Closing the main window by any means ends the program.
    event->accept();
    if (auto* app = TApplication::instance())
        app->Terminate();
}

// --- mouse ---------------------------------------------------------------------------

GraphicControl* TTickerForm::controlAt(const QPoint& at) const {
    for (auto it = m_controlOrder.crbegin(); it != m_controlOrder.crend(); ++it)
        if ((*it)->bounds().contains(at))
            return *it;
    return nullptr;
}

void TTickerForm::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressButton = event->button();
    m_move = Move::None;
    GraphicControl* control = controlAt(at);
    m_pressed = event->button() == Qt::LeftButton ? control : nullptr;
    if (control && control->OnMouseDown)
        guarded(this, [&] {
            control->OnMouseDown(control, event->button(), event->modifiers(),
                                 at - control->bounds().topLeft());
        });
}

void TTickerForm::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressButton = event->button();
    m_move = Move::None;
    m_pressed = nullptr;
    GraphicControl* control = controlAt(at);
    if (!control)
        return;
    // The second press of a double-click: first the double-click, then the press itself.
    if (event->button() == Qt::LeftButton && control->OnDblClick)
        guarded(this, [&] { control->OnDblClick(control); });
    if (control->OnMouseDown)
        guarded(this, [&] {
            control->OnMouseDown(control, event->button(), event->modifiers(),
                                 at - control->bounds().topLeft());
        });
}

void TTickerForm::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton && m_move == Move::Armed) {
        m_move = startWindowManagerMove(windowHandle(), m_pressGlobal, m_pressButton)
                     ? Move::None
                     : Move::ByHand;
    }
    if (event->buttons() != Qt::NoButton && m_move == Move::ByHand) {
        move(m_moveOrigin + (event->globalPosition().toPoint() - m_pressGlobal));
        return;
    }
    const GraphicControl* control = controlAt(event->position().toPoint());
    const Qt::CursorShape shape = control ? control->cursor : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
}

void TTickerForm::mouseReleaseEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton)
        m_move = Move::None;
    if (event->button() != Qt::LeftButton)
        return;
    GraphicControl* control = m_pressed;
    m_pressed = nullptr;
    if (control && control->OnClick && control->bounds().contains(event->position().toPoint()))
        guarded(this, [&] { control->OnClick(control); });
}

// --- painting ------------------------------------------------------------------------

void TTickerForm::invalidateArea(const GraphicControl* control, const QRect& area) {
    update(area);
    const qsizetype from = m_controlOrder.indexOf(const_cast<GraphicControl*>(control));
    for (qsizetype i = from + 1; i < m_controlOrder.size(); ++i)
        if (m_controlOrder[i]->bounds().intersects(area))
            m_controlOrder[i]->backgroundChanged(area);
}

void TTickerForm::paintControls(QPainter& painter, const QRect& area, qsizetype end) {
    // Start at the last opaque control that covers the whole area: nothing before it shows.
    qsizetype first = end;
    while (first > 0 && !(m_controlOrder[first - 1]->isOpaque() &&
                          m_controlOrder[first - 1]->bounds().contains(area)))
        --first;
    if (first == 0)
        painter.fillRect(area, Qt::white); // the window's own background
    else
        --first;
    for (qsizetype i = first; i < end; ++i)
        if (m_controlOrder[i]->bounds().intersects(area))
            m_controlOrder[i]->paint(painter);
}

void TTickerForm::paintEvent(QPaintEvent* event) {
    guarded(this, [&] {
        QPainter painter(this);
        const QRect area = event->rect();
        painter.setClipRect(area);
        paintControls(painter, area, m_controlOrder.size());
    });
}

void TTickerForm::paintBeneath(const GraphicControl* control, QPainter& painter,
                               const QRect& area) {
    painter.translate(-area.topLeft());
    painter.setClipRect(area);
    paintControls(painter, area, m_controlOrder.indexOf(const_cast<GraphicControl*>(control)));
}
