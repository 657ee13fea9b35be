// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TextCodec.h"

namespace quarvel {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five unassigned ones map to the C1 controls of the
// same value, as Windows itself maps them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence at `i`, 0 when there is none, -1 when the bytes end
// inside an otherwise valid sequence.
int sequenceAt(const QByteArray& bytes, qsizetype i) {
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if (i + k >= bytes.size())
            return -1;
        const unsigned char next = byte(i + k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

qsizetype validUtf8Prefix(const QByteArray& bytes) {
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = sequenceAt(bytes, i);
        if (length <= 0)
            break;
        i += length;
    }
    return i;
}

bool readsAsUtf8(const QByteArray& bytes, bool wasCut) {
    const qsizetype valid = validUtf8Prefix(bytes);
    return valid == bytes.size() || (wasCut && sequenceAt(bytes, valid) < 0);
}

QString decodeInfoText(const QByteArray& bytes, bool wasCut) {
    if (readsAsUtf8(bytes, wasCut))
        return QString::fromUtf8(bytes.constData(), validUtf8Prefix(bytes));
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(byte >= 0x80 && byte < 0xA0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte));
    }
    return text;
}

} // namespace quarvel
