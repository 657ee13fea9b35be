// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Label.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>

TLabel::TLabel(quarvel::ControlHost& host, QString name, const QRect& bounds,
               const quarvel::FontSpec& font, bool autoSize, const QString& caption)
    : GraphicControl(host, std::move(name), bounds), m_font(font), m_autoSize(autoSize),
      m_caption(caption), m_rightToLeft(withoutAmpersands(caption).isRightToLeft()) {
    setAccessibleRole(QAccessible::StaticText);
}

QString TLabel::withoutAmpersands(const QString& text) {
    QList<qsizetype> underlined;
    return withoutAmpersands(text, underlined);
}

QString TLabel::withoutAmpersands(const QString& text, QList<qsizetype>& underlined) {
    underlined.clear();
    if (!text.contains(u'&'))
        return text;
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            if (++i == text.size())
                break; // a last lone "&" draws nothing
            if (text.at(i) != u'&')
                underlined.append(shown.size());
        }
        shown.append(text.at(i));
    }
    return shown;
}

int TLabel::textWidth(const QFont& font, const QString& text) {
    // Measured the way the text is measured elsewhere, so that a line without markers or
    // ampersands has exactly the width of its stored text.
    return QFontMetrics(font).horizontalAdvance(withoutAmpersands(text));
}

QRect TLabel::measured() const {
    return QRect(bounds().topLeft(), QSize(textWidth(m_font.font, m_caption), m_font.lineHeight));
}

void TLabel::fitText() {
    if (!m_autoSize)
        return;
    m_unmeasured = host().measuresLater(this);
    if (!m_unmeasured)
        setBounds(measured());
}

void TLabel::measureLate() {
    if (!std::exchange(m_unmeasured, false))
        return;
    setBounds(measured());
    invalidate();
}

void TLabel::setCaption(const QString& caption) {
    if (caption == m_caption)
        return;
    // A new size invalidates the old box; the new box is invalidated below either way.
    const QString before = accessibleName();
    m_caption = caption;
    m_rightToLeft = withoutAmpersands(caption).isRightToLeft();
    fitText();
    invalidate();
    accessibleNameChanged(before);
}

void TLabel::setFollowedOnItsRow(bool followed) {
    if (std::exchange(m_followed, followed) != followed && m_rightToLeft)
        invalidate();
}

void TLabel::paint(QPainter& painter) {
    if (m_caption.isEmpty())
        return;
    painter.setFont(m_font.font);
    painter.setPen(m_font.colour);
    // Without Qt::TextDontClip the painter clips to the box whenever the text overflows it.
    if (!m_rightToLeft) {
        painter.drawText(bounds(), kTextFlags, m_caption);
        return;
    }
    // The paragraph is right to left: the painter lays it out so, and the left alignment
    // becomes the right. A box that reaches past the surface's right edge (an auto-sized
    // label with a long text) has its start at that edge, so that what is cut off is the
    // end, at the box's left edge, as it is for a left-to-right text at its right.
    // Followed on its row, a text that fits stands at the left, as a left-to-right one does.
    QRect box = bounds();
    box.setRight(std::min(box.right(), host().surfaceWidth() - 1));
    if (box.isEmpty())
        return;
    const bool atLeft = m_followed && textWidth(m_font.font, m_caption) <= box.width();
    const Qt::LayoutDirection direction = painter.layoutDirection();
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.drawText(box, atLeft ? kTextFlags | Qt::AlignAbsolute : kTextFlags, m_caption);
    painter.setLayoutDirection(direction);
}
