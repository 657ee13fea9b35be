// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "log.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "LogViewAccessible.h"
#include "access/WindowRole.h"
#include "controls/Fonts.h"
#include "geometry/FrameFit.h"
#include "log/LogTime.h"
#include "platform/WindowFrame.h"
#include "platform/WindowState.h"

TlogForm* logForm = nullptr;

namespace {
// How often and how long the first showing looks for the window manager's frame, and how
// many looks must find a fitted frame unchanged before the watch ends: a window manager
// may still change the frame once it has announced it.
constexpr int kFrameCheckMs = 20;
constexpr int kFrameChecks = 250;
constexpr int kQuietChecks = 25;
} // namespace

TlogForm::TlogForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    static const bool readable = (QAccessible::installFactory(quarvel::logViewAccessible), true);
    Q_UNUSED(readable);
    //: The title of the Log window.
    setWindowTitle(tr("Log"));
    quarvel::setAccessibleWindowRole(this, QAccessible::Window); // a frame, as a main window is
    setFont(quarvel::fontFor(quarvel::FontRole::Window).font);
    resize(kWidth, kHeight);
    m_frameWatch.setInterval(kFrameCheckMs);
    connect(&m_frameWatch, &QTimer::timeout, this, [this] { fitFrame(true); });
    Memo1 = new quarvel::LogView(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    //: What a screen reader calls the text of the Log window.
    Memo1->setAccessibleName(tr("Log"));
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
    // manager frames the window only after it is mapped, and the program is not told when
    // the frame is done, so the first showing looks for it a while and fits the inside to
    // it, and again if the window manager changes its frame soon after.
    // Where the screen is small for it (1280 x 800 at 200 %, say), it keeps to the work area and
    // leaves what must stay in sight (the strip's title strip) uncovered, as large as it can.
    m_outerPlace = quarvel::frame::fitBeside(QRect(place, QSize(kWidth, kHeight)),
                                             quarvel::workAreas().primaryWorkArea,
                                             keepInSight ? keepInSight() : QRect());
    setGeometry(m_outerPlace);
    m_frameChecks = 0;
    m_fittedFrame.reset();
    m_quietChecks = 0;
    m_frameWatch.start();
    fitFrame(false); // a frame known already (a platform that draws its own) is fitted at once
}

void TlogForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_frameWatch.stop(); // a later showing keeps what the window had when hidden
}

void TlogForm::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window as it closes a dialog, and as the close button does: hidden,
    // with every line, the selection and the place in the text kept.
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TlogForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (m_frameWatch.isActive() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        fitFrame(false); // the window manager's move into its frame comes with one
    return handled;
}

void TlogForm::fitFrame(bool tick) {
    if (tick && ++m_frameChecks >= kFrameChecks) {
        m_frameWatch.stop(); // with no window manager, the inside stays the whole size
        return;
    }
    // A frame the window manager is still making can measure anything (a window inside a
    // 1 × 1 frame would be fitted to twice its size): only a finished frame that can hold
    // the window counts.
    const std::optional<QMargins> frame = quarvel::finishedFrame(windowHandle());
    const std::optional<QRect> inside =
        frame ? quarvel::frame::insideOf(m_outerPlace, *frame) : std::nullopt;
    if (!inside)
        return;
    if (frame == m_fittedFrame) {
        if (tick && ++m_quietChecks >= kQuietChecks)
            m_frameWatch.stop();
        return;
    }
    m_fittedFrame = frame;
    m_quietChecks = 0;
    setGeometry(*inside);
}

void AddLogLine(const QString& message) {
    if (logForm)
        logForm->AddLogLine(message);
}
