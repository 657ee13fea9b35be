// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractScrollArea>
#include <QTimer>

#include <compare>
#include <memory>
#include <unordered_map>
#include <vector>

#include "log/LogLines.h"

class QTextLayout;

namespace quarvel {

// The text of the Log window: the log's lines, wrapped at the width, of which only those
// in view are laid out and drawn, so that a log of months shows as fast as a short one.
// Read-only: text is selected with the mouse or the keyboard and copied as plain text, a
// line break after every line. The vertical scroll bar moves a line at a time; at its end
// the newest line stands at the bottom. The view follows new lines while it stands at the end
// (or all lines fit), and stays where the reader scrolled it otherwise.
class LogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A place in the text: before character `column` of `line`. The line after the newest
    // (line == lineCount(), column 0) is the empty line where the caret rests.
    struct Position {
        qsizetype line = 0;
        qsizetype column = 0;
        auto operator<=>(const Position&) const = default;
    };

    explicit LogView(QWidget* parent = nullptr);
    ~LogView() override;

    // Appends a line. A caret resting after the newest line, with nothing selected, goes
    // after the new one; any other caret or selection stays on its text. The view follows
    // only while it stands at the end. Assistive technology hears the inserted text.
    void appendLine(const QString& time, const QString& message);

    qsizetype lineCount() const { return m_lines.size(); }
    const LogLines& lines() const { return m_lines; }
    // Every line followed by a line break.
    QString toPlainText() const { return m_lines.text(); }

    Position anchor() const { return m_anchor; }
    Position cursor() const { return m_cursor; }
    bool hasSelection() const { return m_anchor != m_cursor; }
    void setSelection(Position anchor, Position cursor);
    void selectAll();
    QString selectedText() const;
    void copy() const;
    QString textBetween(Position from, Position to) const;

    // The text as one run of characters, as assistive technology counts it.
    qint64 offsetOf(Position position) const;
    Position positionAt(qint64 offset) const;

    // Where the character at `position` is drawn, in the viewport; empty when out of view.
    QRect characterRect(Position position) const;
    // The place nearest to `point` in the viewport.
    Position positionAtPoint(const QPoint& point) const;
    void ensureVisible(Position position);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Move {
        PreviousChar,
        NextChar,
        PreviousWord,
        NextWord,
        Up,
        Down,
        RowStart,
        RowEnd,
        PageUp,
        PageDown,
        Start,
        End
    };
    struct Row {
        qsizetype line;
        qreal top;
    };

    qsizetype lastLine() const { return m_lines.size(); }
    QString lineText(qsizetype line) const;
    QTextLayout& layoutOf(qsizetype line) const;
    qreal heightOf(qsizetype line) const;
    void trimLayouts() const;
    bool bottomAligned() const;
    std::vector<Row> rowsInView() const;
    void updateScrollRange();
    Position moved(Position from, Move move);
    Position rowStep(Position from, int rows);
    void moveCursor(Position to, bool keepAnchor);
    void selectionChanged(Position oldCursor);
    void dragScroll();
    void putSelectionOnClipboard() const;

    LogLines m_lines;
    Position m_anchor;
    Position m_cursor;
    qreal m_goalX = -1; // the x that moving up and down keeps
    mutable std::unordered_map<qsizetype, std::unique_ptr<QTextLayout>> m_layouts;
    mutable int m_layoutWidth = -1;
    bool m_atEnd = true;      // the view follows the newest line
    bool m_rangeDirty = true; // lines came while hidden
    bool m_settingRange = false;
    bool m_dragging = false;
    QPoint m_dragPoint;
    QTimer m_dragTimer;
};

} // namespace quarvel
