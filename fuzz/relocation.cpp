// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The relocation step on an arbitrary current address and an arbitrary Location value: it
// refuses with a reason, or the request it leads to is well formed (a request line of one
// line, no control bytes, no blank inside the target, a target that starts with "/"), goes
// over http or https, and names in Host a host name or address literal and nothing else.
// The request must also be stable: given back as an absolute address, or its target as a
// path, it leads to the very same request.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/HttpClient.h"
#include "net/Relocation.h"

using quarvel::http::HttpClient;
using quarvel::http::Relocation;
using quarvel::http::relocation;

namespace {

[[noreturn]] void fail(const char* what, const QByteArray& detail = {}) {
    std::fprintf(stderr, "relocation: %s\n%s\n", what, detail.constData());
    std::abort();
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A host name (dot-separated labels of letters, digits, "-" and "_", a final dot allowed)
// or a dotted IPv4 address, which has the same letters.
bool isName(QByteArrayView name) {
    if (name.endsWith('.'))
        name.chop(1);
    if (name.isEmpty())
        return false;
    for (const QByteArrayView label : QByteArray(name.toByteArray()).split('.')) {
        if (label.isEmpty())
            return false;
        for (const char c : label)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '-' ||
                  c == '_'))
                return false;
    }
    return true;
}

bool isIpv6Literal(QByteArrayView literal) {
    if (!literal.startsWith('[') || !literal.endsWith(']') || !literal.contains(':'))
        return false;
    for (const char c : literal.sliced(1, literal.size() - 2))
        if (!(isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
              c == '.'))
            return false;
    return true;
}

// RFC 9112 Host = uri-host [ ":" port ], the port only when it is not the scheme's default.
bool isHostValue(QByteArrayView value, bool secure) {
    QByteArrayView host = value;
    const qsizetype colon = value.lastIndexOf(':');
    if (colon >= 0 && colon > value.lastIndexOf(']')) {
        host = value.first(colon);
        const QByteArrayView port = value.sliced(colon + 1);
        if (port.isEmpty() || port.size() > 5 || port.startsWith('0'))
            return false;
        for (const char c : port)
            if (!isDigit(c))
                return false;
        const int number = port.toInt();
        if (number < 1 || number > 65535 || number == (secure ? 443 : 80))
            return false;
    }
    return host.startsWith('[') ? isIpv6Literal(host) : isName(host);
}

// The request target (from the request line) and the Host value, or a failure.
struct Request {
    QByteArray target;
    QByteArray host;
};

Request check(const QByteArray& request, bool secure) {
    if (!request.endsWith("\r\n\r\n"))
        fail("the request does not end with an empty line", request);
    QList<QByteArray> lines = request.chopped(4).split('\n');
    for (QByteArray& line : lines) {
        if (!line.endsWith('\r') && &line != &lines.last())
            fail("a request line ends in a bare LF", request);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.contains('\r'))
            fail("a bare CR inside a request line", request);
    }
    if (lines.size() != 5 || !lines[1].startsWith("Accept: ") ||
        !lines[2].startsWith("User-Agent: ") || !lines[3].startsWith("Host: ") ||
        lines[4] != "Pragma: no-cache")
        fail("the request does not have its five header lines", request);
    const QByteArray& first = lines[0];
    if (!first.startsWith("GET ") || !first.endsWith(" HTTP/1.0"))
        fail("the request line is not GET ... HTTP/1.0", request);
    Request parts{first.sliced(4, first.size() - 4 - 9), lines[3].sliced(6)};
    if (!parts.target.startsWith('/'))
        fail("the target does not start with /", request);
    for (const char c : parts.target)
        if (c <= ' ' || c >= 0x7F || c == '#')
            fail("the target holds a blank, a control byte, a byte above 127 or a #", request);
    if (!isHostValue(parts.host, secure))
        fail("the Host line is not a host name or address literal", request);
    return parts;
}

// A path of letters, digits, "/", "-" and "_"; "//" begins a host, not a path.
bool isPlain(QByteArrayView location) {
    if (location.isEmpty() || location.startsWith("//"))
        return false;
    for (const char c : location)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '/' ||
              c == '-' || c == '_'))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HttpClient* client = new HttpClient; // only its request bytes are used
    FuzzedDataProvider input(data, size);
    const std::string currentText = input.ConsumeRandomLengthString(160);
    const std::string locationText = input.ConsumeRemainingBytesAsString();
    const QUrl current(QString::fromUtf8(currentText.data(), qsizetype(currentText.size())));
    const QByteArray location(locationText.data(), qsizetype(locationText.size()));

    const Relocation step = relocation(current, location);
    if (step.refused()) {
        if (step.next.isValid() && !step.next.isEmpty())
            fail("a refusal that carries an address");
        // A plain path is followed wherever the current address itself can be.
        if (isPlain(location) && !relocation(current, "/").refused())
            fail("a plain path refused", location);
        return 0;
    }
    if (!step.refusal.isEmpty())
        fail("an address with a refusal");
    const QUrl& next = step.next;
    const QString scheme = next.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        fail("the next address is neither http nor https", next.toEncoded());
    if (next.hasFragment())
        fail("the next address keeps a fragment", next.toEncoded());
    const bool secure = scheme == QLatin1String("https");
    const QByteArray request = client->requestFor(next);
    const Request parts = check(request, secure);

    // Stable: the same request again from its own parts.
    const QByteArray absolute = scheme.toLatin1() + "://" + parts.host + parts.target;
    const Relocation again = relocation(next, absolute);
    if (again.refused() || client->requestFor(again.next) != request)
        fail("the request given back as an absolute address leads elsewhere", absolute);
    // A target that begins with "//" is written as a path with "/." before it, as a bare
    // "//" would name a host.
    const QByteArray asPath = parts.target.startsWith("//") ? "/." + parts.target : parts.target;
    const Relocation samePath = relocation(next, asPath);
    if (samePath.refused() || client->requestFor(samePath.next) != request)
        fail("the target given back as a path leads elsewhere", asPath);
    return 0;
}
