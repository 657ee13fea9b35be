// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

namespace quarvel {
class ScrollText;
}

// Checks an info file for what its readers would miss: a file the ticker ignores, keys it
// does not read, text cut off at a label's box or the window's edge (measured with the
// ticker's own fonts and layout), stray ampersands and bold markers, links that will not
// open, bytes that are not text.
namespace quarvel::lint {

struct Finding {
    enum class Level { Error, Warning };
    int line = 1; // from 1
    Level level = Level::Warning;
    QString message;
};

// The findings for the file at `path`, in line order. Needs a running QApplication (the
// fonts); an Error means the ticker would ignore the file.
QList<Finding> check(const QString& path);

bool hasErrors(const QList<Finding>& findings);

// How fast the scrolling line moves. Every pass takes the same number of steps, so a long
// line moves fast: past scroll::kReadablePixelsPerStep a reader cannot follow it.
struct ScrollSpeed {
    int textWidth = 0; // pixels, of the widest line, as it counts for the speed
    double pixelsPerStep = 0;
    double pixelsPerSecond = 0;
    bool readable = true;
    int excessWidth = 0; // pixels beyond the widest line that still reads
    // Characters to take off the end of the line as written so that it reads, and how many
    // of its first characters are left then.
    int shortenBy = 0;
    int keep = 0;
    bool cut = false; // the line as written is longer than the part the ticker keeps
};

// The speed of `text`'s lines, measured as the control itself measures them. `written` is
// the line as the info file has it, when the control shows only the beginning the ticker
// keeps of it: the characters to take off are then counted from all of it.
ScrollSpeed scrollSpeed(const quarvel::ScrollText& text, const QString& written = {});

// A value as its writer wrote it, all of it, read as the ticker reads the part it keeps.
QString writtenText(const QByteArray& value);

// "shorten it by about N characters", with where the line is to end when the ticker keeps
// only a part of it.
QString shortenText(const ScrollSpeed& speed);

// "N pixels a step (M a second)", as a reader of the tool's output is told it.
QString speedText(const ScrollSpeed& speed);

// "FILE:LINE: level: message"
QString format(const QString& path, const Finding& finding);

} // namespace quarvel::lint
