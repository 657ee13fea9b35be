// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "controls/Fonts.h"
#include "controls/Label.h"
#include "geometry/ScrollLayout.h"

namespace testing {

// Where the scrolling line runs in the ticker window.
inline const QRect kScrollArea(8, 21, 200, 20);

// What `window` shows in `area` (window pixels), in device pixels.
inline QImage grab(QWidget& window, const QRect& area) {
    return window.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// The scrolling line at `step` as it looks drawn straight into the window: its runs painted
// over `background` (the area as the window shows it beneath the line, at the window's
// device pixel ratio), cut by the area's edges and by nothing else. A line whose box lies
// outside the area is not drawn. What the scrolling text shows must equal this.
inline QImage straightLine(QImage background, const QString& text, int step) {
    using namespace quarvel::scroll;
    const quarvel::FontSpec window = quarvel::fontFor(quarvel::FontRole::Window);
    QFont bold = window.font;
    bold.setBold(true);
    bool isBold = false;
    const QList<Run> runs = splitBoldRuns(text, isBold);
    int drawnWidth = 0;
    for (const Run& run : runs)
        drawnWidth += TLabel::textWidth(run.bold ? bold : window.font, run.text);
    const int textWidth = QFontMetrics(window.font).horizontalAdvance(text);
    const int left = lineLeft(textWidth, step);
    if (left >= kAreaWidth || left + textWidth <= 0)
        return background;
    QPainter painter(&background);
    painter.setClipRect(QRect(0, 0, kAreaWidth, kAreaHeight));
    painter.setPen(window.colour);
    int x = runLeft(left, textWidth, drawnWidth);
    const int top = blockTop(1, window.lineHeight);
    for (const Run& run : runs) {
        const QFont& font = run.bold ? bold : window.font;
        const int width = TLabel::textWidth(font, run.text);
        painter.setFont(font);
        painter.drawText(QRect(x, top, width, window.lineHeight),
                         TLabel::kTextFlags | Qt::TextDontClip, run.text);
        x += width;
    }
    return background;
}

} // namespace testing
