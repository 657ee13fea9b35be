#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quarvel::http {

// Reads the header of an HTTP/1.0 response, byte by byte as it arrives:
// - lines end at LF; a CR right before the LF is dropped, any other CR is part of the line;
// - a status or header line must fit, with its LF, into 8192 bytes;
// - the status line begins with "HTTP/1.0" or "HTTP/1.1"; the status code is the three
//   digits at positions 10 to 12 (100 to 599), the reason phrase the rest from position 14;
// - header lines are name, colon, value; names compare without regard to case, blanks
//   around the value are dropped; only Location and Content-Length are kept;
// - the empty line ends the header; what follows is body.
// Anything else (a line too long, no status line, a status code or Content-Length that is
// not a number) fails the response.
class ResponseReader {
public:
    static constexpr qsizetype kLineBuffer = 8192;

    enum class State { Header, Complete, Failed };

    // Consumes header bytes from `data` and returns how many it took; once the header is
    // complete the rest of `data` is body and is not taken.
    qsizetype feed(QByteArrayView data);

    State state() const { return m_state; }
    // Why the response failed, in plain words.
    const QString& failure() const { return m_failure; }

    int status() const { return m_status; }
    const QByteArray& reason() const { return m_reason; }
    const std::optional<QByteArray>& location() const { return m_location; }
    const std::optional<qint64>& contentLength() const { return m_contentLength; }

private:
    void line(QByteArray text);
    void fail(const QString& why);

    State m_state = State::Header;
    QString m_failure;
    QByteArray m_line;
    bool m_statusSeen = false;
    int m_status = 0;
    QByteArray m_reason;
    std::optional<QByteArray> m_location;
    std::optional<qint64> m_contentLength;
};

} // namespace quarvel::http
