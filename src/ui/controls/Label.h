// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Fonts.h"
#include "GraphicControl.h"

// A transparent one-line label: only its text is drawn, at the top of its box, laid out by
// the Unicode bidirectional rules in the direction of its own text (the first strong
// character decides; none, left to right). "&" underlines the next character and is not
// drawn; "&&" draws one "&". An auto-sized label takes the width of its text and its font's
// one-line height; a fixed one keeps its box and cuts off what does not fit. A text starts
// at its own side of the box: a left-to-right one at the left edge, cut off at the right; a
// right-to-left one at the right edge (or the surface's, where the box reaches beyond it),
// cut off at the left. Either way the start of a text too long for its place stays in sight.
// A label followed on its row by another (a content line by its price) places a
// right-to-left text that fits its box at the box's left, where a left-to-right text of that
// width stands, so that it keeps the same gap before what follows.
class TLabel : public quarvel::GraphicControl {
public:
    // How text is drawn in labels and the scrolling line: one line, from the top left, with
    // the ampersand rule.
    static constexpr int kTextFlags =
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;

    TLabel(quarvel::ControlHost& host, QString name, const QRect& bounds,
           const quarvel::FontSpec& font, bool autoSize, const QString& caption);
    void paint(QPainter& painter) override;
    // Static text named by what the label shows.
    QString accessibleName() const override { return withoutAmpersands(m_caption); }

    const QString& caption() const { return m_caption; }
    // Whether the text, as drawn, reads from right to left.
    bool isRightToLeft() const { return m_rightToLeft; }
    void setCaption(const QString& caption);
    // An auto-sized label takes the size of its text: now, or when its host calls measureLate().
    void fitText();
    void measureLate() override;
    bool autoSize() const { return m_autoSize; }
    // Whether another label follows this one on its row, right of its box.
    void setFollowedOnItsRow(bool followed);
    const quarvel::FontSpec& font() const { return m_font; }

    // The width `text` takes on screen in `font`, with the ampersand rule applied.
    static int textWidth(const QFont& font, const QString& text);
    // `text` as drawn: each "&" takes the character after it; "&&" leaves one "&".
    static QString withoutAmpersands(const QString& text);
    // The same, and where in the text drawn each character that "&" underlines stands.
    static QString withoutAmpersands(const QString& text, QList<qsizetype>& underlined);

private:
    QRect measured() const;

    quarvel::FontSpec m_font;
    bool m_autoSize;
    QString m_caption;
    bool m_rightToLeft = false;
    bool m_unmeasured = false;
    bool m_followed = false;
};
