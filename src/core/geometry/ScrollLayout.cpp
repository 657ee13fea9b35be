// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScrollLayout.h"

namespace quarvel::scroll {

long long roundHalfEven(long long num, long long den) {
    // Floor division, then decide on the remainder: below half down, above half up,
    // exactly half to whichever neighbour is even.
    long long q = num / den;
    long long r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    const long long twice = 2 * r;
    if (twice > den || (twice == den && (q % 2 != 0)))
        ++q;
    return q;
}

int lineLeft(int textWidth, int step, int areaWidth, int steps) {
    const long long span = static_cast<long long>(textWidth) + areaWidth;
    return static_cast<int>(roundHalfEven(span * (steps - step), steps)) - textWidth;
}

int mirrored(int left, int width, int areaWidth) {
    return areaWidth - left - width;
}

double pixelsPerStep(int textWidth, int areaWidth, int steps) {
    return (static_cast<double>(textWidth) + areaWidth) / steps;
}

int blockTop(int lineCount, int lineHeight, int areaHeight) {
    const int blockHeight = lineCount * lineHeight;
    return blockHeight <= areaHeight ? (areaHeight - blockHeight) / 2 : 0;
}

Tick advance(int step, int steps) {
    const int drawn = step + 1;
    return {drawn, drawn > steps ? 0 : drawn};
}

int runLeft(int left, int textWidth, int drawnWidth) {
    return left + (textWidth - drawnWidth) / 2;
}

QList<Run> splitBoldRuns(const QString& line, bool& bold) {
    static const QString open = QStringLiteral("<b>");
    static const QString close = QStringLiteral("</b>");
    QList<Run> runs;
    QString current;
    auto flush = [&] {
        if (!current.isEmpty())
            runs.append({current, bold});
        current.clear();
    };
    for (qsizetype i = 0; i < line.size();) {
        if (line.at(i) == u'<') {
            if (QStringView(line).mid(i).startsWith(open)) {
                flush();
                bold = true;
                i += open.size();
                continue;
            }
            if (QStringView(line).mid(i).startsWith(close)) {
                flush();
                bold = false;
                i += close.size();
                continue;
            }
        }
        current.append(line.at(i));
        ++i;
    }
    flush();
    return runs;
}

} // namespace quarvel::scroll
