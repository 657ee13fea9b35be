#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>
#include <stdexcept>

#include "ProfileFile.h"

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

QByteArray desktopEntry(const QString& executable) {
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Quarvel\n"
                             "Comment=Information ticker\n") +
           "Exec=" + execArgument(executable).toUtf8() + "\n" +
           // A desktop skips the entry once the program is gone (removed with its package),
           // rather than failing to start it at every login.
           "TryExec=" + stringValue(executable).toUtf8() + "\n" +
           QByteArrayLiteral("Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n");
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

void writeEntry(const QString& executable) {
    if (const QString refusal = entryRefusal(executable); !refusal.isEmpty())
        throw std::runtime_error(QStringLiteral("The autostart entry cannot be written: %1.")
                                     .arg(refusal)
                                     .toStdString());
    if (!openFolder())
        throw std::runtime_error(QStringLiteral("The autostart folder %1 cannot be created.")
                                     .arg(folder())
                                     .toStdString());
    QSaveFile file(entryPath());
    const QByteArray entry = desktopEntry(executable);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("The autostart entry %1 cannot be written: %2")
                                     .arg(entryPath(), file.errorString())
                                     .toStdString());
}

void deleteEntry() {
    QFile::remove(entryPath());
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
