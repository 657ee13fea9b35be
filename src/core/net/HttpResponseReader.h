// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quarvel::http {

// Reads the header of an HTTP/1.0 response, byte by byte as it arrives:
// - lines end at LF; a CR right before the LF is dropped, any other CR is part of the line;
// - a status or header line must fit, with its LF, into 8192 bytes;
// - the status line begins with "HTTP/1.0" or "HTTP/1.1"; the status code is the three
//   digits at positions 10 to 12 (100 to 599), the reason phrase the rest from position 14;
// - header lines are name, colon, value; names compare without regard to case, blanks
//   around the value are dropped; only Location, Content-Length, Transfer-Encoding, the
//   two ways a proxy marks an error of its own (Proxy-Status, X-Squid-Error) and the ways a
//   proxy offers to sign in (Proxy-Authenticate) are kept;
// - the empty line ends the header; what follows is body.
// An interim answer (1xx: 100 Continue, 103 Early Hints, ...) is no answer to the request:
// it is read and dropped, and the next status line begins the answer (RFC 9110, 15.2: a
// client reads any number of them before the final one). 101 Switching Protocols, which
// this request never asks for, fails the response.
// A server should not send a transfer coding to an HTTP/1.0 request, but some do: a
// Transfer-Encoding of "chunked" alone makes the body chunked (see ChunkedDecoder) and
// overrides Content-Length; any other coding fails the response, since its bytes are not
// the file.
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
    // Whether the body comes in chunks.
    bool chunked() const { return m_chunked; }
    // The reason a proxy gives for an error of its own, or an empty string: the first
    // member of Proxy-Status (RFC 9209) with an "error" parameter, as "error: details"
    // when it has details, else X-Squid-Error's value.
    QString proxyError() const;
    // The schemes of the challenges in Proxy-Authenticate (RFC 9110, 11.6.1), in their
    // order, over all such lines, each once: "Basic", "NTLM", "Negotiate", "Digest" in that
    // spelling, whatever case they came in; other schemes as they came.
    QStringList proxyAuthSchemes() const;
    // Whether an answer with this status has no body, whatever its header says (RFC 9112,
    // 6.3: 204 No Content, 304 Not Modified).
    static bool bodiless(int status) { return status == 204 || status == 304; }

private:
    void line(const QByteArray& text);
    void fail(const QString& why);
    void headerEnded();

    State m_state = State::Header;
    QString m_failure;
    QByteArray m_line;
    bool m_statusSeen = false;
    int m_status = 0;
    QByteArray m_reason;
    std::optional<QByteArray> m_location;
    std::optional<qint64> m_contentLength;
    std::optional<QByteArray> m_transferEncoding; // every such line's value, joined by ","
    QByteArray m_proxyStatus;                     // the same for Proxy-Status
    QByteArray m_squidError;
    QList<QByteArray> m_proxyAuthenticate; // each such line's value
    bool m_chunked = false;
};

// Decodes a chunked body (RFC 9112, 7.1) as it arrives, so that only the file's own bytes
// are stored: each chunk is a line with its size in hexadecimal (extensions after ";" are
// ignored), its bytes and a line end; a chunk of size 0 ends the body, and the trailer lines
// after it up to an empty line are read and dropped. Lines end at LF with an optional CR
// before it and must fit into 8192 bytes. A size that is not a hexadecimal number or does
// not fit into 63 bits, or a chunk not followed by its line end, fails the body.
class ChunkedDecoder {
public:
    enum class State { Size, Data, DataEnd, Trailer, Done, Failed };

    // Decodes what `data` holds, appending the chunks' bytes to `out`; returns how many
    // bytes it took (all of them, unless the body ended or failed inside `data`).
    qsizetype feed(QByteArrayView data, QByteArray& out);

    State state() const { return m_state; }
    bool done() const { return m_state == State::Done; }
    bool failed() const { return m_state == State::Failed; }
    // Why the body failed, in plain words.
    const QString& failure() const { return m_failure; }

private:
    // Takes bytes of a line into m_line; true once its LF has come (the line then holds it
    // without its line end).
    bool takeLine(QByteArrayView data, qsizetype& at);
    void sizeLine();
    void fail(const QString& why);

    State m_state = State::Size;
    QString m_failure;
    QByteArray m_line;
    qint64 m_remaining = 0;
};

} // namespace quarvel::http
