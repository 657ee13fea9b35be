// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LogView.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <climits>

namespace quarvel {

namespace {

constexpr int kMargin = 4;           // around the text, as a plain text box has it
constexpr size_t kLayoutsKept = 256; // laid-out lines kept between paints
constexpr int kDragScrollMs = 50;

int clampedInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX));
}

// The keys that move the caret, and whether they stretch the selection.
struct KeyMove {
    QKeySequence::StandardKey key;
    int move;
    bool select;
};

} // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_settingRange)
            m_atEnd = value == verticalScrollBar()->maximum();
    });
    m_dragTimer.setInterval(kDragScrollMs);
    connect(&m_dragTimer, &QTimer::timeout, this, &LogView::dragScroll);
}

LogView::~LogView() = default;

void LogView::appendLine(const QString& time, const QString& message) {
    const qint64 start = m_lines.characterCount();
    // A caret resting after the newest line with nothing selected is where appending leaves
    // it, so it goes on resting there; a caret or selection the reader put anywhere else
    // stays on its text. A selection that reaches the end keeps the text it held.
    const Position end{lastLine(), 0};
    const bool caretFollows = !m_dragging && m_cursor == end && m_anchor == end;
    m_lines.append(time, message);
    // The empty line after the newest may have been laid out already; that index now
    // holds the new line, whose layout must be made from its text.
    m_layouts.erase(m_lines.size() - 1);
    const Position oldCursor = m_cursor;
    if (caretFollows) {
        m_anchor = m_cursor = Position{lastLine(), 0};
        m_goalX = -1;
    }
    if (QAccessible::isActive()) {
        QAccessibleTextInsertEvent inserted(this, clampedInt(start),
                                            m_lines.at(m_lines.size() - 1) + u'\n');
        inserted.setCursorPosition(clampedInt(offsetOf(m_cursor)));
        QAccessible::updateAccessibility(&inserted);
        if (m_cursor != oldCursor) {
            QAccessibleTextCursorEvent moved(this, clampedInt(offsetOf(m_cursor)));
            QAccessible::updateAccessibility(&moved);
        }
    }
    // The view follows only while it stands at the end (see updateScrollRange); a selection
    // being made with the mouse sees the range change when it ends.
    if (isVisible() && !m_dragging)
        updateScrollRange();
    else
        m_rangeDirty = true;
    viewport()->update();
}

QString LogView::lineText(qsizetype line) const {
    return m_lines.at(line); // the empty line after the newest reads as empty
}

void LogView::setSelection(Position anchor, Position cursor) {
    const auto clamp = [this](Position at) {
        at.line = std::clamp<qsizetype>(at.line, 0, lastLine());
        at.column = std::clamp<qsizetype>(at.column, 0, m_lines.lengthOf(at.line));
        return at;
    };
    const Position oldCursor = m_cursor;
    m_anchor = clamp(anchor);
    m_cursor = clamp(cursor);
    m_goalX = -1;
    selectionChanged(oldCursor);
}

void LogView::selectAll() {
    setSelection(Position{0, 0}, Position{lastLine(), 0});
}

QString LogView::selectedText() const {
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    return textBetween(from, to);
}

QString LogView::textBetween(Position from, Position to) const {
    if (to < from)
        std::swap(from, to);
    if (from.line == to.line)
        return lineText(from.line).mid(from.column, to.column - from.column);
    QString text = lineText(from.line).mid(from.column) + u'\n';
    text += m_lines.text(from.line + 1, to.line - from.line - 1);
    text += lineText(to.line).left(to.column);
    return text;
}

void LogView::copy() const {
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void LogView::putSelectionOnClipboard() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

qint64 LogView::offsetOf(Position position) const {
    return m_lines.offsetOf(position.line) +
           std::clamp<qsizetype>(position.column, 0, m_lines.lengthOf(position.line));
}

LogView::Position LogView::positionAt(qint64 offset) const {
    const qsizetype line = m_lines.lineAt(offset);
    if (line >= lastLine())
        return {lastLine(), 0};
    return {line, std::min<qsizetype>(offset - m_lines.offsetOf(line), m_lines.lengthOf(line))};
}

// --- layout --------------------------------------------------------------------------------

QTextLayout& LogView::layoutOf(qsizetype line) const {
    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    if (width != m_layoutWidth) {
        m_layouts.clear();
        m_layoutWidth = width;
    }
    std::unique_ptr<QTextLayout>& slot = m_layouts[line];
    if (slot)
        return *slot;
    slot = std::make_unique<QTextLayout>(lineText(line), font(), viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    slot->setTextOption(option);
    slot->setCacheEnabled(true);
    slot->beginLayout();
    qreal y = 0;
    for (QTextLine row = slot->createLine(); row.isValid(); row = slot->createLine()) {
        row.setLeadingIncluded(true);
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    slot->endLayout();
    return *slot;
}

qreal LogView::heightOf(qsizetype line) const {
    const QTextLayout& layout = layoutOf(line);
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return last.isValid() ? last.y() + last.height() : 0;
}

// Lines laid out are kept while they are likely to be drawn again; past a few hundred they
// are all let go, between two uses, so that a reference to one never outlives it.
void LogView::trimLayouts() const {
    if (m_layouts.size() > kLayoutsKept)
        m_layouts.clear();
}

bool LogView::bottomAligned() const {
    const QScrollBar* bar = verticalScrollBar();
    return bar->maximum() > 0 && bar->value() == bar->maximum();
}

// The lines in view, from the top: at the scroll bar's end the newest line stands at the
// bottom; anywhere else the line the scroll bar names stands at the top.
std::vector<LogView::Row> LogView::rowsInView() const {
    std::vector<Row> rows;
    const qreal height = viewport()->height();
    if (bottomAligned()) {
        qreal top = height - kMargin;
        for (qsizetype line = lastLine(); line >= 0 && top > 0; --line) {
            top -= heightOf(line);
            rows.push_back({line, top});
        }
        std::reverse(rows.begin(), rows.end());
    } else {
        qreal top = kMargin;
        for (qsizetype line = verticalScrollBar()->value(); line <= lastLine() && top < height;
             ++line) {
            rows.push_back({line, top});
            top += heightOf(line);
        }
    }
    return rows;
}

// The scroll bar counts lines: its end is where the newest lines fill the view from the
// bottom. Only the lines that fit at the end are laid out to find it.
void LogView::updateScrollRange() {
    m_rangeDirty = false;
    trimLayouts();
    const qreal room = viewport()->height() - 2 * kMargin;
    qreal used = 0;
    qsizetype line = lastLine();
    int fitting = 0;
    for (; line >= 0; --line) {
        const qreal height = heightOf(line);
        if (used + height > room)
            break;
        used += height;
        ++fitting;
    }
    // `line` is the newest line that does not fit below the others; -1 when all fit.
    const int maximum = line < 0 ? 0 : clampedInt(line + 1);
    QScrollBar* bar = verticalScrollBar();
    m_settingRange = true;
    bar->setRange(0, maximum);
    bar->setPageStep(std::max(1, fitting));
    if (m_atEnd)
        bar->setValue(maximum);
    m_atEnd = bar->value() == maximum;
    m_settingRange = false;
    viewport()->update();
}

// --- showing -------------------------------------------------------------------------------

void LogView::paintEvent(QPaintEvent* event) {
    if (m_rangeDirty)
        updateScrollRange();
    trimLayouts();
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const qreal breakWidth = QFontMetricsF(font()).horizontalAdvance(u' ');
    const bool caret = hasFocus() && !hasSelection();
    for (const Row& row : rowsInView()) {
        QTextLayout& layout = layoutOf(row.line);
        const QPointF origin(kMargin, row.top);
        QList<QTextLayout::FormatRange> ranges;
        const bool inSelection = from != to && row.line >= from.line && row.line <= to.line;
        if (inSelection) {
            const qsizetype start = row.line == from.line ? from.column : 0;
            const qsizetype end = row.line == to.line ? to.column : layout.text().size();
            if (end > start)
                ranges.append({static_cast<int>(start), static_cast<int>(end - start), selected});
        }
        layout.draw(&painter, origin, ranges, event->rect());
        if (inSelection && row.line < to.line) { // the line break is selected too
            const QTextLine last = layout.lineAt(layout.lineCount() - 1);
            painter.fillRect(QRectF(origin.x() + last.naturalTextWidth(), origin.y() + last.y(),
                                    breakWidth, last.height()),
                             palette().brush(QPalette::Highlight));
        }
        if (caret && row.line == m_cursor.line)
            layout.drawCursor(&painter, origin, static_cast<int>(m_cursor.column));
    }
}

void LogView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void LogView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    updateScrollRange();
}

void LogView::hideEvent(QHideEvent* event) {
    QAbstractScrollArea::hideEvent(event);
    m_layouts.clear(); // a hidden log holds its lines only
    m_layoutWidth = -1;
    m_dragging = false; // the release of a drag cut short by hiding does not come
    m_dragTimer.stop();
}

void LogView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        m_layouts.clear();
        m_layoutWidth = -1;
        if (isVisible())
            updateScrollRange();
        else
            m_rangeDirty = true;
        break;
    default:
        break;
    }
}

void LogView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void LogView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void LogView::scrollContentsBy(int, int) {
    viewport()->update(); // the scroll bar counts lines, not pixels: draw anew
}

QRect LogView::characterRect(Position position) const {
    trimLayouts();
    for (const Row& row : rowsInView()) {
        if (row.line != position.line)
            continue;
        const QTextLayout& layout = layoutOf(row.line);
        const int column = static_cast<int>(position.column);
        QTextLine text = layout.lineForTextPosition(column);
        if (!text.isValid())
            text = layout.lineAt(layout.lineCount() - 1);
        const qreal x = text.cursorToX(column);
        const qreal next =
            column < layout.text().size() ? text.cursorToX(layout.nextCursorPosition(column)) : x;
        return QRectF(kMargin + std::min(x, next), row.top + text.y(),
                      std::max<qreal>(1, std::abs(next - x)), text.height())
            .toAlignedRect();
    }
    return {};
}

LogView::Position LogView::positionAtPoint(const QPoint& point) const {
    trimLayouts();
    const std::vector<Row> rows = rowsInView();
    if (rows.empty())
        return {lastLine(), 0};
    const Row* row = &rows.front();
    for (const Row& candidate : rows)
        if (candidate.top <= point.y())
            row = &candidate;
    const QTextLayout& layout = layoutOf(row->line);
    const qreal y = point.y() - row->top;
    QTextLine text = layout.lineAt(0);
    for (int i = 0; i < layout.lineCount(); ++i)
        if (layout.lineAt(i).y() <= y)
            text = layout.lineAt(i);
    return {row->line, text.xToCursor(point.x() - kMargin)};
}

void LogView::ensureVisible(Position position) {
    trimLayouts();
    const qreal height = viewport()->height();
    const std::vector<Row> rows = rowsInView();
    for (const Row& row : rows)
        if (row.line == position.line && row.top >= 0 &&
            row.top + heightOf(row.line) <= height - kMargin)
            return;
    QScrollBar* bar = verticalScrollBar();
    if (rows.empty() || position.line <= rows.front().line) {
        bar->setValue(clampedInt(std::min<qsizetype>(position.line, bar->maximum())));
        return;
    }
    // Below the view: the line goes to the bottom.
    const qreal room = height - 2 * kMargin;
    qreal used = heightOf(position.line);
    qsizetype top = position.line;
    while (top > 0 && used + heightOf(top - 1) <= room)
        used += heightOf(--top);
    bar->setValue(clampedInt(std::min<qsizetype>(top, bar->maximum())));
}

// --- selecting -----------------------------------------------------------------------------

void LogView::moveCursor(Position to, bool keepAnchor) {
    const Position oldCursor = m_cursor;
    m_cursor = to;
    if (!keepAnchor)
        m_anchor = to;
    selectionChanged(oldCursor);
}

void LogView::selectionChanged(Position oldCursor) {
    viewport()->update();
    if (!QAccessible::isActive())
        return;
    if (oldCursor != m_cursor) {
        QAccessibleTextCursorEvent moved(this, clampedInt(offsetOf(m_cursor)));
        QAccessible::updateAccessibility(&moved);
    }
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    QAccessibleTextSelectionEvent selection(this, clampedInt(offsetOf(from)),
                                            clampedInt(offsetOf(to)));
    selection.setCursorPosition(clampedInt(offsetOf(m_cursor)));
    QAccessible::updateAccessibility(&selection);
}

// One visual row up (negative) or down, keeping the x the movement started at.
LogView::Position LogView::rowStep(Position from, int rows) {
    const QTextLayout& start = layoutOf(from.line);
    QTextLine text = start.lineForTextPosition(static_cast<int>(from.column));
    if (!text.isValid())
        text = start.lineAt(start.lineCount() - 1);
    if (m_goalX < 0)
        m_goalX = text.cursorToX(static_cast<int>(from.column));
    qsizetype line = from.line;
    int row = text.lineNumber();
    for (; rows != 0; rows += rows > 0 ? -1 : 1) {
        if (rows > 0) {
            if (row + 1 < layoutOf(line).lineCount()) {
                ++row;
            } else if (line < lastLine()) {
                ++line;
                row = 0;
            } else {
                return {line, layoutOf(line).text().size()};
            }
        } else {
            if (row > 0) {
                --row;
            } else if (line > 0) {
                --line;
                row = layoutOf(line).lineCount() - 1;
            } else {
                return {0, 0};
            }
        }
    }
    return {line, layoutOf(line).lineAt(row).xToCursor(m_goalX)};
}

LogView::Position LogView::moved(Position from, Move move) {
    const qsizetype length = m_lines.lengthOf(from.line);
    const int column = static_cast<int>(from.column);
    switch (move) {
    case Move::NextChar:
    case Move::NextWord:
        if (from.column < length)
            return {from.line, layoutOf(from.line).nextCursorPosition(
                                   column, move == Move::NextWord ? QTextLayout::SkipWords
                                                                  : QTextLayout::SkipCharacters)};
        return from.line < lastLine() ? Position{from.line + 1, 0} : from;
    case Move::PreviousChar:
    case Move::PreviousWord:
        if (from.column > 0)
            return {from.line,
                    layoutOf(from.line).previousCursorPosition(
                        column, move == Move::PreviousWord ? QTextLayout::SkipWords
                                                           : QTextLayout::SkipCharacters)};
        return from.line > 0 ? Position{from.line - 1, m_lines.lengthOf(from.line - 1)} : from;
    case Move::Up:
        return rowStep(from, -1);
    case Move::Down:
        return rowStep(from, 1);
    case Move::PageUp:
    case Move::PageDown: {
        const int rows = std::max(1, static_cast<int>((viewport()->height() - 2 * kMargin) /
                                                      QFontMetricsF(font()).lineSpacing()));
        return rowStep(from, move == Move::PageUp ? -rows : rows);
    }
    case Move::RowStart:
    case Move::RowEnd: {
        const QTextLayout& layout = layoutOf(from.line);
        QTextLine text = layout.lineForTextPosition(column);
        if (!text.isValid())
            text = layout.lineAt(layout.lineCount() - 1);
        if (move == Move::RowStart)
            return {from.line, text.textStart()};
        qsizetype end = text.textStart() + text.textLength();
        // A wrapped row ends before the blank it broke at, not at the next row's start.
        if (text.lineNumber() + 1 < layout.lineCount() && end > text.textStart() &&
            layout.text().at(end - 1).isSpace())
            --end;
        return {from.line, end};
    }
    case Move::Start:
        return {0, 0};
    case Move::End:
        return {lastLine(), 0};
    }
    return from;
}

bool LogView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's shortcuts do not take the keys that select and copy.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void LogView::keyPressEvent(QKeyEvent* event) {
    static const KeyMove moves[] = {
        {QKeySequence::MoveToNextChar, int(Move::NextChar), false},
        {QKeySequence::SelectNextChar, int(Move::NextChar), true},
        {QKeySequence::MoveToPreviousChar, int(Move::PreviousChar), false},
        {QKeySequence::SelectPreviousChar, int(Move::PreviousChar), true},
        {QKeySequence::MoveToNextWord, int(Move::NextWord), false},
        {QKeySequence::SelectNextWord, int(Move::NextWord), true},
        {QKeySequence::MoveToPreviousWord, int(Move::PreviousWord), false},
        {QKeySequence::SelectPreviousWord, int(Move::PreviousWord), true},
        {QKeySequence::MoveToNextLine, int(Move::Down), false},
        {QKeySequence::SelectNextLine, int(Move::Down), true},
        {QKeySequence::MoveToPreviousLine, int(Move::Up), false},
        {QKeySequence::SelectPreviousLine, int(Move::Up), true},
        {QKeySequence::MoveToStartOfLine, int(Move::RowStart), false},
        {QKeySequence::SelectStartOfLine, int(Move::RowStart), true},
        {QKeySequence::MoveToEndOfLine, int(Move::RowEnd), false},
        {QKeySequence::SelectEndOfLine, int(Move::RowEnd), true},
        {QKeySequence::MoveToNextPage, int(Move::PageDown), false},
        {QKeySequence::SelectNextPage, int(Move::PageDown), true},
        {QKeySequence::MoveToPreviousPage, int(Move::PageUp), false},
        {QKeySequence::SelectPreviousPage, int(Move::PageUp), true},
        {QKeySequence::MoveToStartOfDocument, int(Move::Start), false},
        {QKeySequence::SelectStartOfDocument, int(Move::Start), true},
        {QKeySequence::MoveToEndOfDocument, int(Move::End), false},
        {QKeySequence::SelectEndOfDocument, int(Move::End), true},
    };
    trimLayouts();
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    for (const KeyMove& entry : moves) {
        if (!event->matches(entry.key))
            continue;
        const Move move = static_cast<Move>(entry.move);
        const bool vertical = move == Move::Up || move == Move::Down || move == Move::PageUp ||
                              move == Move::PageDown;
        if (!vertical)
            m_goalX = -1; // up and down keep the x they started at
        moveCursor(moved(m_cursor, move), entry.select);
        ensureVisible(m_cursor);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void LogView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_goalX = -1;
    moveCursor(positionAtPoint(event->position().toPoint()),
               event->modifiers().testFlag(Qt::ShiftModifier));
    m_dragging = true;
    m_dragPoint = event->position().toPoint();
}

void LogView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !event->buttons().testFlag(Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    m_dragPoint = event->position().toPoint();
    // Above or below the text, the view scrolls on while the button is held.
    if (m_dragPoint.y() < 0 || m_dragPoint.y() >= viewport()->height()) {
        if (!m_dragTimer.isActive())
            m_dragTimer.start();
    } else {
        m_dragTimer.stop();
    }
    moveCursor(positionAtPoint(m_dragPoint), true);
}

void LogView::dragScroll() {
    if (!m_dragging) {
        m_dragTimer.stop();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    bar->triggerAction(m_dragPoint.y() < 0 ? QAbstractSlider::SliderSingleStepSub
                                           : QAbstractSlider::SliderSingleStepAdd);
    moveCursor(positionAtPoint(m_dragPoint), true);
}

void LogView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    m_dragTimer.stop();
    putSelectionOnClipboard();
    if (m_rangeDirty && isVisible())
        updateScrollRange(); // lines that came during the drag
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const Position at = positionAtPoint(event->position().toPoint());
    const QString text = lineText(at.line);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(at.column);
    qsizetype start =
        words.isAtBoundary() && words.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem)
            ? at.column
            : words.toPreviousBoundary();
    words.setPosition(at.column);
    qsizetype end = words.toNextBoundary();
    if (start < 0)
        start = 0;
    if (end < 0)
        end = text.size();
    setSelection(Position{at.line, start}, Position{at.line, end});
    m_dragging = false;
    putSelectionOnClipboard();
}

void LogView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &LogView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    QAction* all = menu.addAction(tr("Select &All"), this, &LogView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(lineCount() > 0);
    menu.exec(event->globalPos());
}

} // namespace quarvel
