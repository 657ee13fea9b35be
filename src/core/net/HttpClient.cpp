// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HttpClient.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkProxy>
#include <QSslCipher>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

#include "HttpSyntax.h"
#include "Reasons.h"
#include "Relocation.h"
#include "desktop/QuitGate.h"
#include "log/Journal.h"

namespace quarvel::http {
namespace {

// One step of a request, for the trace.
template <typename Line> void step(Line&& line) {
    journal::trace(journal::network(), [&] { return QStringLiteral("quarvel: http: ") + line(); });
}

QString shown(const QUrl& url) {
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

using reasons::Reason;
using reasons::text;

bool supportedScheme(const QUrl& url) {
    return isHttpScheme(url.scheme()) && !url.host().isEmpty();
}

int portOf(const QUrl& url) {
    return url.port(defaultPort(url.scheme()));
}

QString hostAndPort(const QUrl& url) {
    return QStringLiteral("%1:%2").arg(url.host()).arg(portOf(url));
}

bool isSecure(const QUrl& url) {
    return url.scheme() == QLatin1String("https");
}

// The host as a request names it: an IPv6 address in brackets.
QByteArray requestHost(const QUrl& url) {
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    return host;
}

// The value of Host: the host, and the port unless it is the scheme's default.
QByteArray hostField(const QUrl& url) {
    QByteArray host = requestHost(url);
    // RFC 9112: the port belongs in Host unless it is the scheme's default, or a server
    // builds its own addresses, its relocations among them, with the wrong port.
    if (const int port = portOf(url); port != defaultPort(url.scheme()))
        host += ':' + QByteArray::number(port);
    return host;
}

// The path and query as the origin-form request target names them.
QByteArray originTarget(const QUrl& url) {
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return path;
}

// Bytes of the body that the receiver may hold before it has stored them (bytesToWrite());
// past this the socket is read no further until it has caught up, so that a disk slower than
// the network costs neither memory without end nor a wait on the GUI thread. An info file is
// well below it: its body never waits for the disk at all.
constexpr qint64 kReceiverBacklog = 8 << 20;
// What the socket may buffer on its own while it is not read: then the system's buffers
// fill, and TCP asks the server to wait.
constexpr qint64 kSocketBuffer = 1 << 20;

} // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent) {
    for (QTimer* timer : {&m_connectTimer, &m_idleTimer, &m_totalTimer})
        timer->setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (!m_busy)
            return;
        const QString seconds = QString::number(limits.connectMs / 1000.0, 'g', 3);
        // No connection in time: the next way, if the route names one.
        const auto end = [this](Outcome outcome, const QString& message) {
            return m_reached ? finish(outcome, message) : unreachable(outcome, message);
        };
        // A name server that does not answer is told apart from a server that does not.
        if (m_lookup) {
            m_lookup.reset();
            return end(m_proxy.direct() ? Outcome::TimedOut : Outcome::ProxyFailed,
                       text(m_proxy.direct() ? Reason::LookupTimedOut : Reason::ProxyLookupTimedOut)
                           .arg(targetText(), seconds));
        }
        if (m_proxy.direct())
            return end(Outcome::TimedOut,
                       text(Reason::ConnectTimedOut).arg(seconds, hostAndPort(m_url)));
        // No answer from the proxy, or no tunnel through it, in time: the proxy's fault as
        // far as the reader can tell, so it is named.
        end(Outcome::ProxyFailed, text(Reason::ProxyConnectTimedOut).arg(seconds, proxyText()));
    });
    connect(&m_idleTimer, &QTimer::timeout, this, &HttpClient::onIdle);
    connect(&m_totalTimer, &QTimer::timeout, this, [this] {
        if (m_busy && m_lookup)
            return finish(m_proxy.direct() ? Outcome::TimedOut : Outcome::ProxyFailed,
                          text(m_proxy.direct() ? Reason::LookupTimedOutInAll
                                                : Reason::ProxyLookupTimedOutInAll)
                              .arg(targetText(), QString::number(limits.totalMs / 1000.0, 'g', 3)));
        onTimeout(Reason::TimedOutInAll, limits.totalMs);
    });
}

HttpClient::~HttpClient() {
    dropSocket();
}

QByteArray HttpClient::header(const QByteArray& target) const {
    return "GET " + target + " HTTP/1.0\r\n" + "Accept: " + Accept + "\r\n" +
           "User-Agent: " + Agent + "\r\n";
}

QByteArray HttpClient::requestFor(const QUrl& url) const {
    QByteArray request = header(originTarget(url));
    request += "Host: " + hostField(url) + "\r\n";
    if (NoCache)
        request += "Pragma: no-cache\r\n";
    request += "\r\n";
    return request;
}

QByteArray HttpClient::proxyRequestFor(const QUrl& url, const QByteArray& authorization) const {
    // RFC 9112, 3.2.2: a proxy is sent the absolute form of the target.
    QByteArray request =
        header(url.scheme().toLatin1() + "://" + hostField(url) + originTarget(url));
    request += "Host: " + hostField(url) + "\r\n";
    if (NoCache)
        request += "Pragma: no-cache\r\n";
    if (!authorization.isEmpty())
        request += "Proxy-Authorization: " + authorization + "\r\n";
    request += "\r\n";
    return request;
}

QByteArray HttpClient::tunnelRequestFor(const QUrl& url, const QByteArray& authorization) const {
    // RFC 9110, 9.3.6: the authority form, always with the port; Host names the same.
    const QByteArray authority = requestHost(url) + ':' + QByteArray::number(portOf(url));
    QByteArray request = "CONNECT " + authority + " HTTP/1.1\r\n";
    request += "Host: " + authority + "\r\n";
    request += "User-Agent: " + Agent + "\r\n";
    if (!authorization.isEmpty())
        request += "Proxy-Authorization: " + authorization + "\r\n";
    request += "\r\n";
    return request;
}

QString HttpClient::proxyText() const {
    return QStringLiteral("the proxy %1:%2 (from %3)")
        .arg(m_proxy.host.contains(u':') ? u'[' + m_proxy.host + u']' : m_proxy.host)
        .arg(m_proxy.port)
        .arg(m_proxy.source);
}

QString HttpClient::targetText() const {
    return m_proxy.direct() ? m_url.host() : proxyText();
}

QString Result::route() const {
    if (passedOver.isEmpty())
        return proxy.display();
    return QStringLiteral("%1, tried after %2")
        .arg(proxy.display(), passedOver.join(QStringLiteral(" and ")));
}

Result HttpClient::get(const QUrl& url, QIODevice* receiver) {
    if (m_busy) {
        Result busy;
        busy.outcome = Outcome::Busy;
        busy.message = text(Reason::Busy);
        return busy;
    }
    Result result;
    QEventLoop wait;
    const auto connection = connect(this, &HttpClient::finished, &wait, [&](const Result& done) {
        result = done;
        wait.quit();
    });
    if (start(url, receiver) && m_busy)
        QuitGate::runNested(wait);
    disconnect(connection);
    return result;
}

bool HttpClient::start(const QUrl& url, QIODevice* receiver) {
    if (m_busy)
        return false;
    m_busy = true;
    m_receiver = receiver;
    m_result = Result{};
    m_nextWays.clear();
    m_clock.start();
    step([&] {
        return QStringLiteral("GET %1 (limits: %2 ms to connect, %3 ms of silence, %4 ms in all, "
                              "%5 relocations)")
            .arg(shown(url))
            .arg(limits.connectMs)
            .arg(limits.idleMs)
            .arg(limits.totalMs)
            .arg(limits.maxRelocations);
    });
    m_totalTimer.start(limits.totalMs);
    connectTo(url);
    return true;
}

void HttpClient::connectTo(const QUrl& url) {
    dropSocket();
    m_url = url;
    m_result.finalUrl = url;
    m_result.passedOver.clear();
    if (!supportedScheme(url))
        return finish(Outcome::BadAddress, text(Reason::NotHttp).arg(url.toDisplayString()));
    Proxy route = proxyRules ? proxyRules(url) : Proxy{};
    // The desktop's answer is waited for in a nested wait, in which the request may have
    // ended (its whole time was up).
    if (!m_busy)
        return;
    step([&] {
        QStringList then;
        for (const Proxy& way : route.next)
            then.append(way.display());
        return QStringLiteral("the route for %1: %2%3")
            .arg(shown(url), route.display(),
                 then.isEmpty() ? QString()
                                : QStringLiteral("; then, where it cannot be reached: %1")
                                      .arg(then.join(QStringLiteral(", "))));
    });
    m_nextWays = std::move(route.next);
    route.next.clear();
    connectVia(std::move(route));
}

int HttpClient::routeWaitMs() const {
    const int left = m_totalTimer.isActive() ? m_totalTimer.remainingTime() : limits.totalMs;
    return std::min(limits.connectMs, left);
}

void HttpClient::unreachable(Outcome outcome, const QString& message) {
    if (m_nextWays.empty())
        return finish(outcome, message);
    m_result.passedOver.append(message);
    Proxy way = std::move(m_nextWays.front());
    m_nextWays.erase(m_nextWays.begin());
    step([&] {
        return QStringLiteral("%1 cannot be reached (%2): the next way, %3")
            .arg(m_proxy.display(), message, way.display());
    });
    connectVia(std::move(way));
}

void HttpClient::connectVia(Proxy way) {
    dropSocket();
    m_reader = std::make_unique<ResponseReader>();
    m_inBody = false;
    m_chunks = ChunkedDecoder();
    m_proxy = std::move(way);
    m_result.proxy = m_proxy;
    m_inTunnel = false;
    m_reached = false;
    m_paused = false;
    m_closedWhilePaused = false;
    if (!m_proxy.problem.isEmpty())
        return unreachable(Outcome::ProxyFailed, m_proxy.problem);
    if (isSecure(m_url) && !QSslSocket::supportsSsl())
        return finish(Outcome::TlsFailed, text(Reason::NoTls));
    m_connectTimer.start(limits.connectMs);

    // The name first, on its own, within the time for connecting; an address needs none.
    m_addresses.clear();
    const QString host = m_proxy.direct() ? m_url.host() : m_proxy.host;
    if (const QHostAddress literal(host); !literal.isNull()) {
        m_addresses.append(literal);
        return connectToNext();
    }
    step([&] { return QStringLiteral("looking up %1").arg(host); });
    m_lookupClock.start();
    m_lookup = std::make_unique<HostLookup>(
        host, this, [this](const HostAnswer& answer) { onLookedUp(answer); });
}

void HttpClient::onLookedUp(const HostAnswer& answer) {
    m_lookup.reset();
    if (!m_busy)
        return;
    step([&] {
        QStringList addresses;
        for (const QHostAddress& address : answer.addresses)
            addresses.append(address.toString());
        return QStringLiteral("the lookup took %1 ms: %2")
            .arg(m_lookupClock.elapsed())
            .arg(addresses.isEmpty() ? QStringLiteral("no address (%1)").arg(answer.error)
                                     : addresses.join(QStringLiteral(", ")));
    });
    if (answer.addresses.isEmpty()) {
        if (m_proxy.direct())
            return unreachable(Outcome::LookupFailed,
                               text(Reason::LookupFailed).arg(m_url.host(), answer.error));
        return unreachable(Outcome::ProxyFailed,
                           text(Reason::ProxyLookupFailed).arg(proxyText(), answer.error));
    }
    m_addresses = answer.addresses;
    connectToNext();
}

void HttpClient::connectToNext() {
    if (m_socket) {
        QAbstractSocket* old = m_socket;
        m_socket = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    const QHostAddress address = m_addresses.takeFirst();
    const bool secure = isSecure(m_url);
    QAbstractSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    // The route is chosen above; Qt's own proxy settings would send plain http through a
    // tunnel that most proxies refuse.
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(kSocketBuffer);
    const quint16 port = static_cast<quint16>(m_proxy.direct() ? portOf(m_url) : m_proxy.port);
    step([&] {
        return QStringLiteral("connecting to %1 port %2%3")
            .arg(address.toString())
            .arg(port)
            .arg(m_proxy.direct() ? QString() : QStringLiteral(" (the proxy)"));
    });
    connect(socket, &QAbstractSocket::connected, this, [this] {
        m_reached = true;
        step([this] { return QStringLiteral("connected after %1 ms").arg(m_clock.elapsed()); });
    });
    connect(socket, &QAbstractSocket::readyRead, this, &HttpClient::onReadyRead);
    connect(socket, &QAbstractSocket::disconnected, this, &HttpClient::onClosed);
    connect(socket, &QAbstractSocket::errorOccurred, this, &HttpClient::onSocketError);
    if (secure)
        connect(static_cast<QSslSocket*>(socket), &QSslSocket::encrypted, this,
                &HttpClient::onEncrypted);
    if (!m_proxy.direct()) {
        connect(socket, &QAbstractSocket::connected, this, &HttpClient::onConnected);
        socket->connectToHost(address, static_cast<quint16>(m_proxy.port));
    } else if (secure) {
        // The certificate is checked against the server's name, which the handshake names.
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(
            address.toString(), static_cast<quint16>(portOf(m_url)), m_url.host());
    } else {
        connect(socket, &QAbstractSocket::connected, this, &HttpClient::onConnected);
        socket->connectToHost(address, static_cast<quint16>(portOf(m_url)));
    }
}

void HttpClient::onConnected() {
    if (!m_proxy.direct() && isSecure(m_url)) {
        // The connection to the proxy stands; the tunnel, then TLS, still to come, within
        // the same time for connecting.
        m_inTunnel = true;
        step([this] {
            return QStringLiteral("asking %1 for a tunnel to %2")
                .arg(proxyText(), hostAndPort(m_url));
        });
        m_socket->write(tunnelRequestFor(m_url, m_proxy.authorization));
        return;
    }
    m_connectTimer.stop();
    m_idleTimer.start(limits.idleMs);
    send(m_proxy.direct() ? requestFor(m_url) : proxyRequestFor(m_url, m_proxy.authorization));
}

void HttpClient::onEncrypted() {
    m_connectTimer.stop();
    m_idleTimer.start(limits.idleMs);
    step([this] {
        const auto* tls = static_cast<const QSslSocket*>(m_socket);
        return QStringLiteral("TLS with %1 after %2 ms (%3)")
            .arg(m_url.host())
            .arg(m_clock.elapsed())
            .arg(tls->sessionCipher().name());
    });
    send(requestFor(m_url));
}

void HttpClient::send(const QByteArray& request) {
    // Its first line only: a line after it may hold the proxy's credentials.
    step([&] {
        return QStringLiteral("sent the request, %1 bytes: %2")
            .arg(request.size())
            .arg(QString::fromLatin1(request.left(request.indexOf("\r\n"))));
    });
    m_socket->write(request);
}

void HttpClient::onTunnelAnswer(const QByteArray& data) {
    const qsizetype taken = m_reader->feed(data);
    if (m_reader->state() == ResponseReader::State::Failed)
        return finish(Outcome::ProxyFailed,
                      text(Reason::TunnelAnswerUnreadable).arg(proxyText(), m_reader->failure()));
    if (m_reader->state() != ResponseReader::State::Complete)
        return;
    const int status = m_reader->status();
    const QString answer =
        text(Reason::HttpStatus).arg(status).arg(QString::fromLatin1(m_reader->reason()));
    step([&] { return QStringLiteral("the proxy answered the tunnel request: %1").arg(answer); });
    if (status == 407)
        return finish(Outcome::ProxyFailed, proxyAuthenticationFailure(answer));
    if (status < 200 || status > 299) {
        const QString own = proxysOwnError(status, answer);
        if (status >= 500 && !own.isEmpty())
            return finish(Outcome::ProxyFailed, own);
        const QString marked = m_reader->proxyError();
        return finish(
            Outcome::ProxyFailed,
            text(Reason::TunnelRefused)
                .arg(proxyText(), hostAndPort(m_url),
                     marked.isEmpty() ? answer : QStringLiteral("%1 (%2)").arg(answer, marked)));
    }
    if (taken < data.size())
        return finish(Outcome::ProxyFailed,
                      text(Reason::TunnelData).arg(proxyText(), hostAndPort(m_url)));
    m_inTunnel = false;
    m_reader = std::make_unique<ResponseReader>();
    auto* tls = static_cast<QSslSocket*>(m_socket);
    // The certificate must name the server, not the proxy the socket is connected to.
    tls->setPeerVerifyName(m_url.host());
    tls->startClientEncryption();
}

QString HttpClient::proxysOwnError(int status, const QString& answer) const {
    const QString marked = m_reader->proxyError();
    if (marked.isEmpty() && status != 502 && status != 504)
        return {};
    const QString why = marked.isEmpty() ? answer : QStringLiteral("%1 (%2)").arg(marked, answer);
    if (status < 500)
        return text(Reason::ProxyRefusedRequest).arg(proxyText(), hostAndPort(m_url), why);
    return text(Reason::ProxyCouldNotReach).arg(proxyText(), hostAndPort(m_url), why);
}

QString HttpClient::proxyAuthenticationFailure(const QString& answer) {
    const QStringList offered = m_reader->proxyAuthSchemes();
    m_result.proxySignIns = offered;
    // Only Basic is spoken here. A proxy that offers nothing else but NTLM, Negotiate (a
    // Windows domain's sign-in) or the like cannot be signed in to, whatever address and
    // credentials are given: that, and the ways around it, is what the reader needs.
    if (!offered.isEmpty() && !offered.contains(QLatin1String("Basic")))
        return text(m_proxy.authorization.isEmpty() ? Reason::ProxySignInUnspoken
                                                    : Reason::ProxySignInUnspokenCredentials)
            .arg(proxyText(), offered.join(QStringLiteral(", ")), answer);
    if (m_proxy.authorization.isEmpty())
        return text(Reason::ProxyWantsCredentials).arg(proxyText(), answer);
    return text(Reason::ProxyRejectedCredentials).arg(proxyText(), answer);
}

bool HttpClient::receiverBehind() const {
    return m_inBody && m_receiver && m_receiver->bytesToWrite() > kReceiverBacklog;
}

void HttpClient::onReceiverCaughtUp() {
    if (!m_paused || !m_busy || receiverBehind())
        return;
    m_paused = false;
    m_idleTimer.start(limits.idleMs);
    if (m_socket && m_socket->bytesAvailable() > 0)
        onReadyRead();
    if (m_busy && !m_paused && std::exchange(m_closedWhilePaused, false))
        onClosed();
}

void HttpClient::onReadyRead() {
    if (!m_socket || m_paused)
        return;
    if (receiverBehind()) {
        // The receiver has not stored what came so far: the rest waits in the socket (and
        // then at the server) until it has. Not a silence of the server's: the idle time
        // starts again then, and the whole request stays bounded.
        m_paused = true;
        m_idleTimer.stop();
        step([this] {
            return QStringLiteral("the disk is behind after %1 bytes: the socket waits")
                .arg(m_result.bodyBytes);
        });
        connect(m_receiver, &QIODevice::bytesWritten, this, &HttpClient::onReceiverCaughtUp,
                Qt::UniqueConnection);
        return;
    }
    const QByteArray data = m_socket->readAll();
    // Until the tunnel and TLS through it stand, the time for connecting bounds the wait.
    if (m_inTunnel)
        return onTunnelAnswer(data);
    m_idleTimer.start(limits.idleMs);
    if (m_inBody)
        return deliver(data);
    const qsizetype taken = m_reader->feed(data);
    if (m_reader->state() == ResponseReader::State::Failed)
        return finish(Outcome::BadResponse, m_reader->failure());
    if (m_reader->state() == ResponseReader::State::Complete) {
        headerComplete();
        if (m_inBody)
            deliver(QByteArrayView(data).sliced(taken));
    }
}

bool HttpClient::bodyComplete() const {
    if (m_reader->chunked())
        return m_inBody && m_chunks.done();
    const auto& expected = m_reader->contentLength();
    return m_inBody && expected && m_result.bodyBytes >= *expected;
}

void HttpClient::onIdle() {
    if (!m_busy)
        return;
    // A server may keep the connection open after the body it announced; once all of it
    // has come, a quiet connection ends the request.
    if (bodyComplete())
        return finish(Outcome::Success, {});
    onTimeout(Reason::TimedOutWaiting, limits.idleMs);
}

void HttpClient::headerComplete() {
    m_result.status = m_reader->status();
    m_result.reason = m_reader->reason();
    step([this] {
        QString body = QStringLiteral("a body until the connection closes");
        if (m_reader->chunked())
            body = QStringLiteral("a chunked body");
        else if (const auto& length = m_reader->contentLength())
            body = QStringLiteral("Content-Length %1").arg(*length);
        return QStringLiteral("the answer after %1 ms: HTTP %2 %3, %4%5")
            .arg(m_clock.elapsed())
            .arg(m_result.status)
            .arg(QString::fromLatin1(m_result.reason), body,
                 m_reader->location() ? QStringLiteral(", a Location") : QString());
    });
    if (!m_proxy.direct() && m_result.status == 407)
        return finish(Outcome::ProxyFailed,
                      proxyAuthenticationFailure(text(Reason::HttpStatus)
                                                     .arg(m_result.status)
                                                     .arg(QString::fromLatin1(m_result.reason))));
    if (const auto& location = m_reader->location()) {
        if (++m_result.relocations > limits.maxRelocations)
            return finish(Outcome::TooManyRelocations,
                          text(Reason::TooManyRelocations).arg(limits.maxRelocations));
        const Relocation next = relocation(m_url, *location);
        if (next.refused())
            return finish(Outcome::BadAddress, text(Reason::RelocationRefused).arg(next.refusal));
        step([&] {
            return QStringLiteral("relocation %1 of %2: to %3")
                .arg(m_result.relocations)
                .arg(limits.maxRelocations)
                .arg(shown(next.next));
        });
        return connectTo(next.next);
    }
    if (m_result.status >= 400) {
        const QString answer =
            text(Reason::HttpStatus).arg(m_result.status).arg(QString::fromLatin1(m_result.reason));
        if (m_proxy.direct())
            return finish(Outcome::HttpError, answer);
        if (const QString own = proxysOwnError(m_result.status, answer); !own.isEmpty())
            return finish(Outcome::ProxyFailed, own);
        // Some proxies (tinyproxy) answer wrong credentials with 401 rather than 407.
        if (m_result.status == 401 && !m_proxy.authorization.isEmpty())
            return finish(Outcome::HttpError,
                          text(Reason::UnauthorizedThroughProxy).arg(answer, proxyText()));
        return finish(Outcome::HttpError,
                      text(Reason::HttpStatusThroughProxy).arg(answer, proxyText()));
    }
    // RFC 9112, 6.3: whatever its header says of a body, such an answer has none; a server
    // that keeps the connection open would otherwise be waited for until the idle limit.
    if (ResponseReader::bodiless(m_result.status)) {
        const QString phrase = QString::fromLatin1(m_result.reason);
        if (m_proxy.direct())
            return finish(Outcome::NoBody, text(Reason::NoBody).arg(m_result.status).arg(phrase));
        return finish(
            Outcome::NoBody,
            text(Reason::NoBodyThroughProxy).arg(m_result.status).arg(phrase, proxyText()));
    }
    if (m_reader->contentLength() == 0)
        return finish(Outcome::Success, {});
    m_inBody = true;
}

void HttpClient::deliver(QByteArrayView body) {
    QByteArray decoded;
    if (m_reader->chunked()) {
        m_chunks.feed(body, decoded);
        if (m_chunks.failed())
            return finish(Outcome::BadResponse,
                          text(Reason::ChunkedUnreadable).arg(m_chunks.failure()));
        body = decoded;
    }
    if (!body.isEmpty()) {
        if (!m_receiver || m_receiver->write(body.data(), body.size()) != body.size())
            return finish(Outcome::WriteFailed, text(Reason::CannotStore)
                                                    .arg(m_receiver ? m_receiver->errorString()
                                                                    : QStringLiteral("no file")));
        m_result.bodyBytes += body.size();
    }
    // A last chunk ends the body for certain; anything after it would not be the file.
    if (m_reader->chunked() && m_chunks.done())
        return finish(Outcome::Success, {});
    // Once the whole announced body is here, only a short quiet is waited for (see onIdle).
    if (bodyComplete())
        m_idleTimer.start(std::min(limits.quietAfterBodyMs, limits.idleMs));
}

void HttpClient::onClosed() {
    if (!m_socket || !m_busy)
        return;
    // What is still in the socket is read once the receiver has caught up, and the end
    // comes after it.
    if (m_paused) {
        m_closedWhilePaused = true;
        return;
    }
    // Data that came with the close is still to be read.
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
    if (!m_busy || !m_socket)
        return;
    if (!m_inBody) {
        if (m_inTunnel)
            return finish(Outcome::ProxyFailed, text(Reason::TunnelClosed).arg(proxyText()));
        if (m_reader->state() == ResponseReader::State::Header)
            return finish(Outcome::ConnectionFailed, text(Reason::ClosedBeforeHeader));
        return;
    }
    if (m_reader->chunked())
        return finish(Outcome::BrokenBody, text(Reason::ChunkedBrokeOff).arg(m_result.bodyBytes));
    const auto& expected = m_reader->contentLength();
    if (expected && m_result.bodyBytes < *expected)
        return finish(Outcome::BrokenBody,
                      text(Reason::BodyBrokeOff).arg(m_result.bodyBytes).arg(*expected));
    finish(Outcome::Success, {});
}

void HttpClient::onSocketError() {
    if (!m_socket || !m_busy)
        return;
    // Not connected to this address: the host's next one, if it has another.
    if (!m_reached && !m_addresses.isEmpty() &&
        m_socket->error() != QAbstractSocket::RemoteHostClosedError) {
        step([this] {
            return QStringLiteral("no connection (%1): the next address")
                .arg(m_socket->errorString());
        });
        return connectToNext();
    }
    switch (m_socket->error()) {
    case QAbstractSocket::RemoteHostClosedError:
        return onClosed();
    case QAbstractSocket::HostNotFoundError:
        if (!m_proxy.direct())
            return unreachable(
                Outcome::ProxyFailed,
                text(Reason::ProxyLookupFailed).arg(proxyText(), m_socket->errorString()));
        return unreachable(Outcome::LookupFailed,
                           text(Reason::LookupFailed).arg(m_url.host(), m_socket->errorString()));
    case QAbstractSocket::ConnectionRefusedError:
        if (!m_proxy.direct())
            return unreachable(Outcome::ProxyFailed,
                               text(Reason::ProxyConnectionRefused).arg(proxyText()));
        return unreachable(Outcome::ConnectionRefused,
                           text(Reason::ConnectionRefused).arg(hostAndPort(m_url)));
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: {
        auto* tls = qobject_cast<QSslSocket*>(m_socket);
        QString why = m_socket->errorString();
        if (tls && !tls->sslHandshakeErrors().isEmpty())
            why = tls->sslHandshakeErrors().first().errorString();
        return finish(Outcome::TlsFailed,
                      text(Reason::CertificateNotTrusted).arg(m_url.host(), why));
    }
    default: {
        const QString message =
            m_proxy.direct()
                ? text(Reason::ConnectionFailed).arg(hostAndPort(m_url), m_socket->errorString())
                : text(Reason::ProxyConnectionFailed).arg(proxyText(), m_socket->errorString());
        // Not connected at all (no route to the host, say): the next way, if there is one.
        if (!m_reached)
            return unreachable(Outcome::ConnectionFailed, message);
        if (!m_proxy.direct() && m_inTunnel)
            return finish(Outcome::ProxyFailed, message);
        return finish(Outcome::ConnectionFailed, message);
    }
    }
}

void HttpClient::onTimeout(reasons::Reason reason, int ms) {
    if (!m_busy)
        return;
    finish(Outcome::TimedOut, text(reason).arg(QString::number(ms / 1000.0, 'g', 3)));
}

void HttpClient::finish(Outcome outcome, const QString& message) {
    if (!m_busy)
        return;
    m_busy = false;
    for (QTimer* timer : {&m_connectTimer, &m_idleTimer, &m_totalTimer})
        timer->stop();
    dropSocket();
    m_nextWays.clear();
    if (m_receiver)
        disconnect(m_receiver, nullptr, this, nullptr);
    m_receiver = nullptr;
    m_paused = false;
    m_closedWhilePaused = false;
    m_result.outcome = outcome;
    m_result.message = message;
    if (outcome == Outcome::Success)
        m_result.message = QStringLiteral("HTTP %1 %2: %3 bytes")
                               .arg(m_result.status)
                               .arg(QString::fromLatin1(m_result.reason))
                               .arg(m_result.bodyBytes);
    step([this] {
        return QStringLiteral("the request ended after %1 ms, %2 bytes of body received: %3")
            .arg(m_clock.elapsed())
            .arg(m_result.bodyBytes)
            .arg(m_result.message);
    });
    emit finished(m_result);
}

void HttpClient::dropSocket() {
    m_lookup.reset();
    m_addresses.clear();
    if (!m_socket)
        return;
    QAbstractSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace quarvel::http
