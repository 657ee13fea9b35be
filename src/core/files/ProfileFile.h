// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quarvel {

// Profile (INI) files read and written the way the Windows profile functions do, since the
// info file is written by people who test it on Windows:
//
// Reading
// - The text is split into lines at LF; a CR before the LF, and blanks (spaces, tabs) at
//   both ends of a line, are dropped. A UTF-8 byte-order mark at the start is skipped; a
//   file that starts with a UTF-16 byte-order mark is read as UTF-16 and its values given
//   as UTF-8.
// - A line whose first character is ";" is a comment. A line that starts with "[" is a
//   section header; the name is what stands between the brackets, blanks dropped (a header
//   without "]" takes the rest of the line).
// - Every other line with a "=" is an entry: the key is the text before the first "=", the
//   value the rest of the line, each without blanks at its ends. A value wrapped in one
//   pair of matching quotes (" or ') loses them. Lines without "=", lines with an empty
//   key and entries before the first header are no entries.
// - Section and key names match without regard to ASCII case. Only the first section of a
//   name is read: a later section with the same name, in any case, is skipped whole, so its
//   keys are not found and its entries do not make the section present. Of two entries
//   with the same key, the first wins.
// - Values are passed on byte for byte, cut to their first 2047 bytes. A missing key reads
//   as the default the caller gives.
// - A section is present when it holds at least one entry. A missing, unreadable or empty
//   file has no sections. A file that another check holds locked (flock) while it writes
//   it counts as unreadable.
// - The file is read once per reader, at its first question, and nothing is kept after
//   the reader is gone: every reader sees the file as it is on disk then.
// - Reading takes time in proportion to the file's size, however many keys it holds: names
//   are looked up, not compared with every name before them.
//
// Writing one key
// - A missing file is created with just the section header and the entry.
// - In an existing file the key's first entry in the section is replaced in place, or,
//   when the section has no such key, the entry is added after the section's last entry; a
//   missing section is appended at the end. Of a section that appears twice, only the first
//   is written, as only the first is read. Every other line is kept byte for byte, and new
//   lines use the file's own line ends (CR LF for a new file).
// - The file is replaced as a whole (a new file renamed over it), so a crash never leaves
//   half a file.
class ProfileFile {
public:
    static constexpr qsizetype kMaxValue = 2047;

    // Why a section is, or is not, there; for people who ask.
    enum class State { Present, Missing, Unreadable, Locked, NoSection, NoEntries };

    // Keeps the path; touches no file.
    explicit ProfileFile(QString path);
    // A reader of the given file contents, as if read from disk.
    static ProfileFile fromBytes(const QByteArray& bytes);

    bool sectionExists(const QByteArray& section);
    QByteArray readString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& defaultValue = {});
    // Whether readString gives the key's value cut to kMaxValue bytes: a value of exactly
    // kMaxValue bytes may be whole, and only the reader knows.
    bool wasCut(const QByteArray& section, const QByteArray& key);
    // The value readString reads, as the file has it, before the cut: for people who write
    // the file.
    QByteArray readWhole(const QByteArray& section, const QByteArray& key,
                         const QByteArray& defaultValue = {});

    State state(const QByteArray& section);
    // The system's words for a file that could not be read; empty otherwise.
    const QString& readError();

    // Writes `key`=`value` into `section` of the file at `path`. Returns false with a
    // sentence in `error` when the file cannot be read or written, or when the key or value
    // cannot be written as one entry (a line end in either, a "=" in the key).
    static bool writeString(const QString& path, const QByteArray& section, const QByteArray& key,
                            const QByteArray& value, QString* error = nullptr);

    // The contents of a file `existing` after writing `key`=`value` into `section`, by the
    // rules above; nullopt when they cannot be written as one entry.
    static std::optional<QByteArray> withEntry(const QByteArray& existing,
                                               const QByteArray& section, const QByteArray& key,
                                               const QByteArray& value);

    // The lines of `bytes`, as the reader sees them: the byte-order mark handled, each line
    // without its end and its outer blanks.
    static QList<QByteArray> lines(const QByteArray& bytes);

    // One line of a file as the reader understands it.
    struct Line {
        enum class Kind { Blank, Comment, Header, Entry, Other };
        int number = 0; // from 1
        Kind kind = Kind::Blank;
        QByteArray name;  // the section of a header, the key of an entry
        QByteArray value; // the value of an entry, quotes removed, not yet cut
    };
    // Every line of `bytes` by the reading rules above.
    static QList<Line> scan(const QByteArray& bytes);

private:
    // An entry's section (its number among the sections read) and key, in lower case.
    using EntryName = std::pair<qsizetype, QByteArray>;

    void load();
    void parse(const QByteArray& bytes);
    // The number of the section read under that name, -1 when there is none.
    qsizetype find(const QByteArray& section) const;
    const QByteArray* find(const QByteArray& section, const QByteArray& key);

    QString m_path;
    bool m_loaded = false;
    State m_fileState = State::Missing;
    QString m_readError;
    QHash<QByteArray, qsizetype> m_sections; // by name in lower case: the first of each name
    QList<qsizetype> m_entryCounts;          // of each section read
    QHash<EntryName, QByteArray> m_entries;  // the first entry of each key, its value whole
};

} // namespace quarvel
