// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The per-user data folder that holds the info file and the settings file:
// $XDG_DATA_HOME/Quarvel/ (by default ~/.local/share/Quarvel/), created when missing.
// The path always ends in "/".
QString GetWindowsDir();

namespace quarvel {

// The folder of the running program's executable.
QString programFolder();

// Replaces the file at `path` with `bytes` as a whole: they go to a new file in the same
// folder, written out to the disk, which is then renamed over it. A failed write (a full
// disk) leaves the old file byte for byte, and no new file behind. False, with the reason
// in `error`, when it cannot be written.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// True when the two paths name one file (the same file through links counts too).
bool sameFile(const QString& a, const QString& b);

} // namespace quarvel
