// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <vector>

namespace quarvel {

// The lines of the log in the order they were added, held compactly: the log is never
// trimmed, and two lines every 30 seconds make 172,800 lines a month. Every line is a time
// text followed by one of a few messages, so a line keeps its time text as UTF-8 and the
// number of its message; each distinct message is kept once. About 18 bytes a line, with
// no step that copies what is already held: appending costs the same at any length.
//
// The text of the log is every line followed by "\n"; offsets into it count UTF-16 code
// units, as QString does.
class LogLines {
public:
    void append(const QString& time, const QString& message);

    qsizetype size() const { return static_cast<qsizetype>(m_starts.size()); }
    bool isEmpty() const { return m_starts.empty(); }

    QString at(qsizetype index) const;
    // The length of line `index`, without its line break.
    qsizetype lengthOf(qsizetype index) const;

    // The whole text: every line followed by "\n".
    QString text() const;
    // The text from `line`'s first character for `count` lines, each followed by "\n".
    QString text(qsizetype line, qsizetype count) const;

    // The length of the whole text.
    qint64 characterCount() const { return m_characters; }
    // Where line `index` begins in the text; size() gives characterCount().
    qint64 offsetOf(qsizetype index) const;
    // The line that holds the character at `offset` (its line break included); offsets at
    // or past the end give size().
    qsizetype lineAt(qint64 offset) const;

private:
    struct Entry {
        quint32 message;
        QByteArray time;
    };
    Entry entry(qsizetype index) const;

    // Per line: the message's number (7 bits a byte, the high bit set on all but the last
    // byte), then the time text in UTF-8. Blocks of a fixed size, so that growing never
    // copies what is held.
    std::deque<char> m_bytes;
    std::deque<std::uint64_t> m_starts; // where each line begins in m_bytes
    // The text offset of every kCheckpointEvery-th line, to find a line by offset quickly.
    std::vector<qint64> m_checkpoints;
    QStringList m_messages;
    QHash<QString, quint32> m_messageNumbers;
    qint64 m_characters = 0;
};

} // namespace quarvel
