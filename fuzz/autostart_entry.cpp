// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The autostart entry for an arbitrary executable path: either the path is refused with a
// reason, or the entry is one the Desktop Entry rules accept and both its Exec value,
// unquoted by those rules, and its TryExec string are exactly that path. The entry is read back
// here by a small reader of those rules: UTF-8 text of key=value lines under [Desktop Entry];
// string values without control characters and with the escapes \s \n \t \r \\; then the Exec
// quoting: arguments apart by blanks, a quoted one with \" \` \$ \\ as escapes, an unquoted one
// without reserved characters, and %% for a literal %.
//
// The first byte chooses how the rest becomes a path: as a file name's bytes, decoded as the
// program decodes its own path, or as UTF-16 code units (any QString, broken ones too).
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "desktop/Autostart.h"

namespace as = quarvel::autostart;

namespace {

[[noreturn]] void fail(const char* what, const QByteArray& detail = {}) {
    std::fprintf(stderr, "autostart entry: %s\n%s\n", what, detail.constData());
    std::abort();
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The escapes of a string value.
std::optional<QString> unescaped(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// The arguments of an Exec value, unquoted, with %% made %; nothing for a value the
// rules reject (a field code is rejected too: the entry has none).
std::optional<QStringList> execArguments(const QString& exec) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList arguments;
    qsizetype i = 0;
    while (i < exec.size()) {
        if (exec[i] == u' ') {
            ++i;
            continue;
        }
        QString argument;
        if (exec[i] == u'"') {
            bool closed = false;
            for (++i; i < exec.size(); ++i) {
                const QChar c = exec[i];
                if (c == u'"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (c == u'`' || c == u'$')
                    return std::nullopt; // must be escaped inside quotes
                if (c == u'\\') {
                    if (++i == exec.size())
                        return std::nullopt;
                    const QChar escaped = exec[i];
                    if (escaped != u'"' && escaped != u'`' && escaped != u'$' && escaped != u'\\')
                        return std::nullopt;
                    argument += escaped;
                    continue;
                }
                argument += c;
            }
            if (!closed || (i < exec.size() && exec[i] != u' '))
                return std::nullopt;
        } else {
            for (; i < exec.size() && exec[i] != u' '; ++i) {
                if (reserved.contains(exec[i]))
                    return std::nullopt;
                argument += exec[i];
            }
        }
        QString literal;
        for (qsizetype k = 0; k < argument.size(); ++k) {
            if (argument[k] != u'%') {
                literal += argument[k];
                continue;
            }
            if (k + 1 == argument.size() || argument[k + 1] != u'%')
                return std::nullopt;
            literal += u'%';
            ++k;
        }
        arguments.append(literal);
    }
    return arguments;
}

struct Programs {
    QString exec;
    QString tryExec;
};

// The Exec value's program and the TryExec string, read as a desktop entry's reader would;
// fails on any entry the rules do not accept.
Programs programsOf(const QByteArray& entry) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(entry);
    if (utf8.hasError() || entry.contains('\0'))
        fail("the entry is not UTF-8 text", entry);
    if (!text.endsWith(u'\n'))
        fail("the entry's last line has no line end", entry);
    QHash<QString, QString> keys;
    bool inGroup = false;
    for (const QString& line : text.chopped(1).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (line != QLatin1String("[Desktop Entry]") || inGroup)
                fail("a group other than one [Desktop Entry]", entry);
            inGroup = true;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals <= 0)
            fail("a line that is neither a group, a comment nor key=value", entry);
        const QString key = line.first(equals).trimmed();
        for (const QChar c : key)
            if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-')
                fail("a key of other characters than A-Za-z0-9-", entry);
        QString value = line.sliced(equals + 1);
        while (value.startsWith(u' '))
            value.remove(0, 1);
        for (const char32_t c : value.toUcs4())
            if (isControl(c))
                fail("a value holds a control character", entry);
        const std::optional<QString> string = unescaped(value);
        if (!string)
            fail("a value holds an escape the rules do not know", entry);
        for (const char32_t c : string->toUcs4())
            if (isControl(c))
                fail("a string value holds an escaped control character", entry);
        if (keys.contains(key))
            fail("a key given twice", entry);
        keys.insert(key, *string);
    }
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application") ||
        keys.value(QStringLiteral("Name")).isEmpty() || !keys.contains(QStringLiteral("Exec")))
        fail("the entry lacks Type=Application, a Name or an Exec", entry);
    const std::optional<QStringList> arguments = execArguments(keys.value(QStringLiteral("Exec")));
    if (!arguments)
        fail("the Exec value breaks the quoting rules", entry);
    if (arguments->size() != 1)
        fail("the Exec value is not exactly one argument", entry);
    if (!keys.contains(QStringLiteral("TryExec")))
        fail("the entry lacks a TryExec", entry);
    return {arguments->first(), keys.value(QStringLiteral("TryExec"))};
}

bool isPlainPath(const QString& path) {
    if (!path.startsWith(u'/'))
        return false;
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool asFileName = data[0] % 2 == 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString path =
        asFileName ? QFile::decodeName(bytes)
                   : QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);

    const QString refusal = as::entryRefusal(path);
    if (!refusal.isEmpty()) {
        if (isPlainPath(path))
            fail("a plain absolute path refused", path.toUtf8());
        return 0;
    }
    const auto [program, tryExec] = programsOf(as::desktopEntry(path));
    if (program != path)
        fail("the Exec program is not the path", program.toUtf8() + "\n" + path.toUtf8());
    if (tryExec != path)
        fail("the TryExec program is not the path", tryExec.toUtf8() + "\n" + path.toUtf8());
    // The entry names that very file: its name's bytes come back unchanged.
    if (asFileName && QFile::encodeName(program) != bytes)
        fail("the Exec program names another file than the path's bytes", bytes);
    return 0;
}
