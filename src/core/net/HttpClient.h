// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include "HttpResponseReader.h"
#include "NameLookup.h"
#include "Proxy.h"
#include "Reasons.h"

class QAbstractSocket;
class QIODevice;

namespace quarvel::http {

// How a request ended.
enum class Outcome {
    Success,
    Busy,         // a request was already running
    BadAddress,   // not an http or https address, or a relocation that cannot be followed
    LookupFailed, // the host name could not be looked up
    ConnectionRefused,
    ConnectionFailed, // the connection could not be made or broke before the header
    TimedOut,
    TlsFailed,   // no TLS, or the server's certificate is not trusted
    BadResponse, // the header could not be read
    HttpError,   // status 400 or higher
    TooManyRelocations,
    BrokenBody,  // the body ended before its Content-Length or its last chunk
    WriteFailed, // the body could not be stored
    ProxyFailed, // the proxy could not be reached, asked for credentials or refused the way
    NoBody,      // an answer that has no body by its status (204, 304): no file came
};

struct Result {
    Outcome outcome = Outcome::Success;
    int status = 0;       // of the final response, when one was read
    QByteArray reason;    // its reason phrase
    qint64 bodyBytes = 0; // bytes written to the receive stream
    int relocations = 0;
    QUrl finalUrl;
    Proxy proxy; // the route of the last connection (Proxy::display() says it)
    // Why each way of the desktop's proxy list before `proxy` could not be reached, for the
    // last connection; empty when its first way was taken.
    QStringList passedOver;
    // The ways a proxy offered to sign in when it asked for it (407): Basic, NTLM, ...
    QStringList proxySignIns;
    QString message; // what happened, in plain words

    bool ok() const { return outcome == Outcome::Success; }
    // The route of the last connection in words, with the ways passed over before it.
    QString route() const;
};

// The ticker's HTTP/1.0 client: one GET at a time, the body written unchanged to a receive
// stream. It sends exactly
//     GET <path> HTTP/1.0 CR LF
//     Accept: <Accept> CR LF
//     User-Agent: <Agent> CR LF
//     Host: <host>[:<port>, unless the scheme's default] CR LF
//     Pragma: no-cache CR LF        (while NoCache is set)
//     CR LF
// in one write, and reads the answer with ResponseReader. A Location header (whatever the
// status) is followed as relocation() reads it: an absolute http or https address, a path
// beginning with "/" on the same server, or a path relative to the current one; at most
// maxRelocations times. A relocation that relocation() refuses ends the request.
// A Content-Length of 0 means no body; otherwise the body is every byte until the server
// closes the connection (more than Content-Length is kept, less is a broken body). A chunked
// body is decoded as it comes and ends with its last chunk; what the receiver gets is only
// the chunks' bytes, never their framing, and a body whose framing breaks fails. A server
// that keeps the connection open once Content-Length bytes have come ends the request as a
// success when it has been quiet for quietAfterBodyMs. Status 400 and above is an error,
// read no further than the header. An answer that has no body by its status (204 No
// Content, 304 Not Modified; RFC 9112, 6.3) ends at its header, whatever it says of a body,
// and brings no file (Outcome::NoBody); interim answers (1xx) before the final one are read
// and dropped. Every request ends: the lookup and connection, the time without any data and
// the whole request are bounded. A receiver that stores the body elsewhere (bytesToWrite(),
// bytesWritten()) and falls far behind has the socket left unread until it catches up; that
// time counts as no silence of the server's.
// The name of the host to connect to (the server's, or the proxy's) is looked up first, on
// its own (HostLookup), within the limits of connecting: a name server that does not answer
// is named as such, and holds up nothing once the request has given up on it. The addresses
// are then tried in the resolver's order until one takes the connection. The request's
// bytes are the same as for the name: Host and the request target name the host, never an
// address.
//
// Each connection (the first and every relocation's) takes its route from `proxyRules`.
// Direct, the bytes are the ones above. Through an HTTP proxy, plain http sends the same
// request to the proxy with the absolute address as its target ("GET http://host[:port]/path
// HTTP/1.0") and a Proxy-Authorization line when the proxy's address holds credentials;
// https asks the proxy for a tunnel ("CONNECT host:port HTTP/1.1") and, once it answers 2xx,
// runs TLS through it with the same checks of the server's certificate as directly. The
// sockets never use Qt's own proxy settings. An error status that came through a proxy says
// so; one the proxy marks as its own (Proxy-Status with an error, X-Squid-Error) or a
// gateway's 502 or 504 says that the proxy could not reach the server (5xx) or refused the
// request (4xx), with the proxy's reason.
// A proxy that cannot be reached, asks for credentials (407) or refuses the tunnel fails
// the request: there is no direct retry, since a proxy is often there because the direct
// way is closed. Only where the route names further ways (a PAC file's list:
// "PROXY a:3128; PROXY b:3128; DIRECT") does a way that cannot be reached lead to the next
// one, in the list's order, DIRECT only where the list names it: a way cannot be reached
// when its name is not found, its connection is refused or fails, or it is not made within
// connectMs. Once a connection stands, its answer (an error, a 407, silence) is the
// request's: GET is safe to send again, but a proxy that answered is the admin's chosen
// way, and another would hide its fault. Each connection (each relocation's too) starts
// again at the list's first way, with connectMs for each way tried, all within totalMs.
class HttpClient : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int connectMs = 10000; // lookup, connection and TLS handshake
        int idleMs = 10000;    // no data at all for this long
        // No data for this long (or idleMs, if shorter) after all of Content-Length: the
        // body is complete. Long enough for more bytes sent in the same go over a poor line
        // (a TCP retransmission waits at least a second), short beside idleMs.
        int quietAfterBodyMs = 2000;
        int totalMs = 25000; // the whole request, relocations included
        int maxRelocations = 10;
    };

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    QByteArray Agent = QByteArrayLiteral("Mozilla/3.0 (compatible)");
    QByteArray Accept =
        QByteArrayLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    bool NoCache = true;
    Limits limits;
    // The route for each connection; the environment's and the desktop's proxy by default,
    // the desktop's answer waited for no longer than a connection may take (connectMs, and
    // what is left of totalMs).
    std::function<Proxy(const QUrl&)> proxyRules = [this](const QUrl& url) {
        return proxyFor(url, routeWaitMs());
    };

    // The request bytes for `url`, sent directly or, with the proxy's credentials
    // (`authorization`, may be empty), to an HTTP proxy.
    QByteArray requestFor(const QUrl& url) const;
    QByteArray proxyRequestFor(const QUrl& url, const QByteArray& authorization) const;
    // The request that asks an HTTP proxy for a tunnel to `url`'s host and port.
    QByteArray tunnelRequestFor(const QUrl& url, const QByteArray& authorization) const;

    // Starts a GET of `url` whose body goes to `receiver`; finished() reports the end.
    // Returns false, starting nothing, while another request runs.
    bool start(const QUrl& url, QIODevice* receiver);
    bool isBusy() const { return m_busy; }

    // Runs a GET and waits for its end in a nested event loop, during which the
    // application's events go on being handled. While another request runs, it fails at
    // once with Outcome::Busy.
    Result get(const QUrl& url, QIODevice* receiver);

signals:
    void finished(const quarvel::http::Result& result);

private:
    void connectTo(const QUrl& url);
    // Connects to m_url by `way`, a route without further ways.
    void connectVia(Proxy way);
    // The way being tried could not be reached: the next way of the route's list, if any,
    // else the end of the request.
    void unreachable(Outcome outcome, const QString& message);
    void onConnected();
    // Sends the request's bytes on the connection that stands.
    void send(const QByteArray& request);
    void onTunnelAnswer(const QByteArray& data);
    void onEncrypted();
    QByteArray header(const QByteArray& target) const;
    int routeWaitMs() const;
    QString proxyText() const;
    // The host a connection of this way goes to (the proxy's or the server's), as a reader
    // names it.
    QString targetText() const;
    void onLookedUp(const HostAnswer& answer);
    // Connects to the next of m_addresses.
    void connectToNext();
    // The sentence for a 407 (`answer` in words) by the ways the proxy offers to sign in;
    // notes them in the result.
    QString proxyAuthenticationFailure(const QString& answer);
    // The line for an error status `status` (`answer` in words) that the proxy gave itself,
    // or an empty string when it may be the server's: one the proxy marks as its own, or a
    // gateway's 502 or 504. A refusal (4xx) says the proxy refused the request; 5xx that it
    // could not reach the server; with the proxy's reason where it gives one.
    QString proxysOwnError(int status, const QString& answer) const;
    void onReadyRead();
    // Whether the receiver holds more of the body than it has stored than it may.
    bool receiverBehind() const;
    void onReceiverCaughtUp();
    void onClosed();
    void onSocketError();
    void onTimeout(reasons::Reason reason, int ms);
    void onIdle();
    bool bodyComplete() const;
    void headerComplete();
    // Hands body bytes to the receiver; a receiver that cannot take them ends the request.
    void deliver(QByteArrayView body);
    void finish(Outcome outcome, const QString& message);
    void dropSocket();

    bool m_busy = false;
    QPointer<QIODevice> m_receiver;
    QUrl m_url;
    QAbstractSocket* m_socket = nullptr;
    Proxy m_proxy;
    std::unique_ptr<HostLookup> m_lookup; // while the host of the way is looked up
    QList<QHostAddress> m_addresses;      // its addresses still to try
    std::vector<Proxy> m_nextWays;        // the ways of the route's list still to try
    bool m_reached = false;               // the connection of the way being tried stands
    bool m_inTunnel = false;              // the proxy's answer to CONNECT is still awaited
    bool m_paused = false;                // the socket is not read until the receiver catches up
    bool m_closedWhilePaused = false;
    std::unique_ptr<ResponseReader> m_reader;
    bool m_inBody = false;
    ChunkedDecoder m_chunks; // the body's framing, when it is chunked
    Result m_result;
    QTimer m_connectTimer;
    QTimer m_idleTimer;
    QTimer m_totalTimer;
    QElapsedTimer m_clock;       // since the request started, for the trace
    QElapsedTimer m_lookupClock; // since the lookup started
};

} // namespace quarvel::http
