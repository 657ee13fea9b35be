#include "ProfileFile.h"

#include <QFile>

#include <algorithm>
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

QByteArray trimmed(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

bool sameName(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name of a header line (already trimmed, starting with "[").
QByteArray headerName(const QByteArray& line) {
    const qsizetype close = line.indexOf(']');
    return trimmed(QByteArrayView(line).sliced(1, (close < 0 ? line.size() : close) - 1));
}

struct Split {
    QByteArray key;
    QByteArray value;
};

// An entry line's key and value, or an empty key when the line is no entry.
Split splitEntry(const QByteArray& line) {
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('['))
        return {};
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return {};
    QByteArray value = trimmed(QByteArrayView(line).sliced(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return {trimmed(QByteArrayView(line).first(equals)), value};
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

QList<QByteArray> ProfileFile::lines(const QByteArray& raw) {
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QString text;
        text.reserve((bytes.size() - 2) / 2);
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto lo = static_cast<uchar>(bytes[little ? i : i + 1]);
            const auto hi = static_cast<uchar>(bytes[little ? i + 1 : i]);
            text.append(QChar(static_cast<char16_t>(hi << 8 | lo)));
        }
        bytes = text.toUtf8();
    }
    QList<QByteArray> result;
    for (qsizetype start = 0; start <= bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        result.append(trimmed(QByteArrayView(bytes).sliced(start, end - start)));
        start = end + 1;
    }
    return result;
}

QList<ProfileFile::Line> ProfileFile::scan(const QByteArray& bytes) {
    QList<Line> result;
    int number = 0;
    for (const QByteArray& text : lines(bytes)) {
        Line line;
        line.number = ++number;
        if (text.isEmpty()) {
            line.kind = Line::Kind::Blank;
        } else if (text.startsWith(';')) {
            line.kind = Line::Kind::Comment;
        } else if (text.startsWith('[')) {
            line.kind = Line::Kind::Header;
            line.name = headerName(text);
        } else if (Split entry = splitEntry(text); !entry.key.isEmpty()) {
            line.kind = Line::Kind::Entry;
            line.name = std::move(entry.key);
            line.value = std::move(entry.value);
        } else {
            line.kind = Line::Kind::Other;
        }
        result.append(std::move(line));
    }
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
    Section* current = nullptr;
    for (Line& line : scan(bytes)) {
        if (line.kind == Line::Kind::Header) {
            // A name seen before opens nothing: its lines are skipped up to the next header.
            const bool seen =
                std::any_of(m_sections.cbegin(), m_sections.cend(),
                            [&](const Section& s) { return sameName(s.name, line.name); });
            current = nullptr;
            if (!seen) {
                m_sections.append({line.name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        if (!current || line.kind != Line::Kind::Entry)
            continue;
        bool known = false;
        for (const Entry& existing : std::as_const(current->entries))
            known = known || sameName(existing.key, line.name);
        if (!known) {
            const bool cut = line.value.size() > kMaxValue;
            line.value.truncate(kMaxValue);
            current->entries.append({line.name, line.value, cut});
        }
    }
}

const ProfileFile::Section* ProfileFile::find(const QByteArray& section) const {
    for (const Section& candidate : m_sections)
        if (sameName(candidate.name, section))
            return &candidate;
    return nullptr;
}

ProfileFile::State ProfileFile::state(const QByteArray& section) {
    load();
    if (m_fileState != State::Present)
        return m_fileState;
    const Section* found = find(section);
    if (!found)
        return State::NoSection;
    return found->entries.isEmpty() ? State::NoEntries : State::Present;
}

const QString& ProfileFile::readError() {
    load();
    return m_readError;
}

bool ProfileFile::sectionExists(const QByteArray& section) {
    return state(section) == State::Present;
}

const ProfileFile::Entry* ProfileFile::find(const QByteArray& section, const QByteArray& key) {
    load();
    if (const Section* found = find(section))
        for (const Entry& entry : found->entries)
            if (sameName(entry.key, key))
                return &entry;
    return nullptr;
}

QByteArray ProfileFile::readString(const QByteArray& section, const QByteArray& key,
                                   const QByteArray& defaultValue) {
    const Entry* entry = find(section, key);
    return entry ? entry->value : defaultValue;
}

bool ProfileFile::wasCut(const QByteArray& section, const QByteArray& key) {
    const Entry* entry = find(section, key);
    return entry && entry->cut;
}

std::optional<QByteArray> ProfileFile::withEntry(const QByteArray& bytes, const QByteArray& section,
                                                 const QByteArray& key, const QByteArray& value) {
    const auto breaksLine = [](const QByteArray& text) {
        return text.contains('\n') || text.contains('\r');
    };
    const QByteArray trimmedKey = trimmed(key);
    if (trimmedKey.isEmpty() || trimmedKey.startsWith(';') || trimmedKey.startsWith('[') ||
        key.contains('=') || breaksLine(key) || breaksLine(section) || breaksLine(value) ||
        section.contains(']') || trimmed(section) != section || trimmed(key) != key)
        return std::nullopt;

    const QByteArray eol = bytes.isEmpty() || bytes.contains("\r\n") || !bytes.contains('\n')
                               ? QByteArrayLiteral("\r\n")
                               : QByteArrayLiteral("\n");
    const QByteArray entry = key + '=' + value;

    // Lines with their ends, so that every untouched line goes back as it was.
    QList<QByteArray> raw;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        raw.append(bytes.mid(start, end - start));
        start = end;
    }
    auto content = [](const QByteArray& line, bool first) {
        QByteArray text = line.endsWith('\n') ? line.chopped(1) : line;
        if (first && text.startsWith("\xEF\xBB\xBF"))
            text.remove(0, 3);
        return trimmed(text);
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
        raw[replaceAt] = bom + trimmed(QByteArrayView(line).first(line.indexOf('='))) + '=' +
                         value + ending(raw[replaceAt]);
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
