// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Fonts.h"

#include <QApplication>
#include <QPalette>

namespace quarvel {
namespace {

struct FontRow {
    const char* face;
    int pixelHeight;
    bool bold;
    bool underline;
    bool windowText; // the desktop's text colour, else the fixed colour below
    QRgb colour;
    int lineHeight;
};

FontRow rowFor(FontRole role) {
    switch (role) {
    case FontRole::Window:
        return {"MS Sans Serif", 11, false, false, true, 0, 13};
    case FontRole::Title:
        return {"MS Sans Serif", 13, true, false, true, 0, 16};
    case FontRole::Heading:
        return {"Arial", 13, true, false, true, 0, 16};
    case FontRole::BoldBody:
        return {"Arial", 11, true, false, true, 0, 14};
    case FontRole::Body:
        // Every label in this font is a fixed box 13 px tall.
        return {"Arial", 11, false, false, true, 0, 13};
    case FontRole::Price:
        return {"MS Sans Serif", 11, false, false, false, qRgb(0, 0, 0), 13};
    case FontRole::SmallPrint:
        return {"Arial", 9, false, false, true, 0, 12};
    case FontRole::Link:
        return {"Arial", 11, true, true, false, qRgb(0x3D, 0x73, 0x63), 14};
    }
    return {"MS Sans Serif", 11, false, false, true, 0, 13};
}

} // namespace

FontSpec fontFor(FontRole role) {
    const FontRow row = rowFor(role);
    QFont font(QString::fromLatin1(row.face));
    font.setPixelSize(row.pixelHeight);
    font.setBold(row.bold);
    font.setUnderline(row.underline);
    const QColor colour = row.windowText ? QApplication::palette().color(QPalette::WindowText)
                                         : QColor::fromRgb(row.colour);
    return {font, colour, row.lineHeight};
}

void installFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
}

} // namespace quarvel
