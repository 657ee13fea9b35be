// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LogViewAccessible.h"

#include <QAccessibleWidget>

#include <algorithm>
#include <climits>

#include "LogView.h"

namespace quarvel {

namespace {

int clampedInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX));
}

// The text interface's own rules for characters, words, sentences and lines, run over a
// piece of the text instead of the whole of it.
class TextPiece : public QAccessibleTextInterface {
public:
    explicit TextPiece(QString text) : m_text(std::move(text)) {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return m_text.mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(m_text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = *end = 0;
        return {};
    }

private:
    QString m_text;
};

// What a screen reader reads: the log's text through the text interface, as it reads a
// read-only text box.
class LogViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LogViewAccessible(LogView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.editable = false;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }

    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !view()->hasSelection())
            return;
        const LogView::Position anchor = view()->anchor();
        const LogView::Position cursor = view()->cursor();
        const auto [from, to] = std::minmax(anchor, cursor);
        *start = clampedInt(view()->offsetOf(from));
        *end = clampedInt(view()->offsetOf(to));
    }
    int selectionCount() const override { return view()->hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { view()->setSelection(view()->cursor(), view()->cursor()); }
    void setSelection(int, int start, int end) override {
        view()->setSelection(view()->positionAt(start), view()->positionAt(end));
    }
    int cursorPosition() const override { return clampedInt(view()->offsetOf(view()->cursor())); }
    void setCursorPosition(int position) override {
        const LogView::Position at = view()->positionAt(position);
        view()->setSelection(at, at);
    }

    using QAccessibleWidget::text; // the name and description, beside the text's range
    QString text(int start, int end) const override {
        return view()->textBetween(view()->positionAt(start), view()->positionAt(end));
    }
    int characterCount() const override { return clampedInt(view()->lines().characterCount()); }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        return aroundOffset(offset, type, start, end, &QAccessibleTextInterface::textBeforeOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        return aroundOffset(offset, type, start, end, &QAccessibleTextInterface::textAfterOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        return aroundOffset(offset, type, start, end, &QAccessibleTextInterface::textAtOffset);
    }

    QRect characterRect(int offset) const override {
        const QRect rect = view()->characterRect(view()->positionAt(offset));
        if (rect.isEmpty())
            return {};
        return QRect(view()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = view()->viewport()->mapFromGlobal(point);
        if (!view()->viewport()->rect().contains(local))
            return -1;
        return clampedInt(view()->offsetOf(view()->positionAtPoint(local)));
    }
    void scrollToSubstring(int start, int) override {
        view()->ensureVisible(view()->positionAt(start));
    }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    using Around = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*,
                                                         int*) const;

    LogView* view() const { return static_cast<LogView*>(widget()); }

    // Characters, words, sentences and lines never reach beyond the neighbouring lines of
    // the log: the rules run over those three lines only, not over months of text.
    QString aroundOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end,
                         Around around) const {
        *start = *end = -1;
        if (type == QAccessible::NoBoundary) {
            *start = 0;
            *end = characterCount();
            return text(0, *end);
        }
        const LogLines& lines = view()->lines();
        const qsizetype line = lines.lineAt(offset);
        const qsizetype first = std::max<qsizetype>(0, line - 1);
        const qsizetype last = std::min(lines.size(), line + 2);
        const int base = clampedInt(lines.offsetOf(first));
        const TextPiece piece(lines.text(first, last - first));
        QString found = (piece.*around)(offset - base, type, start, end);
        if (*start >= 0)
            *start += base;
        if (*end >= 0)
            *end += base;
        return found;
    }
};

} // namespace

QAccessibleInterface* logViewAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String(LogView::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new LogViewAccessible(static_cast<LogView*>(object));
    return nullptr;
}

} // namespace quarvel
