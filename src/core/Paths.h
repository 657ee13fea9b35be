#pragma once

#include <QString>

// The per-user data folder that holds the info file and the settings file:
// $XDG_DATA_HOME/Quarvel/ (by default ~/.local/share/Quarvel/), created when missing.
// The path always ends in "/".
QString GetWindowsDir();

namespace quarvel {

// The folder of the running program's executable.
QString programFolder();

// True when the two paths name one file (the same file through links counts too).
bool sameFile(const QString& a, const QString& b);

} // namespace quarvel
