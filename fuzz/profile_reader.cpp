// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The profile-file reader on arbitrary file contents: it must not crash, every value must
// respect the 2047-byte cut, and presence must agree with what can be read.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "files/ProfileFile.h"
#include "info/InfoKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    quarvel::ProfileFile file = quarvel::ProfileFile::fromBytes(bytes);
    const bool present = file.sectionExists(quarvel::info::kSection);
    bool anyValue = false;
    for (const QByteArray& key : quarvel::info::allKeys()) {
        const QByteArray value = file.readString(quarvel::info::kSection, key, "\x01missing");
        if (value.size() > quarvel::ProfileFile::kMaxValue && value != "\x01missing")
            std::abort();
        anyValue = anyValue || value != "\x01missing";
    }
    if (anyValue && !present)
        std::abort(); // a value read from a section that does not count as present
    const auto lines = quarvel::ProfileFile::scan(bytes);
    if (lines.size() != quarvel::ProfileFile::lines(bytes).size())
        std::abort();
    return 0;
}
