// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProfileFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "Paths.h"

namespace quarvel {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool sameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A name as it is looked up: in lower case, as names match without regard to ASCII case.
QByteArray lookupName(QByteArrayView name) {
    return name.toByteArray().toLower();
}

// The name of a header line (already trimmed, starting with "[").
QByteArrayView headerName(QByteArrayView line) {
    const qsizetype close = line.indexOf(']');
    return trimmed(line.sliced(1, (close < 0 ? line.size() : close) - 1));
}

struct Split {
    QByteArrayView key;
    QByteArrayView value;
};

// An entry line's key and value, or an empty key when the line is no entry.
Split splitEntry(QByteArrayView line) {
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('['))
        return {};
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return {};
    QByteArrayView value = trimmed(line.sliced(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return {trimmed(line.first(equals)), value};
}

// The text of `raw` as the reader reads it: a UTF-8 byte-order mark skipped, a UTF-16 file
// given as UTF-8.
QByteArray readerText(const QByteArray& raw) {
    if (raw.startsWith("\xEF\xBB\xBF"))
        return raw.sliced(3);
    if (!raw.startsWith("\xFF\xFE") && !raw.startsWith("\xFE\xFF"))
        return raw;
    const bool little = raw.startsWith("\xFF\xFE");
    QString text;
    text.reserve((raw.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < raw.size(); i += 2) {
        const auto lo = static_cast<uchar>(raw[little ? i : i + 1]);
        const auto hi = static_cast<uchar>(raw[little ? i + 1 : i]);
        text.append(QChar(static_cast<char16_t>(hi << 8 | lo)));
    }
    return text.toUtf8();
}

// Calls `each` with every line of `text`, without its end and its outer blanks.
template <typename Each> void eachLine(QByteArrayView text, Each&& each) {
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        each(trimmed(text.sliced(start, end - start)));
        start = end + 1;
    }
}

// The kind of a line (already trimmed), and its name and value.
ProfileFile::Line::Kind kindOf(QByteArrayView text, Split& split) {
    using Kind = ProfileFile::Line::Kind;
    if (text.isEmpty())
        return Kind::Blank;
    if (text.startsWith(';'))
        return Kind::Comment;
    if (text.startsWith('[')) {
        split = {headerName(text), {}};
        return Kind::Header;
    }
    split = splitEntry(text);
    if (!split.key.isEmpty())
        return Kind::Entry;
    split = {};
    return Kind::Other;
}

// Reads the whole file unless another process or check holds it locked for writing.
ProfileFile::State readLocked(const QString& path, QByteArray& bytes, QString& error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ProfileFile::State::Missing;
        error = QString::fromLocal8Bit(std::strerror(errno));
        return ProfileFile::State::Unreadable;
    }
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK)
            return ProfileFile::State::Locked;
        error = QString::fromLocal8Bit(std::strerror(code));
        return ProfileFile::State::Unreadable;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return ProfileFile::State::Unreadable;
        }
        break;
    }
    ::close(fd);
    return ProfileFile::State::Present;
}

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {}

QList<QByteArray> ProfileFile::lines(const QByteArray& bytes) {
    QList<QByteArray> result;
    eachLine(readerText(bytes),
             [&result](QByteArrayView line) { result.append(line.toByteArray()); });
    return result;
}

QList<ProfileFile::Line> ProfileFile::scan(const QByteArray& bytes) {
    QList<Line> result;
    const QByteArray text = readerText(bytes);
    eachLine(text, [&result](QByteArrayView content) {
        Line line;
        line.number = static_cast<int>(result.size()) + 1;
        Split split;
        line.kind = kindOf(content, split);
        line.name = split.key.toByteArray();
        line.value = split.value.toByteArray();
        result.append(std::move(line));
    });
    return result;
}

ProfileFile ProfileFile::fromBytes(const QByteArray& bytes) {
    ProfileFile file({});
    file.m_loaded = true;
    file.m_fileState = State::Present;
    file.parse(bytes);
    return file;
}

void ProfileFile::load() {
    if (m_loaded)
        return;
    m_loaded = true;
    QByteArray bytes;
    m_fileState = readLocked(m_path, bytes, m_readError);
    if (m_fileState == State::Present)
        parse(bytes);
}

void ProfileFile::parse(const QByteArray& bytes) {
    // Names are looked up in lower case, so that a file of many keys reads in time that grows
    // with its size: each new key is one look-up, not a comparison with every key before it.
    qsizetype current = -1; // the section the lines belong to; -1 where they are skipped
    const QByteArray text = readerText(bytes);
    eachLine(text, [&](QByteArrayView content) {
        Split split;
        const Line::Kind kind = kindOf(content, split);
        if (kind == Line::Kind::Header) {
            // A name seen before opens nothing: its lines are skipped up to the next header.
            QByteArray name = lookupName(split.key);
            current = -1;
            if (!m_sections.contains(name)) {
                current = m_entryCounts.size();
                m_sections.emplace(std::move(name), current);
                m_entryCounts.append(0);
            }
        } else if (kind == Line::Kind::Entry && current >= 0) {
            EntryName key{current, lookupName(split.key)};
            if (!m_entries.contains(key)) {
                m_entries.emplace(std::move(key), split.value.toByteArray());
                ++m_entryCounts[current];
            }
        }
    });
}

qsizetype ProfileFile::find(const QByteArray& section) const {
    return m_sections.value(lookupName(section), -1);
}

ProfileFile::State ProfileFile::state(const QByteArray& section) {
    load();
    if (m_fileState != State::Present)
        return m_fileState;
    const qsizetype found = find(section);
    if (found < 0)
        return State::NoSection;
    return m_entryCounts[found] == 0 ? State::NoEntries : State::Present;
}

const QString& ProfileFile::readError() {
    load();
    return m_readError;
}

bool ProfileFile::sectionExists(const QByteArray& section) {
    return state(section) == State::Present;
}

const QByteArray* ProfileFile::find(const QByteArray& section, const QByteArray& key) {
    load();
    const qsizetype found = find(section);
    if (found < 0)
        return nullptr;
    const auto entry = m_entries.constFind({found, lookupName(key)});
    return entry == m_entries.cend() ? nullptr : &*entry;
}

QByteArray ProfileFile::readString(const QByteArray& section, const QByteArray& key,
                                   const QByteArray& defaultValue) {
    const QByteArray* value = find(section, key);
    return value ? value->left(kMaxValue) : defaultValue;
}

bool ProfileFile::wasCut(const QByteArray& section, const QByteArray& key) {
    const QByteArray* value = find(section, key);
    return value && value->size() > kMaxValue;
}

QByteArray ProfileFile::readWhole(const QByteArray& section, const QByteArray& key,
                                  const QByteArray& defaultValue) {
    const QByteArray* value = find(section, key);
    return value ? *value : defaultValue;
}

std::optional<QByteArray> ProfileFile::withEntry(const QByteArray& existing,
                                                 const QByteArray& section, const QByteArray& key,
                                                 const QByteArray& value) {
    const auto breaksLine = [](const QByteArray& text) {
        return text.contains('\n') || text.contains('\r');
    };
    const QByteArrayView trimmedKey = trimmed(key);
    if (trimmedKey.isEmpty() || trimmedKey.startsWith(';') || trimmedKey.startsWith('[') ||
        key.contains('=') || breaksLine(key) || breaksLine(section) || breaksLine(value) ||
        section.contains(']') || trimmed(section) != QByteArrayView(section) ||
        trimmed(key) != QByteArrayView(key))
        return std::nullopt;

    const QByteArray eol =
        existing.isEmpty() || existing.contains("\r\n") || !existing.contains('\n')
            ? QByteArrayLiteral("\r\n")
            : QByteArrayLiteral("\n");
    const QByteArray entry = key + '=' + value;

    // Lines with their ends, so that every untouched line goes back as it was.
    QList<QByteArray> raw;
    for (qsizetype start = 0; start < existing.size();) {
        const qsizetype newline = existing.indexOf('\n', start);
        const qsizetype end = newline < 0 ? existing.size() : newline + 1;
        raw.append(existing.mid(start, end - start));
        start = end;
    }
    auto content = [](const QByteArray& line, bool first) {
        QByteArray text = line.endsWith('\n') ? line.chopped(1) : line;
        if (first && text.startsWith("\xEF\xBB\xBF"))
            text.remove(0, 3);
        return trimmed(text).toByteArray();
    };
    auto ending = [](const QByteArray& line) {
        return line.endsWith("\r\n") ? QByteArrayLiteral("\r\n")
               : line.endsWith('\n') ? QByteArrayLiteral("\n")
                                     : QByteArray();
    };

    qsizetype sectionAt = -1; // header line of the section
    qsizetype lastEntry = -1; // last non-blank line inside it
    qsizetype replaceAt = -1;
    for (qsizetype i = 0; i < raw.size() && replaceAt < 0; ++i) {
        const QByteArray line = content(raw[i], i == 0);
        if (line.startsWith('[')) {
            if (sectionAt >= 0)
                break; // past the end of our section
            if (sameName(headerName(line), section)) {
                sectionAt = i;
                lastEntry = i;
            }
            continue;
        }
        if (sectionAt < 0 || line.isEmpty())
            continue;
        lastEntry = i;
        const Split split = splitEntry(line);
        if (!split.key.isEmpty() && sameName(split.key, key))
            replaceAt = i;
    }

    if (replaceAt >= 0) {
        const QByteArray line = content(raw[replaceAt], replaceAt == 0);
        const QByteArray bom =
            replaceAt == 0 && raw[0].startsWith("\xEF\xBB\xBF") ? raw[0].first(3) : QByteArray();
        raw[replaceAt] = bom +
                         trimmed(QByteArrayView(line).first(line.indexOf('='))).toByteArray() +
                         '=' + value + ending(raw[replaceAt]);
    } else if (sectionAt >= 0) {
        if (ending(raw[lastEntry]).isEmpty())
            raw[lastEntry] += eol;
        raw.insert(lastEntry + 1, entry + eol);
    } else {
        if (!raw.isEmpty() && ending(raw.last()).isEmpty())
            raw.last() += eol;
        raw.append('[' + section + ']' + eol);
        raw.append(entry + eol);
    }
    return raw.join();
}

bool ProfileFile::writeString(const QString& path, const QByteArray& section, const QByteArray& key,
                              const QByteArray& value, QString* error) {
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    QByteArray bytes;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1 cannot be read: %2").arg(path, existing.errorString()));
        bytes = existing.readAll();
        existing.close();
    }
    const std::optional<QByteArray> written = withEntry(bytes, section, key, value);
    if (!written)
        return fail(QStringLiteral("The key or value cannot be written as one entry."));
    QString why;
    if (!writeWhole(path, *written, &why))
        return fail(QStringLiteral("%1 cannot be written: %2").arg(path, why));
    return true;
}

} // namespace quarvel
