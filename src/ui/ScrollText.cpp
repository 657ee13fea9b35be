#include "ScrollText.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "Application.h"
#include "Label.h"
#include "ScrollLayout.h"

namespace quarvel {

ScrollText::ScrollText(ControlHost& host, QString name, const QRect& bounds, const FontSpec& font,
                       const QStringList& lines)
    : GraphicControl(host, std::move(name), bounds), m_font(font), m_boldFont(font.font),
      m_lines(lines), m_background(bounds.size()) {
    m_boldFont.setBold(true);
    setAccessibleRole(QAccessible::StaticText);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kInterval);
    QObject::connect(&m_timer, &QTimer::timeout,
                     [this] { guarded(&m_timer, [this] { advance(); }); });
    measure();
}

void ScrollText::measure() {
    const QFontMetrics metrics(m_font.font);
    m_lineHeight = m_font.lineHeight;
    m_textWidth = 0;
    m_layout.clear();
    bool bold = false; // every frame starts regular; the style runs on from line to line
    for (const QString& text : std::as_const(m_lines)) {
        m_textWidth = std::max(m_textWidth, metrics.horizontalAdvance(text));
        Line line;
        for (const auto& run : scroll::splitBoldRuns(text, bold)) {
            const int width = TLabel::textWidth(run.bold ? m_boldFont : m_font.font, run.text);
            line.segments.append({run.text, run.bold, width});
            line.drawnWidth += width;
        }
        line.picture = drawPicture(line);
        m_layout.append(line);
    }
}

QPixmap ScrollText::drawPicture(const Line& line) const {
    // The line is drawn once, with room for glyphs that reach past their advance, and each
    // step copies the visible slice of it. A line too wide for a pixmap is drawn per step.
    const int width = line.drawnWidth + 2 * kPictureMargin;
    if (line.drawnWidth == 0 || width > kMaxPictureWidth)
        return {};
    QPixmap picture(width, m_lineHeight);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawSegments(painter, line, kPictureMargin, 0);
    return picture;
}

QString ScrollText::accessibleName() const {
    if (!m_scrolling)
        return {};
    // Each run is drawn on its own with the ampersand rule, so it is read the same way.
    QStringList read;
    bool bold = false;
    for (const QString& line : m_lines) {
        QString text;
        for (const auto& run : scroll::splitBoldRuns(line, bold))
            text += TLabel::withoutAmpersands(run.text);
        read.append(text);
    }
    return read.join(u'\n');
}

void ScrollText::replaceLines(const QString& line) {
    const bool changed = m_lines != QStringList{line};
    m_lines = QStringList{line};
    measure();
    m_backgroundValid = false;
    m_frameStepChosen = false;
    invalidate();
    if (changed && m_scrolling)
        accessibleNameChanged();
}

void ScrollText::setScroll(bool scroll) {
    if (!scroll) {
        if (std::exchange(m_scrolling, false))
            accessibleNameChanged();
        m_timer.stop();
        return;
    }
    if (m_scrolling || m_lines.isEmpty())
        return;
    m_scrolling = true;
    m_step = 0;
    m_frameStep = 0;
    m_frameStepChosen = true;
    invalidate();
    m_timer.start();
    accessibleNameChanged();
}

void ScrollText::advance() {
    const auto tick = scroll::advance(m_step);
    m_frameStep = tick.drawn;
    m_frameStepChosen = true;
    m_step = tick.next;
    invalidate();
}

void ScrollText::backgroundChanged(const QRect& area) {
    Q_UNUSED(area);
    m_backgroundValid = false;
    m_frameStepChosen = false;
}

int ScrollText::frameStep() {
    // A frame asked for without a step of its own (a repaint after the lines or what lies
    // beneath changed) shows the current step.
    if (!m_frameStepChosen) {
        m_frameStep = m_step;
        m_frameStepChosen = true;
    }
    return m_frameStep;
}

const QPixmap& ScrollText::frame() {
    // Only tests and previews ask for a frame of its own; the window never does.
    if (m_frame.isNull())
        m_frame = QPixmap(bounds().size());
    QPainter painter(&m_frame);
    drawFrame(painter, QPoint(0, 0), frameStep());
    return m_frame;
}

void ScrollText::paint(QPainter& painter) {
    // Straight into the window's backing store, which is put on the screen in one
    // operation after the paint: an intermediate frame would cost a painter and a copy of
    // the whole area every step.
    drawFrame(painter, bounds().topLeft(), frameStep());
}

void ScrollText::drawFrame(QPainter& painter, QPoint origin, int step) {
    drawBackground(painter, origin);
    const int left = scroll::lineLeft(m_textWidth, step, width());
    int top = scroll::blockTop(static_cast<int>(m_layout.size()), m_lineHeight, height());
    for (const Line& line : std::as_const(m_layout)) {
        drawLine(painter, origin, line, QPoint(left, top));
        top += m_lineHeight;
    }
}

void ScrollText::drawBackground(QPainter& painter, QPoint origin) {
    if (!m_backgroundValid) {
        QPainter beneath(&m_background);
        host().paintBeneath(this, beneath, bounds());
        m_backgroundValid = true;
    }
    painter.drawPixmap(origin, m_background);
}

// `at` is the top-left corner of the line's box inside the area.
void ScrollText::drawLine(QPainter& painter, QPoint origin, const Line& line, QPoint at) const {
    const bool overlaps = at.x() < width() && at.x() + m_textWidth > 0 && at.y() < height() &&
                          at.y() + m_lineHeight > 0;
    if (!overlaps)
        return;
    const QPoint run(scroll::runLeft(at.x(), m_textWidth, line.drawnWidth), at.y());
    if (!line.picture.isNull())
        return drawSlice(painter, origin, line, run);
    // Drawn per step: whatever reaches past the area is cut off at its edges.
    painter.save();
    painter.setClipRect(QRect(origin, bounds().size()), Qt::IntersectClip);
    drawSegments(painter, line, origin.x() + run.x(), origin.y() + run.y());
    painter.restore();
}

// Only the slice of the line's picture that lies inside the area; `run` is where the
// line's first segment starts.
void ScrollText::drawSlice(QPainter& painter, QPoint origin, const Line& line, QPoint run) const {
    const int pictureLeft = run.x() - kPictureMargin;
    const int from = std::max(0, -pictureLeft);
    const int to = std::min(line.picture.width(), width() - pictureLeft);
    const int firstRow = std::max(0, -run.y());
    const int endRow = std::min(m_lineHeight, height() - run.y());
    if (to <= from || endRow <= firstRow)
        return;
    painter.drawPixmap(QRect(origin.x() + pictureLeft + from, origin.y() + run.y() + firstRow,
                             to - from, endRow - firstRow),
                       line.picture, QRect(from, firstRow, to - from, endRow - firstRow));
}

void ScrollText::drawSegments(QPainter& painter, const Line& line, int x, int top) const {
    painter.setPen(m_font.colour);
    for (const Segment& segment : line.segments) {
        painter.setFont(segment.bold ? m_boldFont : m_font.font);
        painter.drawText(QRect(x, top, segment.width, m_lineHeight),
                         TLabel::kTextFlags | Qt::TextDontClip, segment.text);
        x += segment.width;
    }
}

} // namespace quarvel
