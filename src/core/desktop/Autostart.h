// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// Starting the ticker at login: one XDG autostart entry named "Tolvane"
// ($XDG_CONFIG_HOME/autostart/Tolvane.desktop, by default ~/.config/autostart/). A file
// of any content there is an entry, unless it carries the desktop's own off switch: the
// startup tools of the desktops turn an entry off by writing Hidden=true or
// X-GNOME-Autostart-enabled=false into the user's copy, and such an entry starts nothing.
namespace quarvel::autostart {

// The autostart folder, by the XDG base directory rules.
QString folder();
QString entryPath();

// Creates the autostart folder when it is missing; false when it cannot be created.
bool openFolder();

bool entryExists();

// Whether the entry `entry` (a desktop entry's bytes) is turned off by the desktop's switch.
bool switchedOff(const QByteArray& entry);

// Whether the entry is there and not switched off: the ticker starts at login. An entry
// that cannot be read counts as on.
bool entryOn();

enum class Switch {
    Keep,   // an entry switched off by the desktop stays off (the renewal at start)
    TurnOn, // the entry is written on (the user ticked the box)
};

// Writes an entry that starts `executable`, replacing what was there as a whole (a new
// file, written out to the disk, renamed over it: a failed write leaves the old file as it
// was), creating the folder when missing. With Switch::Keep, the desktop's switch keys of
// the entry there are kept as they are. Throws std::runtime_error when it cannot be
// written, or when entryRefusal refuses the path (nothing is touched then).
void writeEntry(const QString& executable, Switch how = Switch::TurnOn);

// Why an entry cannot start `executable`, in plain words, or an empty string when it can.
// A desktop entry is UTF-8 text whose string values hold no control characters, and the
// program must be named by its absolute path; a path that is not valid Unicode, or that
// holds U+FFFD (what a file name byte that is not UTF-8 turns into when read), cannot be
// written so that the entry names that very file.
QString entryRefusal(const QString& executable);

// Removes the entry; a missing entry is no error. Throws std::runtime_error when an entry
// is there and cannot be removed.
void deleteEntry();

// The desktop entry that starts `executable`, a path that entryRefusal accepts. The
// desktop's switch keys of `kept` (the entry it replaces), when it holds them, are carried
// over with their values.
QByteArray desktopEntry(const QString& executable, const QByteArray& kept = {});

// `text` as a string value of a desktop entry, with the key file's escapes.
QString stringValue(const QString& text);

// `path` as one argument of an Exec key: quoted, with the Desktop Entry escapes.
QString execArgument(const QString& path);

// A profile integer: leading blanks, an optional sign, then decimal digits, or hexadecimal
// digits after "$", "x", "X", "0x" or "0X", and nothing after them, within 32 bits.
// Anything else gives `fallback`.
qint32 profileInt(const QByteArray& text, qint32 fallback);

// The AlwaysAutorun flag of ticker.ini in the data folder: true unless it is the integer 0.
bool alwaysAutorun(const QString& settingsFile);

// Records in ticker.ini that the user turned autostart off. Throws std::runtime_error when
// the file cannot be written.
void recordAutorunOff(const QString& settingsFile);

} // namespace quarvel::autostart
