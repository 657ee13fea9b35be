#pragma once

#include <QByteArray>
#include <QString>

// Starting the ticker at login: one XDG autostart entry named "Tolvane"
// ($XDG_CONFIG_HOME/autostart/Tolvane.desktop, by default ~/.config/autostart/). Only
// its presence counts: a file of any content there is an entry.
namespace quarvel::autostart {

// The autostart folder, by the XDG base directory rules.
QString folder();
QString entryPath();

// Creates the autostart folder when it is missing; false when it cannot be created.
bool openFolder();

bool entryExists();

// Writes an entry that starts `executable`, replacing what was there as a whole (a new
// file renamed over it), creating the folder when missing. Throws std::runtime_error when
// it cannot be written.
void writeEntry(const QString& executable);

// Removes the entry; a missing entry is no error, and the outcome is not examined.
void deleteEntry();

// The desktop entry that starts `executable`.
QByteArray desktopEntry(const QString& executable);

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
