#pragma once

#include <QList>
#include <QString>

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

// "FILE:LINE: level: message"
QString format(const QString& path, const Finding& finding);

} // namespace quarvel::lint
