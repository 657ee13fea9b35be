// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>

namespace quarvel {

// The fonts of the ticker window. Heights are character heights in pixels at 96 dpi; the
// one-line height is what an auto-sized label takes for one line, fixed per font rather
// than taken from the metrics of whatever face stands in for the named one.
enum class FontRole { Window, Title, Heading, BoldBody, Body, Price, SmallPrint, Link };

struct FontSpec {
    QFont font;
    QColor colour;
    int lineHeight = 0;
};

FontSpec fontFor(FontRole role);

// Maps the faces the layout names to the metric-compatible faces a Linux desktop has:
// "Arial" to Liberation Sans, "MS Sans Serif" to DejaVu Sans.
void installFontSubstitutes();

} // namespace quarvel
