#include "HttpResponseReader.h"

#include <limits>

#include "HttpSyntax.h"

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
            fail(m_statusSeen ? QStringLiteral("a header line is longer than 8192 bytes")
                              : QStringLiteral("the status line is longer than 8192 bytes"));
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
        line(std::move(text));
    }
    return taken;
}

void ResponseReader::line(QByteArray text) {
    if (!m_statusSeen) {
        m_statusSeen = true;
        if (!text.startsWith("HTTP/1.0") && !text.startsWith("HTTP/1.1"))
            return fail(QStringLiteral("the server did not answer with an HTTP status line"));
        const QByteArray code = text.mid(9, 3);
        bool numeric = code.size() == 3;
        for (const char c : code)
            numeric = numeric && c >= '0' && c <= '9';
        if (!numeric || code.toInt() < 100 || code.toInt() > 599)
            return fail(QStringLiteral("the status code is not a number from 100 to 599"));
        m_status = code.toInt();
        m_reason = text.mid(13);
        return;
    }
    if (text.isEmpty()) {
        m_state = State::Complete;
        return;
    }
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
            fail(QStringLiteral("the Content-Length is not a number of bytes"));
    }
}

} // namespace quarvel::http
