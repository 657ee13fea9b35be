#include "log.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "Fonts.h"
#include "LogTime.h"
#include "LogViewAccessible.h"
#include "WindowRole.h"

TlogForm* logForm = nullptr;

namespace {
// How often and how long the first showing looks for the window manager's frame.
constexpr int kFrameCheckMs = 20;
constexpr int kFrameChecks = 250;
} // namespace

TlogForm::TlogForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    static const bool readable = (QAccessible::installFactory(quarvel::logViewAccessible), true);
    Q_UNUSED(readable);
    setWindowTitle(QStringLiteral("Log"));
    quarvel::setAccessibleWindowRole(this, QAccessible::Window); // a frame, as a main window is
    setFont(quarvel::fontFor(quarvel::FontRole::Window).font);
    resize(kWidth, kHeight);
    m_frameWatch.setInterval(kFrameCheckMs);
    connect(&m_frameWatch, &QTimer::timeout, this, &TlogForm::fitFrame);
    Memo1 = new quarvel::LogView(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Log"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}

void TlogForm::AddLogLine(const QString& message) {
    Memo1->appendLine(quarvel::currentLongTime(), message);
}

void TlogForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || m_shownBefore)
        return; // later showings keep the place and size the user left
    m_shownBefore = true;
    QPoint place;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize full = screen->geometry().size();
        place =
            QPoint(qMax(0, (full.width() - kWidth) / 2), qMax(0, (full.height() - kHeight) / 2));
    }
    // The size and place are the frame's. Unframed, the inside is the whole of it. A window
    // manager frames the window only after it is mapped, and Qt learns the frame's size from
    // the window manager's properties without telling the widget, so the first showing
    // looks for it a while and fits the inside to it once.
    m_outerPlace = QRect(place, QSize(kWidth, kHeight));
    setGeometry(m_outerPlace);
    m_frameChecks = 0;
    m_frameWatch.start();
    fitFrame(); // a frame known already (a platform that draws its own) is fitted at once
}

void TlogForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_frameWatch.stop(); // a later showing keeps what the window had when hidden
}

bool TlogForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (m_frameWatch.isActive() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        fitFrame(); // the window manager's move into its frame comes with one
    return handled;
}

void TlogForm::fitFrame() {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) {
        if (++m_frameChecks >= kFrameChecks)
            m_frameWatch.stop(); // no window manager: the inside stays the whole size
        return;
    }
    m_frameWatch.stop();
    setGeometry(m_outerPlace.marginsRemoved(frame));
}

void AddLogLine(const QString& message) {
    if (logForm)
        logForm->AddLogLine(message);
}
