// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LogLines.h"

#include <algorithm>

namespace quarvel {

namespace {

constexpr qsizetype kCheckpointEvery = 64;

// The length in UTF-16 code units of valid UTF-8 text: one unit per character, two for a
// character beyond the Basic Multilingual Plane (a four-byte sequence).
qsizetype utf16Length(const QByteArray& utf8) {
    qsizetype length = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            ++length;
        if (byte >= 0xF0)
            ++length;
    }
    return length;
}

} // namespace

void LogLines::append(const QString& time, const QString& message) {
    auto known = m_messageNumbers.constFind(message);
    if (known == m_messageNumbers.cend()) {
        known = m_messageNumbers.insert(message, static_cast<quint32>(m_messages.size()));
        m_messages.append(message);
    }
    // Kept as UTF-8 and measured from what was kept, so that the length and the text
    // read back agree even for a time text that is not valid UTF-16.
    const QByteArray timeText = time.toUtf8();
    if (size() % kCheckpointEvery == 0)
        m_checkpoints.push_back(m_characters);
    m_starts.push_back(m_bytes.size());
    quint32 number = known.value();
    while (number >= 0x80) {
        m_bytes.push_back(static_cast<char>(0x80 | (number & 0x7F)));
        number >>= 7;
    }
    m_bytes.push_back(static_cast<char>(number));
    m_bytes.insert(m_bytes.end(), timeText.cbegin(), timeText.cend());
    m_characters += utf16Length(timeText) + message.size() + 1;
}

LogLines::Entry LogLines::entry(qsizetype index) const {
    const auto begin = m_bytes.cbegin() + static_cast<std::ptrdiff_t>(m_starts[index]);
    const auto end = index + 1 < size()
                         ? m_bytes.cbegin() + static_cast<std::ptrdiff_t>(m_starts[index + 1])
                         : m_bytes.cend();
    auto at = begin;
    quint32 number = 0;
    for (int shift = 0; at != end; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        number |= quint32(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    QByteArray time(static_cast<qsizetype>(end - at), Qt::Uninitialized);
    std::copy(at, end, time.begin());
    return {number, time};
}

QString LogLines::at(qsizetype index) const {
    if (index < 0 || index >= size())
        return {};
    const Entry line = entry(index);
    return QString::fromUtf8(line.time) + m_messages.at(line.message);
}

qsizetype LogLines::lengthOf(qsizetype index) const {
    if (index < 0 || index >= size())
        return 0;
    const Entry line = entry(index);
    return utf16Length(line.time) + m_messages.at(line.message).size();
}

QString LogLines::text() const {
    return text(0, size());
}

QString LogLines::text(qsizetype line, qsizetype count) const {
    line = std::clamp<qsizetype>(line, 0, size());
    count = std::clamp<qsizetype>(count, 0, size() - line);
    QString text;
    text.reserve(static_cast<qsizetype>(offsetOf(line + count) - offsetOf(line)));
    for (qsizetype i = line; i < line + count; ++i) {
        const Entry entry = this->entry(i);
        text += QString::fromUtf8(entry.time);
        text += m_messages.at(entry.message);
        text += u'\n';
    }
    return text;
}

qint64 LogLines::offsetOf(qsizetype index) const {
    if (index <= 0)
        return 0;
    if (index >= size())
        return m_characters;
    const qsizetype checkpoint = index / kCheckpointEvery;
    qint64 offset = m_checkpoints[static_cast<size_t>(checkpoint)];
    for (qsizetype i = checkpoint * kCheckpointEvery; i < index; ++i)
        offset += lengthOf(i) + 1;
    return offset;
}

qsizetype LogLines::lineAt(qint64 offset) const {
    if (offset < 0)
        return 0;
    if (offset >= m_characters)
        return size();
    const auto after = std::upper_bound(m_checkpoints.cbegin(), m_checkpoints.cend(), offset);
    qsizetype line = static_cast<qsizetype>(after - m_checkpoints.cbegin() - 1) * kCheckpointEvery;
    qint64 start = m_checkpoints[static_cast<size_t>(line / kCheckpointEvery)];
    for (;;) {
        const qint64 next = start + lengthOf(line) + 1;
        if (offset < next)
            return line;
        start = next;
        ++line;
    }
}

} // namespace quarvel
