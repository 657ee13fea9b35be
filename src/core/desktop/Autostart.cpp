// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unistd.h>

#include "files/Paths.h"
#include "files/ProfileFile.h"

namespace quarvel::autostart {

QString folder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/autostart"));
}

QString entryPath() {
    return folder() + QStringLiteral("/Tolvane.desktop");
}

bool openFolder() {
    return QDir().mkpath(folder());
}

bool entryExists() {
    return QFileInfo::exists(entryPath()) || QFileInfo(entryPath()).isSymLink();
}

QString stringValue(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    // A reader drops blanks at the start of a value; an escaped one stays.
    if (escaped.startsWith(u' '))
        escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

QString execArgument(const QString& path) {
    // Inside double quotes, ", `, $ and \ are escaped with a backslash; a literal % is
    // written %%; then the string escapes of the key file apply (\ as \\, line ends).
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return stringValue(u'"' + quoted.replace(u'%', QStringLiteral("%%")) + u'"');
}

namespace {

constexpr char kHidden[] = "Hidden";
constexpr char kGnomeEnabled[] = "X-GNOME-Autostart-enabled";

// The value of `key` in the [Desktop Entry] group of `entry`, as written (blanks around the
// "=" dropped), or a null array when the group does not hold it.
QByteArray entryValue(const QByteArray& entry, QByteArrayView key) {
    bool inGroup = false;
    QByteArray value;
    for (const QByteArray& raw : entry.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && line.first(equals).trimmed() == key)
            value = line.sliced(equals + 1).trimmed(); // the last one holds
    }
    return value;
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool switchedOff(const QByteArray& entry) {
    return entryValue(entry, kHidden) == "true" || entryValue(entry, kGnomeEnabled) == "false";
}

bool entryOn() {
    if (!entryExists())
        return false;
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return !switchedOff(file.readAll());
}

QByteArray desktopEntry(const QString& executable, const QByteArray& kept) {
    QByteArray entry = QByteArrayLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quarvel\n"
                                         "Comment=Information ticker\n") +
                       "Exec=" + execArgument(executable).toUtf8() + "\n" +
                       // A desktop skips the entry once the program is gone (removed with its
                       // package), rather than failing to start it at every login.
                       "TryExec=" + stringValue(executable).toUtf8() + "\n" +
                       QByteArrayLiteral("Terminal=false\n");
    const QByteArray enabled = entryValue(kept, kGnomeEnabled);
    entry += QByteArray(kGnomeEnabled) + '=' + (enabled.isNull() ? "true" : enabled) + '\n';
    if (const QByteArray hidden = entryValue(kept, kHidden); !hidden.isNull())
        entry += QByteArray(kHidden) + '=' + hidden + '\n';
    return entry;
}

QString entryRefusal(const QString& executable) {
    static const QString rename = QStringLiteral(
        "; rename the folders or the file so that the path is UTF-8 text without control "
        "characters");
    if (executable.isEmpty())
        return QStringLiteral("the program's path is empty");
    if (!executable.isValidUtf16())
        return QStringLiteral("the program's path is not valid Unicode text") + rename;
    for (const QChar c : executable) {
        if (c == QChar::ReplacementCharacter)
            return QStringLiteral("the program's path holds a byte that is not UTF-8 text") +
                   rename;
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("the program's path holds the control character U+%1")
                       .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0')) +
                   rename;
    }
    if (!executable.startsWith(u'/'))
        return QStringLiteral("the program's path \"%1\" is not absolute").arg(executable);
    return {};
}

void writeEntry(const QString& executable, Switch how) {
    QString error;
    if (const QString refusal = entryRefusal(executable); !refusal.isEmpty())
        throw std::runtime_error(QStringLiteral("The autostart entry cannot be written: %1.")
                                     .arg(refusal)
                                     .toStdString());
    if (!openFolder())
        throw std::runtime_error(QStringLiteral("The autostart folder %1 cannot be created.")
                                     .arg(folder())
                                     .toStdString());
    QByteArray kept;
    if (how == Switch::Keep && entryExists()) {
        // Not knowing whether the desktop turned it off, leave the entry as it is.
        QFile old(entryPath());
        if (!old.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("The autostart entry %1 cannot be read: %2")
                                         .arg(entryPath(), old.errorString())
                                         .toStdString());
        kept = old.readAll();
    }
    const QByteArray entry = desktopEntry(executable, kept);
    if (!writeWhole(entryPath(), entry, &error))
        throw std::runtime_error(QStringLiteral("The autostart entry %1 cannot be written: %2")
                                     .arg(entryPath(), error)
                                     .toStdString());
}

void deleteEntry() {
    if (::unlink(QFile::encodeName(entryPath()).constData()) != 0 && errno != ENOENT)
        throw std::runtime_error(QStringLiteral("The autostart entry %1 cannot be removed: %2")
                                     .arg(entryPath(), systemError())
                                     .toStdString());
}

qint32 profileInt(const QByteArray& text, qint32 fallback) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return fallback;
    // Hexadecimal takes the full 32 bits (as two's complement), decimal the signed range.
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return fallback;
        value = value * base + digit;
        if (value > limit)
            return fallback;
    }
    if (base == 16)
        value = static_cast<qint32>(static_cast<quint32>(value));
    return static_cast<qint32>(negative ? -value : value);
}

bool alwaysAutorun(const QString& settingsFile) {
    ProfileFile settings(settingsFile);
    return profileInt(settings.readString("Main", "AlwaysAutorun"), 1) != 0;
}

void recordAutorunOff(const QString& settingsFile) {
    QString error;
    if (!ProfileFile::writeString(settingsFile, "Main", "AlwaysAutorun", "0", &error))
        throw std::runtime_error(error.toStdString());
}

} // namespace quarvel::autostart
