// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The profile-file writer on an arbitrary existing file and an arbitrary key and value:
// it must not crash, and what it writes must read back as the reader reads that entry.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>

#include <cstdlib>
#include <string>

#include "files/ProfileFile.h"

namespace {
QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const QByteArray section = bytes(input.ConsumeRandomLengthString(16));
    const QByteArray key = bytes(input.ConsumeRandomLengthString(24));
    const QByteArray value = bytes(input.ConsumeRandomLengthString(64));
    const QByteArray existing = bytes(input.ConsumeRemainingBytesAsString());
    const auto written = quarvel::ProfileFile::withEntry(existing, section, key, value);
    if (!written)
        return 0;
    // A UTF-16 file is read as text of another encoding; the writer keeps its bytes.
    if (existing.startsWith("\xFF\xFE") || existing.startsWith("\xFE\xFF"))
        return 0;
    const QByteArray expected =
        quarvel::ProfileFile::fromBytes("[" + section + "]\n" + key + "=" + value + "\n")
            .readString(section, key);
    const QByteArray read =
        quarvel::ProfileFile::fromBytes(*written).readString(section, key, "\x01missing");
    if (read != expected)
        std::abort();
    return 0;
}
