// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HttpResponseReader.h"

#include <QList>

#include <algorithm>
#include <limits>

#include "HttpSyntax.h"
#include "Reasons.h"

namespace quarvel::http {
namespace {

// A Content-Length value: decimal digits only, within qint64.
std::optional<qint64> parseLength(const QByteArray& value) {
    if (value.isEmpty())
        return std::nullopt;
    qint64 length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        if (length > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return std::nullopt;
        length = length * 10 + (c - '0');
    }
    return length;
}

} // namespace

void ResponseReader::fail(const QString& why) {
    m_state = State::Failed;
    m_failure = why;
    m_line.clear();
}

qsizetype ResponseReader::feed(QByteArrayView data) {
    qsizetype taken = 0;
    while (m_state == State::Header && taken < data.size()) {
        const qsizetype newline = data.indexOf('\n', taken);
        const qsizetype end = newline < 0 ? data.size() : newline;
        if (m_line.size() + (end - taken) + 1 > kLineBuffer) {
            fail(reasons::text(m_statusSeen ? reasons::Reason::HeaderLineTooLong
                                            : reasons::Reason::StatusLineTooLong));
            return taken;
        }
        m_line.append(data.sliced(taken, end - taken));
        taken = end;
        if (newline < 0)
            break;
        ++taken; // the LF
        QByteArray text = std::move(m_line);
        m_line.clear();
        if (text.endsWith('\r'))
            text.chop(1);
        line(text);
    }
    return taken;
}

void ResponseReader::line(const QByteArray& text) {
    if (!m_statusSeen) {
        m_statusSeen = true;
        if (!text.startsWith("HTTP/1.0") && !text.startsWith("HTTP/1.1"))
            return fail(reasons::text(reasons::Reason::NoStatusLine));
        const QByteArray code = text.mid(9, 3);
        bool numeric = code.size() == 3;
        for (const char c : code)
            numeric = numeric && c >= '0' && c <= '9';
        if (!numeric || code.toInt() < 100 || code.toInt() > 599)
            return fail(reasons::text(reasons::Reason::BadStatusCode));
        m_status = code.toInt();
        m_reason = text.mid(13);
        return;
    }
    if (text.isEmpty())
        return headerEnded();
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return; // not a header field; nothing here depends on it
    const QByteArray name = trimmedBlanks(QByteArrayView(text).first(colon)).toByteArray();
    const QByteArray value = trimmedBlanks(QByteArrayView(text).sliced(colon + 1)).toByteArray();
    if (name.compare("Location", Qt::CaseInsensitive) == 0) {
        m_location = value;
    } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        m_contentLength = parseLength(value);
        if (!m_contentLength)
            fail(reasons::text(reasons::Reason::BadContentLength));
    } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
        m_transferEncoding = m_transferEncoding ? *m_transferEncoding + ',' + value : value;
    } else if (name.compare("Proxy-Status", Qt::CaseInsensitive) == 0) {
        m_proxyStatus += (m_proxyStatus.isEmpty() ? "" : ",") + value;
    } else if (name.compare("X-Squid-Error", Qt::CaseInsensitive) == 0) {
        m_squidError = value;
    } else if (name.compare("Proxy-Authenticate", Qt::CaseInsensitive) == 0) {
        m_proxyAuthenticate.append(value);
    }
}

namespace {

// `text` cut at each `separator` that stands outside a quoted string.
QList<QByteArray> splitOutsideQuotes(const QByteArray& text, char separator) {
    QList<QByteArray> parts{QByteArray()};
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '\\' && i + 1 < text.size()) {
            parts.last() += text.sliced(i, 2);
            ++i;
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted)
            parts.append(QByteArray());
        else
            parts.last() += c;
    }
    return parts;
}

// A structured field's token or string value as plain text (quotes and escapes removed),
// printable ASCII only.
QString plainValue(QByteArrayView value) {
    QByteArray out;
    const bool quoted = value.startsWith('"');
    const QByteArrayView inner =
        quoted ? value.sliced(1, std::max<qsizetype>(value.size() - 2, 0)) : value;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (quoted && c == '\\' && i + 1 < inner.size())
            c = inner[++i];
        if (c >= 0x20 && c < 0x7F)
            out += c;
    }
    return QString::fromLatin1(out);
}

} // namespace

QString ResponseReader::proxyError() const {
    for (const QByteArray& member : splitOutsideQuotes(m_proxyStatus, ',')) {
        QString error;
        QString details;
        const QList<QByteArray> parameters = splitOutsideQuotes(member, ';');
        for (qsizetype i = 1; i < parameters.size(); ++i) {
            const QByteArray parameter = trimmedBlanks(parameters[i]).toByteArray();
            const qsizetype equals = parameter.indexOf('=');
            if (equals <= 0)
                continue;
            const QByteArray key = parameter.first(equals).trimmed().toLower();
            const QByteArrayView value =
                trimmedBlanks(QByteArrayView(parameter).sliced(equals + 1));
            if (key == "error")
                error = plainValue(value);
            else if (key == "details")
                details = plainValue(value);
        }
        if (!error.isEmpty())
            return details.isEmpty() ? error : error + QStringLiteral(": ") + details;
    }
    return plainValue(m_squidError);
}

namespace {

// RFC 9110, 5.6.2: the characters of a token.
bool isTokenChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

} // namespace

QStringList ResponseReader::proxyAuthSchemes() const {
    // Proxy-Authenticate = #challenge, challenge = auth-scheme [ 1*SP ( token68 /
    // #auth-param ) ]: a list element that begins with a token not followed by "=" begins a
    // challenge; one whose token is followed by "=" is a parameter of the challenge before.
    QStringList schemes;
    for (const QByteArray& value : m_proxyAuthenticate) {
        for (const QByteArray& part : splitOutsideQuotes(value, ',')) {
            const QByteArrayView element = trimmedBlanks(part);
            qsizetype end = 0;
            while (end < element.size() && isTokenChar(element[end]))
                ++end;
            if (end == 0)
                continue;
            const QByteArrayView rest = trimmedBlanks(element.sliced(end));
            if (rest.startsWith('='))
                continue; // an auth-param
            QString scheme = QString::fromLatin1(element.first(end));
            for (const char* known : {"Basic", "NTLM", "Negotiate", "Digest"})
                if (scheme.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
                    scheme = QLatin1String(known);
            if (!schemes.contains(scheme, Qt::CaseInsensitive))
                schemes.append(scheme);
        }
    }
    return schemes;
}

void ResponseReader::headerEnded() {
    if (m_status >= 100 && m_status <= 199) {
        if (m_status == 101)
            return fail(reasons::text(reasons::Reason::SwitchedProtocols)
                            .arg(QString::fromLatin1(m_reason)));
        // An interim answer: what it said is no part of the final one, which follows.
        *this = ResponseReader();
        return;
    }
    if (m_transferEncoding) {
        QList<QByteArray> codings;
        for (const QByteArray& coding : m_transferEncoding->split(','))
            if (const QByteArray name = trimmedBlanks(coding).toByteArray().toLower();
                !name.isEmpty() && name != "identity")
                codings.append(name);
        if (codings == QList<QByteArray>{"chunked"}) {
            m_chunked = true;
            m_contentLength.reset(); // the chunks say where the body ends
        } else if (!codings.isEmpty()) {
            return fail(reasons::text(reasons::Reason::UnknownTransferCoding)
                            .arg(QString::fromLatin1(codings.join(", "))));
        }
    }
    m_state = State::Complete;
}

void ChunkedDecoder::fail(const QString& why) {
    m_state = State::Failed;
    m_failure = why;
    m_line.clear();
}

bool ChunkedDecoder::takeLine(QByteArrayView data, qsizetype& at) {
    const qsizetype newline = data.indexOf('\n', at);
    const qsizetype end = newline < 0 ? data.size() : newline;
    if (m_line.size() + (end - at) + 1 > ResponseReader::kLineBuffer) {
        fail(QStringLiteral("a line of the chunked body is longer than 8192 bytes"));
        return false;
    }
    m_line.append(data.sliced(at, end - at));
    at = newline < 0 ? data.size() : newline + 1;
    if (newline < 0)
        return false;
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    return true;
}

void ChunkedDecoder::sizeLine() {
    QByteArrayView text = m_line;
    if (const qsizetype semicolon = text.indexOf(';'); semicolon >= 0)
        text = text.first(semicolon);
    text = trimmedBlanks(text);
    qint64 size = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return fail(QStringLiteral("a chunk size is not a hexadecimal number"));
        if (size > (std::numeric_limits<qint64>::max() >> 4))
            return fail(QStringLiteral("a chunk size is too large"));
        size = size * 16 + digit;
    }
    if (text.isEmpty())
        return fail(QStringLiteral("a chunk size is not a hexadecimal number"));
    m_line.clear();
    m_remaining = size;
    m_state = size == 0 ? State::Trailer : State::Data;
}

qsizetype ChunkedDecoder::feed(QByteArrayView data, QByteArray& out) {
    qsizetype at = 0;
    while (at < data.size() && m_state != State::Done && m_state != State::Failed) {
        switch (m_state) {
        case State::Size:
            if (takeLine(data, at))
                sizeLine();
            break;
        case State::Data: {
            const qsizetype n = qsizetype(std::min<qint64>(m_remaining, data.size() - at));
            out.append(data.sliced(at, n));
            at += n;
            m_remaining -= n;
            if (m_remaining == 0)
                m_state = State::DataEnd;
            break;
        }
        case State::DataEnd:
            if (takeLine(data, at)) {
                if (!m_line.isEmpty()) {
                    fail(QStringLiteral("a chunk is longer than its size says"));
                    return at;
                }
                m_state = State::Size;
            }
            break;
        case State::Trailer:
            if (takeLine(data, at)) {
                m_state = m_line.isEmpty() ? State::Done : State::Trailer;
                m_line.clear();
            }
            break;
        case State::Done:
        case State::Failed:
            break;
        }
    }
    return at;
}

} // namespace quarvel::http
