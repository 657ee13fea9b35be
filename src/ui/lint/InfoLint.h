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
    int shortenBy = 0;   // characters to take off the widest line's end so that it reads
};

// The speed of `text`'s lines, measured as the control itself measures them.
ScrollSpeed scrollSpeed(const quarvel::ScrollText& text);

// "N pixels a step (M a second)", as a reader of the tool's output is told it.
QString speedText(const ScrollSpeed& speed);

// "FILE:LINE: level: message"
QString format(const QString& path, const Finding& finding);

} // namespace quarvel::lint
