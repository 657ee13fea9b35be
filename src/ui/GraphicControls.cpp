#include "GraphicControls.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "Application.h"
#include "ScrollLayout.h"

namespace {
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
}

GraphicControl::GraphicControl(ControlHost& host, QString name, const QRect& bounds)
    : m_host(host), m_name(std::move(name)), m_bounds(bounds) {}

void GraphicControl::setBounds(const QRect& bounds) {
    if (bounds == m_bounds)
        return;
    const QRect old = m_bounds;
    m_bounds = bounds;
    m_host.invalidateArea(this, old);
}

// --- TImage ---------------------------------------------------------------------------

TImage::TImage(ControlHost& host, QString name, const QRect& bounds, QPixmap picture)
    : GraphicControl(host, std::move(name), bounds), m_picture(std::move(picture)) {}

void TImage::paint(QPainter& painter) {
    painter.drawPixmap(bounds().topLeft(), m_picture);
}

bool TImage::isOpaque() const {
    return m_picture.width() >= width() && m_picture.height() >= height();
}

// --- TLabel ---------------------------------------------------------------------------

TLabel::TLabel(ControlHost& host, QString name, const QRect& bounds, const FontSpec& font,
               bool autoSize, const QString& caption)
    : GraphicControl(host, std::move(name), bounds), m_font(font), m_autoSize(autoSize),
      m_caption(caption) {}

QString TLabel::withoutAmpersands(const QString& text) {
    if (!text.contains(u'&'))
        return text;
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && ++i == text.size())
            break; // a last lone "&" draws nothing
        shown.append(text.at(i));
    }
    return shown;
}

int TLabel::textWidth(const QFont& font, const QString& text) {
    // Measured the way the text is measured elsewhere, so that a line without markers or
    // ampersands has exactly the width of its stored text.
    return QFontMetrics(font).horizontalAdvance(withoutAmpersands(text));
}

void TLabel::setCaption(const QString& caption) {
    if (caption == m_caption)
        return;
    // A new size invalidates the old box; the new box is invalidated below either way.
    m_caption = caption;
    if (m_autoSize)
        setBounds(
            QRect(bounds().topLeft(), QSize(textWidth(m_font.font, m_caption), m_font.lineHeight)));
    invalidate();
}

void TLabel::paint(QPainter& painter) {
    if (m_caption.isEmpty())
        return;
    painter.setFont(m_font.font);
    painter.setPen(m_font.colour);
    // Without Qt::TextDontClip the painter clips to the box whenever the text overflows it.
    painter.drawText(bounds(), kTextFlags, m_caption);
}

// --- TScrollText ----------------------------------------------------------------------

TScrollText::TScrollText(ControlHost& host, QString name, const QRect& bounds, const FontSpec& font,
                         const QStringList& lines)
    : GraphicControl(host, std::move(name), bounds), m_font(font), m_boldFont(font.font),
      m_lines(lines), m_background(bounds.size()) {
    m_boldFont.setBold(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kInterval);
    QObject::connect(&m_timer, &QTimer::timeout,
                     [this] { guarded(&m_timer, [this] { advance(); }); });
    measure();
}

void TScrollText::measure() {
    const QFontMetrics metrics(m_font.font);
    m_lineHeight = m_font.lineHeight;
    m_textWidth = 0;
    m_layout.clear();
    bool bold = false; // every frame starts regular; the style runs on from line to line
    for (const QString& text : std::as_const(m_lines)) {
        m_textWidth = std::max(m_textWidth, metrics.horizontalAdvance(text));
        Line line;
        for (const auto& run : quarvel::scroll::splitBoldRuns(text, bold)) {
            const int width = TLabel::textWidth(run.bold ? m_boldFont : m_font.font, run.text);
            line.segments.append({run.text, run.bold, width});
            line.drawnWidth += width;
        }
        line.picture = drawLine(line);
        m_layout.append(line);
    }
}

QPixmap TScrollText::drawLine(const Line& line) const {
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

void TScrollText::drawSegments(QPainter& painter, const Line& line, int x, int top) const {
    painter.setPen(m_font.colour);
    for (const Segment& segment : line.segments) {
        painter.setFont(segment.bold ? m_boldFont : m_font.font);
        painter.drawText(QRect(x, top, segment.width, m_lineHeight), kTextFlags | Qt::TextDontClip,
                         segment.text);
        x += segment.width;
    }
}

void TScrollText::replaceLines(const QString& line) {
    m_lines = QStringList{line};
    measure();
    m_backgroundValid = false;
    m_frameStepChosen = false;
    invalidate();
}

void TScrollText::setScroll(bool scroll) {
    if (!scroll) {
        m_scrolling = false;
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
}

void TScrollText::advance() {
    const auto tick = quarvel::scroll::advance(m_step);
    m_frameStep = tick.drawn;
    m_frameStepChosen = true;
    m_step = tick.next;
    invalidate();
}

void TScrollText::backgroundChanged(const QRect& area) {
    Q_UNUSED(area);
    m_backgroundValid = false;
    m_frameStepChosen = false;
}

int TScrollText::frameStep() {
    // A frame asked for without a step of its own (a repaint after the lines or what lies
    // beneath changed) shows the current step.
    if (!m_frameStepChosen) {
        m_frameStep = m_step;
        m_frameStepChosen = true;
    }
    return m_frameStep;
}

const QPixmap& TScrollText::frame() {
    // Only tests and previews ask for a frame of its own; the window never does.
    if (m_frame.isNull())
        m_frame = QPixmap(bounds().size());
    QPainter painter(&m_frame);
    drawFrame(painter, QPoint(0, 0), frameStep());
    return m_frame;
}

void TScrollText::drawFrame(QPainter& painter, QPoint origin, int step) {
    using namespace quarvel::scroll;
    if (!m_backgroundValid) {
        QPainter beneath(&m_background);
        host().paintBeneath(this, beneath, bounds());
        m_backgroundValid = true;
    }
    painter.drawPixmap(origin, m_background);
    const int areaWidth = width();
    const int areaHeight = height();
    const int left = lineLeft(m_textWidth, step, areaWidth);
    int top = blockTop(static_cast<int>(m_layout.size()), m_lineHeight, areaHeight);
    for (const Line& line : std::as_const(m_layout)) {
        const bool overlaps = left < areaWidth && left + m_textWidth > 0 && top < areaHeight &&
                              top + m_lineHeight > 0;
        if (overlaps) {
            const int x = runLeft(left, m_textWidth, line.drawnWidth);
            if (line.picture.isNull()) {
                // Drawn per step: whatever reaches past the area is cut off at its edges.
                painter.save();
                painter.setClipRect(QRect(origin, bounds().size()), Qt::IntersectClip);
                drawSegments(painter, line, origin.x() + x, origin.y() + top);
                painter.restore();
            } else {
                // Only the slice of the line that lies inside the area.
                const int pictureLeft = x - kPictureMargin;
                const int from = std::max(0, -pictureLeft);
                const int to = std::min(line.picture.width(), areaWidth - pictureLeft);
                const int firstRow = std::max(0, -top);
                const int endRow = std::min(m_lineHeight, areaHeight - top);
                if (to > from && endRow > firstRow)
                    painter.drawPixmap(
                        QRect(origin.x() + pictureLeft + from, origin.y() + top + firstRow,
                              to - from, endRow - firstRow),
                        line.picture, QRect(from, firstRow, to - from, endRow - firstRow));
            }
        }
        top += m_lineHeight;
    }
}

void TScrollText::paint(QPainter& painter) {
    // Straight into the window's backing store, which is put on the screen in one
    // operation after the paint: an intermediate frame would cost a painter and a copy of
    // the whole area every step.
    drawFrame(painter, bounds().topLeft(), frameStep());
}
