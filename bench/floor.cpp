// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The yardstick for the ticker's running costs: the least a Qt 6 program can do to show the
// same thing as the ticker's minimum view. A frameless stay-on-top 216 x 40 window, a
// gradient picture, one line of text with a bold segment scrolling from right to left, and
// one 200 x 20 repaint every 100 ms; nothing else. The line and the background are drawn
// once into pixmaps, so a step copies two slices.
//
// Built twice: on QtGui alone (a QRasterWindow) and, with FLOOR_WIDGETS, as a QWidget, so
// that what Qt Widgets adds to a program can be told apart from what the ticker adds.

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#ifdef FLOOR_WIDGETS
#include <QApplication>
#include <QWidget>
using FloorApplication = QApplication;
using FloorBase = QWidget;
#else
#include <QGuiApplication>
#include <QRasterWindow>
using FloorApplication = QGuiApplication;
using FloorBase = QRasterWindow;
#endif

namespace {

constexpr int kWidth = 216;
constexpr int kHeight = 40;
constexpr QRect kArea(8, 21, 200, 20);
constexpr int kSteps = 200;

const char* const kLine = "This week:| spruce studs down 4 % -- plywood steady -- |Saturday:| "
                          "yard open 8 to 14";

class Floor : public FloorBase {
public:
    Floor() {
        constexpr Qt::WindowFlags flags =
            Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
#ifdef FLOOR_WIDGETS
        setWindowFlags(flags);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
#else
        setFlags(flags);
#endif
        resize(kWidth, kHeight);
        m_background = QPixmap(kWidth, kHeight);
        {
            QPainter painter(&m_background);
            QLinearGradient gradient(0, 0, 0, kHeight);
            gradient.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
            gradient.setColorAt(1, QColor(0xB8, 0xC8, 0xDC));
            painter.fillRect(m_background.rect(), gradient);
        }
        drawLine();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(100);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
        m_timer.start();
    }

    // Kept out of line so that a profiler can count the steps.
    Q_NEVER_INLINE void step() {
        m_step = m_step == kSteps ? 0 : m_step + 1;
        update(kArea);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(kArea.topLeft(), m_background, kArea);
        const int left = kArea.width() - (m_line.width() + kArea.width()) * m_step / kSteps;
        const int from = std::max(0, -left);
        const int to = std::min<int>(m_line.width(), kArea.width() - left);
        if (to > from)
            painter.drawPixmap(QPoint(kArea.left() + left + from, kArea.top()), m_line,
                               QRect(from, 0, to - from, kArea.height()));
    }

private:
    void drawLine() {
        QFont regular(QStringLiteral("DejaVu Sans"));
        regular.setPixelSize(11);
        QFont bold(regular);
        bold.setBold(true);
        const QStringList parts = QString::fromLatin1(kLine).split(u'|');
        int width = 0;
        for (qsizetype i = 0; i < parts.size(); ++i)
            width += QFontMetrics(i % 2 ? regular : bold).horizontalAdvance(parts[i]);
        m_line = QPixmap(width, kArea.height());
        m_line.fill(Qt::transparent);
        QPainter painter(&m_line);
        int x = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            painter.setFont(i % 2 ? regular : bold);
            painter.drawText(QRect(x, 0, width - x, kArea.height()), Qt::AlignVCenter, parts[i]);
            x += QFontMetrics(painter.font()).horizontalAdvance(parts[i]);
        }
    }

    QPixmap m_background;
    QPixmap m_line;
    QTimer m_timer;
    int m_step = 0;
};

} // namespace

int main(int argc, char** argv) {
    FloorApplication app(argc, argv);
    Floor floor;
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint at(work.right() + 1 - kWidth, work.bottom() + 1 - kHeight);
#ifdef FLOOR_WIDGETS
    floor.move(at);
#else
    floor.setPosition(at);
#endif
    floor.show();
    return app.exec();
}
