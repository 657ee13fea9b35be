// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScrollText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Label.h"
#include "application/Application.h"
#include "geometry/ScrollLayout.h"

namespace quarvel {
namespace {

// Whether the bidirectional rules can draw any character of `text` elsewhere than in its
// stored order from left to right: only letters of right-to-left scripts, Arabic digits and
// the controls that open a right-to-left level can. A text without them reads as stored.
bool reordersInBidi(const QString& text) {
    for (const char32_t c : QStringView(text).toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

ScrollText::ScrollText(ControlHost& host, QString name, const QRect& bounds, const FontSpec& font,
                       const QStringList& lines)
    : GraphicControl(host, std::move(name), bounds), m_font(font), m_boldFont(font.font),
      m_lines(lines) {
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
    // Ink may reach past a run's ends (side bearings, marks that hang over): a glyph's width
    // on either side is room enough for the faces in use; a line whose ink still reaches the
    // picture's sides is drawn at each step.
    m_pictureMargin =
        std::max({kPictureMargin, metrics.maxWidth(), QFontMetrics(m_boldFont).maxWidth()});
    m_textWidth = 0;
    m_layout.clear();
    bool bold = false; // every frame starts regular; the style runs on from line to line
    int top = scroll::blockTop(static_cast<int>(m_lines.size()), m_lineHeight, height());
    QTextCharFormat boldFormat;
    boldFormat.setFontWeight(QFont::Bold);
    QTextCharFormat underlineFormat;
    underlineFormat.setFontUnderline(true);
    for (const QString& text : std::as_const(m_lines)) {
        m_textWidth = std::max(m_textWidth, widthOf(text));
        Line line;
        // The text as drawn, with its bold parts and the letters "&" underlines.
        QString shown;
        QList<QTextLayout::FormatRange> formats;
        for (const auto& run : scroll::splitBoldRuns(text, bold)) {
            const int width = TLabel::textWidth(run.bold ? m_boldFont : m_font.font, run.text);
            line.segments.append({run.text, run.bold, width});
            line.drawnWidth += width;
            const int start = static_cast<int>(shown.size());
            QList<qsizetype> underlined;
            shown += TLabel::withoutAmpersands(run.text, underlined);
            if (run.bold)
                formats.append({start, static_cast<int>(shown.size()) - start, boldFormat});
            for (const qsizetype at : underlined)
                formats.append({start + static_cast<int>(at), 1, underlineFormat});
        }
        line.rightToLeft = shown.isRightToLeft();
        if (reordersInBidi(shown)) {
            // Laid out once, here; a step only draws the glyphs it keeps.
            auto paragraph = std::make_shared<QTextLayout>(shown, m_font.font);
            QTextOption option;
            option.setTextDirection(line.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            option.setWrapMode(QTextOption::NoWrap);
            option.setFlags(QTextOption::IncludeTrailingSpaces);
            option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
            paragraph->setTextOption(option);
            paragraph->setFormats(formats);
            paragraph->setCacheEnabled(true);
            paragraph->beginLayout();
            QTextLine only = paragraph->createLine();
            only.setPosition(QPointF(0, 0));
            paragraph->endLayout();
            line.drawnWidth = qRound(only.naturalTextWidth());
            line.paragraph = std::move(paragraph);
        }
        line.top = top;
        top += m_lineHeight;
        m_layout.append(line);
    }
    m_picturesValid = false; // drawn at the first frame, at the ratio of its device
}

int ScrollText::widthOf(const QString& line) const {
    return QFontMetrics(m_font.font).horizontalAdvance(line);
}

void ScrollText::prepare(qreal ratio) {
    if (ratio != m_ratio) {
        m_ratio = ratio;
        m_backgroundValid = false;
    }
    if (!m_backgroundValid) {
        if (m_background.devicePixelRatio() != ratio || m_background.isNull()) {
            m_background = QPixmap(bounds().size() * ratio);
            m_background.setDevicePixelRatio(ratio);
        }
        QPainter beneath(&m_background);
        host().paintBeneath(this, beneath, bounds());
        m_backgroundValid = true;
        m_picturesValid = false; // they hold the background beneath the text
    }
    if (m_picturesValid)
        return;
    const Beneath rows = beneath();
    for (Line& line : m_layout)
        drawPicture(line, rows);
    m_picturesValid = true;
}

ScrollText::Beneath ScrollText::beneath() const {
    const QImage background = m_background.toImage();
    Beneath rows;
    for (int y = 0; y < background.height(); ++y) {
        const QRgb colour = background.pixel(0, y);
        bool oneColour = true;
        for (int x = 1; x < background.width() && oneColour; ++x)
            oneColour = background.pixel(x, y) == colour;
        rows.colour.append(colour);
        rows.oneColour.append(oneColour);
    }
    return rows;
}

void ScrollText::drawPicture(Line& line, const Beneath& beneath) const {
    // The line is drawn once, as tall as the area and with room beside it for ink that
    // reaches past the run, so that only the area's edges cut it, as they cut a line drawn
    // straight into the window; each step copies the visible slice of the rows its ink
    // reaches. Text is blended with what lies beneath it, so the picture holds that beneath
    // the line, which it can only where each of those rows is of one colour. Elsewhere, for
    // ink that reaches the picture's sides and for a line too wide for a pixmap, the line is
    // drawn at each step.
    line.picture = QPixmap();
    line.firstRow = line.endRow = 0;
    line.perStep = true;
    const int width = line.drawnWidth + 2 * m_pictureMargin;
    if (width * m_ratio > kMaxPictureWidth)
        return;
    const QSize size = QSize(width, height()) * m_ratio;
    QImage ink(size, QImage::Format_ARGB32_Premultiplied);
    ink.setDevicePixelRatio(m_ratio);
    ink.fill(Qt::transparent);
    {
        QPainter painter(&ink);
        drawSegments(painter, line, m_pictureMargin, line.top);
    }
    int first = -1;
    int last = -1;
    for (int y = 0; y < ink.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
        if (qAlpha(row[0]) != 0 || qAlpha(row[ink.width() - 1]) != 0)
            return; // ink may reach past the picture's sides
        if (std::any_of(row, row + ink.width(), [](QRgb pixel) { return qAlpha(pixel) != 0; })) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    if (first < 0) {
        line.perStep = false; // nothing of it shows
        return;
    }
    for (int y = first; y <= last; ++y)
        if (!beneath.oneColour[y])
            return;
    QPixmap picture(size);
    picture.setDevicePixelRatio(m_ratio);
    QPainter painter(&picture);
    for (int y = first; y <= last; ++y)
        painter.fillRect(QRectF(0, y / m_ratio, width, 1 / m_ratio),
                         QColor::fromRgb(beneath.colour[y]));
    drawSegments(painter, line, m_pictureMargin, line.top);
    painter.end();
    line.picture = picture;
    line.firstRow = first;
    line.endRow = last + 1;
    line.perStep = false;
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
    // Every check hands the line over again, mostly unchanged; measuring it and drawing its
    // picture again would change nothing on the screen.
    if (m_lines == QStringList{line})
        return;
    const QString before = accessibleName();
    m_lines = QStringList{line};
    measure();
    m_backgroundValid = false;
    m_frameStepChosen = false;
    invalidate();
    if (m_scrolling)
        accessibleNameChanged(before);
}

void ScrollText::setScroll(bool scroll) {
    if (!scroll) {
        const QString before = accessibleName();
        if (std::exchange(m_scrolling, false))
            accessibleNameChanged(before);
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
    accessibleNameChanged({}); // idle, it gave no name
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

const QPixmap& ScrollText::frame(qreal devicePixelRatio) {
    // Only tests and previews ask for a frame of its own; the window never does.
    const QSize size = bounds().size() * devicePixelRatio;
    if (m_frame.size() != size || m_frame.devicePixelRatio() != devicePixelRatio) {
        m_frame = QPixmap(size);
        m_frame.setDevicePixelRatio(devicePixelRatio);
    }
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
    const qreal ratio = painter.device()->devicePixelRatio();
    if (ratio != std::round(ratio)) {
        // The area's edges fall between device pixels, where no kept picture would line up
        // with the window's own: what lies beneath and the text are drawn straight in.
        painter.save();
        painter.translate(origin);
        host().paintBeneath(this, painter, bounds());
        painter.restore();
        for (const Line& line : std::as_const(m_layout))
            drawLine(painter, origin, line, step, false);
        return;
    }
    prepare(ratio);
    painter.drawPixmap(origin, m_background);
    for (const Line& line : std::as_const(m_layout))
        drawLine(painter, origin, line, step, true);
}

ScrollText::Place ScrollText::placeAt(const Line& line, int step) const {
    const int left = scroll::lineLeft(m_textWidth, step, width());
    const int run = scroll::runLeft(left, m_textWidth, line.drawnWidth);
    if (!line.rightToLeft)
        return {left, run};
    // The mirror image of the whole left-to-right frame: the box and the run in it.
    return {scroll::mirrored(left, m_textWidth, width()),
            scroll::mirrored(run, line.drawnWidth, width())};
}

void ScrollText::drawLine(QPainter& painter, QPoint origin, const Line& line, int step,
                          bool fromPicture) const {
    const Place place = placeAt(line, step);
    const bool overlaps = place.box < width() && place.box + m_textWidth > 0 &&
                          line.top < height() && line.top + m_lineHeight > 0;
    if (!overlaps)
        return;
    const QPoint run(place.run, line.top);
    if (fromPicture && !line.perStep) {
        if (!line.picture.isNull())
            drawSlice(painter, origin, line, run);
        return;
    }
    // Drawn per step: whatever reaches past the area is cut off at its edges.
    painter.save();
    painter.setClipRect(QRect(origin, bounds().size()), Qt::IntersectClip);
    drawSegments(painter, line, origin.x() + run.x(), origin.y() + run.y());
    painter.restore();
}

// Only the part of the line's picture that lies inside the area, in the rows its ink
// reaches; `run` is where the line's first segment starts.
void ScrollText::drawSlice(QPainter& painter, QPoint origin, const Line& line, QPoint run) const {
    const int pictureLeft = run.x() - m_pictureMargin;
    const int from = std::max(0, -pictureLeft);
    const int to = std::min(static_cast<int>(line.picture.deviceIndependentSize().width()),
                            width() - pictureLeft);
    if (to <= from)
        return;
    const int rows = line.endRow - line.firstRow;
    const QRectF target(origin.x() + pictureLeft + from, origin.y() + line.firstRow / m_ratio,
                        to - from, rows / m_ratio);
    painter.drawPixmap(target, line.picture,
                       QRectF(from * m_ratio, line.firstRow, (to - from) * m_ratio, rows));
}

void ScrollText::drawSegments(QPainter& painter, const Line& line, int x, int top) const {
    painter.setPen(m_font.colour);
    if (line.paragraph) {
        line.paragraph->draw(&painter, QPointF(x, top));
        return;
    }
    for (const Segment& segment : line.segments) {
        painter.setFont(segment.bold ? m_boldFont : m_font.font);
        painter.drawText(QRect(x, top, segment.width, m_lineHeight),
                         TLabel::kTextFlags | Qt::TextDontClip, segment.text);
        x += segment.width;
    }
}

} // namespace quarvel
