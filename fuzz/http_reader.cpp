// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The HTTP response reader and the chunked body's decoder on arbitrary bytes, whole and
// split into arbitrary reads: they must not crash, and how the bytes arrive must not change
// what they make of them.
#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/HttpResponseReader.h"

using quarvel::http::ChunkedDecoder;
using quarvel::http::ResponseReader;

namespace {

struct Reading {
    ResponseReader reader;
    qsizetype taken = 0;
};

bool same(const Reading& a, const Reading& b) {
    return a.taken == b.taken && a.reader.state() == b.reader.state() &&
           a.reader.failure() == b.reader.failure() && a.reader.status() == b.reader.status() &&
           a.reader.reason() == b.reader.reason() && a.reader.location() == b.reader.location() &&
           a.reader.contentLength() == b.reader.contentLength() &&
           a.reader.chunked() == b.reader.chunked() &&
           a.reader.proxyError() == b.reader.proxyError() &&
           a.reader.proxyAuthSchemes() == b.reader.proxyAuthSchemes();
}

// What a chunked decoder makes of `bytes` in reads of `chunk` bytes.
struct Decoded {
    ChunkedDecoder decoder;
    QByteArray out;
    qsizetype taken = 0;
};
Decoded decodeInReads(QByteArrayView bytes, qsizetype chunk) {
    Decoded d;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        const QByteArrayView part = bytes.sliced(at, std::min(chunk, bytes.size() - at));
        const qsizetype taken = d.decoder.feed(part, d.out);
        if (taken > part.size())
            std::abort();
        d.taken += taken;
        if (taken < part.size())
            break; // the body ended (or failed) inside this read
    }
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte chooses the size of the reads.
    const qsizetype chunk = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));

    Reading whole;
    whole.taken = whole.reader.feed(bytes);

    Reading split;
    for (qsizetype at = 0;
         at < bytes.size() && split.reader.state() == ResponseReader::State::Header; at += chunk) {
        const QByteArrayView part =
            QByteArrayView(bytes).sliced(at, std::min(chunk, bytes.size() - at));
        const qsizetype taken = split.reader.feed(part);
        if (taken > part.size())
            std::abort();
        split.taken += taken;
        if (taken < part.size())
            break; // the header ended (or failed) inside this read
    }
    if (!same(whole, split))
        std::abort();
    // An interim answer (1xx) is never the answer: the reader reads on past it.
    if (whole.reader.state() == ResponseReader::State::Complete &&
        (whole.reader.status() < 200 || whole.reader.status() > 599))
        std::abort();

    // What follows the header, read as chunks: how it arrives must not change what is
    // decoded, and the decoded bytes are never more than the bytes read.
    const QByteArrayView rest = QByteArrayView(bytes).sliced(whole.taken);
    const Decoded once = decodeInReads(rest, rest.size() + 1);
    const Decoded parts = decodeInReads(rest, chunk);
    if (once.out != parts.out || once.taken != parts.taken ||
        once.decoder.state() != parts.decoder.state() ||
        once.decoder.failure() != parts.decoder.failure() || once.out.size() > once.taken)
        std::abort();
    return 0;
}
