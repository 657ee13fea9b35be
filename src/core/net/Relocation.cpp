// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Relocation.h"

#include <QByteArray>
#include <QHostAddress>

#include <optional>

#include "HttpSyntax.h"

namespace quarvel::http {
namespace {

Relocation refuse(const QString& why) {
    return {QUrl(), why};
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters RFC 3986 allows as they are in a path or a query: unreserved, sub-delims,
// ":", "@", "/" and "?".
bool keptAsIs(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("-._~!$&'()*+,;=:@/?").contains(c);
}

int hexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

bool isUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// `bytes` with every byte that may not stand in a request target percent-encoded; a "%"
// that begins a valid escape stays, any other is encoded itself. An escaped unreserved
// character is written as itself (RFC 3986, 6.2.2.2), as QUrl would write it anyway, so
// that "%2E" segments are dot segments before they are removed, not after.
QByteArray percentEncoded(QByteArrayView bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '%' && i + 2 < bytes.size() && isHexDigit(bytes[i + 1]) &&
            isHexDigit(bytes[i + 2])) {
            const char decoded = char(hexValue(bytes[i + 1]) * 16 + hexValue(bytes[i + 2]));
            if (isUnreserved(decoded))
                out += decoded;
            else
                out += bytes.sliced(i, 3);
            i += 2;
        } else if (keptAsIs(c)) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// RFC 3986, 5.2.4: "." and ".." segments resolved away.
QByteArray withoutDotSegments(QByteArrayView in) {
    QByteArray out;
    out.reserve(in.size());
    auto dropLastSegment = [&out] {
        const qsizetype slash = out.lastIndexOf('/');
        out.truncate(slash < 0 ? 0 : slash);
    };
    while (!in.isEmpty()) {
        if (in.startsWith("../")) {
            in = in.sliced(3);
        } else if (in.startsWith("./") || in.startsWith("/./")) {
            // "./" goes; "/./" becomes "/"
            in = in.sliced(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.startsWith("/../")) {
            in = in.sliced(3);
            dropLastSegment();
        } else if (in == "/..") {
            in = "/";
            dropLastSegment();
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            const qsizetype next = in.indexOf('/', 1);
            const qsizetype end = next < 0 ? in.size() : next;
            out += in.first(end);
            in = in.sliced(end);
        }
    }
    return out;
}

// A port between 1 and 65535 written in decimal digits, or -1 for an empty one.
std::optional<int> parsedPort(QByteArrayView text) {
    if (text.isEmpty())
        return -1;
    int port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        port = port * 10 + (c - '0');
        if (port > 65535)
            return std::nullopt;
    }
    if (port == 0)
        return std::nullopt;
    return port;
}

// The scheme a value begins with (RFC 3986: a letter, then letters, digits, "+", "-" or ".",
// then ":"), or nothing when it begins with none and so is a reference.
QByteArrayView schemeOf(QByteArrayView value) {
    const qsizetype colon = value.indexOf(':');
    if (colon <= 0)
        return {};
    const QByteArrayView name = value.first(colon);
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isLetter(name[0]))
        return {};
    for (const char c : name)
        if (!isLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return {};
    return name;
}

// Sets host and port from the authority of an absolute address; the refusal, if any.
QString takeAuthority(QUrl& next, QByteArrayView authority) {
    if (authority.contains('@'))
        return QStringLiteral("the address names a user before its host, which is not followed");
    QByteArrayView host = authority;
    QByteArrayView port;
    if (authority.startsWith('[')) {
        const qsizetype close = authority.indexOf(']');
        if (close < 0)
            return QStringLiteral("the address's host has no closing \"]\"");
        host = authority.sliced(1, close - 1);
        const QByteArrayView after = authority.sliced(close + 1);
        if (!after.isEmpty() && !after.startsWith(':'))
            return QStringLiteral("the address has text after its host");
        port = after.isEmpty() ? QByteArrayView() : after.sliced(1);
        QHostAddress address;
        if (host.contains('%') || !address.setAddress(QString::fromLatin1(host)) ||
            address.protocol() != QAbstractSocket::IPv6Protocol)
            return QStringLiteral("the address's host in brackets is not an IPv6 address");
        next.setHost(address.toString());
    } else {
        if (const qsizetype colon = authority.lastIndexOf(':'); colon >= 0) {
            host = authority.first(colon);
            port = authority.sliced(colon + 1);
        }
        const QString name = QString::fromUtf8(host);
        if (host.isEmpty() || name.toUtf8() != host || host.contains('%') || host.contains(':'))
            return QStringLiteral("the address names no valid host");
        next.setHost(name, QUrl::StrictMode);
    }
    const std::optional<int> number = parsedPort(port);
    if (!number)
        return QStringLiteral("the address's port is not a number from 1 to 65535");
    next.setPort(*number == defaultPort(next.scheme()) ? -1 : *number);
    return {};
}

// Whether `host` (as QUrl::host(QUrl::FullyEncoded) gives it) is a host name of letters,
// digits, "-" and "_" in dot-separated labels, an IPv4 address or an IPv6 address.
bool isRequestHost(const QString& host) {
    if (host.contains(u':')) {
        QHostAddress address;
        return !host.contains(u'%') && address.setAddress(host) &&
               address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    // A name: labels of 1 to 63 characters, at most 253 in all, a final dot allowed.
    const QStringView name = host.endsWith(u'.') ? QStringView(host).chopped(1) : host;
    if (name.isEmpty() || name.size() > 253)
        return false;
    qsizetype label = 0;
    for (const QChar c : name) {
        if (c == u'.') {
            if (label == 0)
                return false;
            label = 0;
            continue;
        }
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                             (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        if (!allowed || ++label > 63)
            return false;
    }
    return label > 0;
}

} // namespace

Relocation relocation(const QUrl& current, QByteArrayView location) {
    if (!current.isValid() || !isHttpScheme(current.scheme()) ||
        !isRequestHost(current.host(QUrl::FullyEncoded)))
        return refuse(QStringLiteral("the current address is not an http or https address"));
    QByteArrayView value = trimmedBlanks(location);
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return refuse(QStringLiteral("the address holds a control character"));
    if (const qsizetype hash = value.indexOf('#'); hash >= 0)
        value = value.first(hash);

    QUrl next;
    QByteArrayView path = value;
    const QByteArrayView scheme = schemeOf(value);
    const QString schemeName = QString::fromLatin1(scheme).toLower(); // schemes ignore case
    if (!scheme.isEmpty() && !isHttpScheme(schemeName))
        return refuse(QStringLiteral("the address is a \"%1:\" address, not an http or https one")
                          .arg(schemeName));
    // "//host/path" names another server, reached with the current scheme.
    const bool networkPath = scheme.isEmpty() && value.startsWith("//");
    const bool absolute = !scheme.isEmpty() || networkPath;
    if (absolute) {
        if (!value.sliced(scheme.size() + (scheme.isEmpty() ? 0 : 1)).startsWith("//"))
            return refuse(QStringLiteral("the address names no host"));
        next.setScheme(scheme.isEmpty() ? current.scheme() : schemeName);
        const QByteArrayView rest = value.sliced(value.indexOf("//") + 2);
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '/' && rest[end] != '?')
            ++end;
        if (const QString refusal = takeAuthority(next, rest.first(end)); !refusal.isEmpty())
            return refuse(refusal);
        path = rest.sliced(end);
    } else {
        next.setScheme(current.scheme());
        next.setHost(current.host(QUrl::FullyEncoded));
        next.setPort(current.port() == defaultPort(current.scheme()) ? -1 : current.port());
    }
    std::optional<QByteArrayView> query;
    if (const qsizetype mark = path.indexOf('?'); mark >= 0) {
        query = path.sliced(mark + 1);
        path = path.first(mark);
    }

    QByteArray target = path.toByteArray();
    if (absolute) {
        if (target.isEmpty())
            target = "/";
    } else if (target.isEmpty()) {
        // The current document, with its own query unless the value gives one.
        target = current.path(QUrl::FullyEncoded).toLatin1();
        if (!query && current.hasQuery())
            next.setQuery(
                QString::fromLatin1(percentEncoded(current.query(QUrl::FullyEncoded).toLatin1())),
                QUrl::StrictMode);
    } else if (!target.startsWith('/')) {
        const QByteArray base = current.path(QUrl::FullyEncoded).toLatin1();
        target.prepend(base.isEmpty() ? QByteArray("/") : base.left(base.lastIndexOf('/') + 1));
    }
    next.setPath(QString::fromLatin1(withoutDotSegments(percentEncoded(target))), QUrl::StrictMode);
    if (query)
        next.setQuery(QString::fromLatin1(percentEncoded(*query)), QUrl::StrictMode);

    if (!next.isValid() || !isRequestHost(next.host(QUrl::FullyEncoded)) || next.port() == 0)
        return refuse(QStringLiteral("the address is not a valid http or https address"));
    return {next, {}};
}

} // namespace quarvel::http
