#include "HttpClient.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

#include "HttpSyntax.h"
#include "Relocation.h"
#include "desktop/QuitGate.h"

namespace quarvel::http {
namespace {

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
        if (m_proxy.direct())
            return end(Outcome::TimedOut, QStringLiteral("timed out after %1 s connecting to %2")
                                              .arg(seconds, hostAndPort(m_url)));
        // No answer from the proxy, or no tunnel through it, in time: the proxy's fault as
        // far as the reader can tell, so it is named.
        end(Outcome::ProxyFailed,
            QStringLiteral("timed out after %1 s connecting through %2").arg(seconds, proxyText()));
    });
    connect(&m_idleTimer, &QTimer::timeout, this, &HttpClient::onIdle);
    connect(&m_totalTimer, &QTimer::timeout, this,
            [this] { onTimeout(QStringLiteral("in all"), limits.totalMs); });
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
        busy.message = QStringLiteral("another request is still running");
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
        return finish(
            Outcome::BadAddress,
            QStringLiteral("%1 is not an http or https address").arg(url.toDisplayString()));
    Proxy route = proxyRules ? proxyRules(url) : Proxy{};
    // The desktop's answer is waited for in a nested wait, in which the request may have
    // ended (its whole time was up).
    if (!m_busy)
        return;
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
    const bool secure = isSecure(m_url);
    if (secure && !QSslSocket::supportsSsl())
        return finish(Outcome::TlsFailed, QStringLiteral("TLS is not available on this system"));

    QAbstractSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    // The route is chosen above; Qt's own proxy settings would send plain http through a
    // tunnel that most proxies refuse.
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(kSocketBuffer);
    connect(socket, &QAbstractSocket::connected, this, [this] { m_reached = true; });
    connect(socket, &QAbstractSocket::readyRead, this, &HttpClient::onReadyRead);
    connect(socket, &QAbstractSocket::disconnected, this, &HttpClient::onClosed);
    connect(socket, &QAbstractSocket::errorOccurred, this, &HttpClient::onSocketError);
    m_connectTimer.start(limits.connectMs);
    if (secure)
        connect(static_cast<QSslSocket*>(socket), &QSslSocket::encrypted, this,
                &HttpClient::onEncrypted);
    if (!m_proxy.direct()) {
        connect(socket, &QAbstractSocket::connected, this, &HttpClient::onConnected);
        socket->connectToHost(m_proxy.host, static_cast<quint16>(m_proxy.port));
    } else if (secure) {
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(
            m_url.host(), static_cast<quint16>(portOf(m_url)));
    } else {
        connect(socket, &QAbstractSocket::connected, this, &HttpClient::onConnected);
        socket->connectToHost(m_url.host(), static_cast<quint16>(portOf(m_url)));
    }
}

void HttpClient::onConnected() {
    if (!m_proxy.direct() && isSecure(m_url)) {
        // The connection to the proxy stands; the tunnel, then TLS, still to come, within
        // the same time for connecting.
        m_inTunnel = true;
        m_socket->write(tunnelRequestFor(m_url, m_proxy.authorization));
        return;
    }
    m_connectTimer.stop();
    m_idleTimer.start(limits.idleMs);
    m_socket->write(m_proxy.direct() ? requestFor(m_url)
                                     : proxyRequestFor(m_url, m_proxy.authorization));
}

void HttpClient::onEncrypted() {
    m_connectTimer.stop();
    m_idleTimer.start(limits.idleMs);
    m_socket->write(requestFor(m_url));
}

void HttpClient::onTunnelAnswer(const QByteArray& data) {
    const qsizetype taken = m_reader->feed(data);
    if (m_reader->state() == ResponseReader::State::Failed)
        return finish(Outcome::ProxyFailed, QStringLiteral("%1 gave an answer to CONNECT that "
                                                           "cannot be read: %2")
                                                .arg(proxyText(), m_reader->failure()));
    if (m_reader->state() != ResponseReader::State::Complete)
        return;
    const int status = m_reader->status();
    const QString answer =
        QStringLiteral("HTTP %1 %2").arg(status).arg(QString::fromLatin1(m_reader->reason()));
    if (status == 407)
        return finish(Outcome::ProxyFailed, proxyAuthenticationFailure(answer));
    if (status < 200 || status > 299) {
        const QString own = proxysOwnError(status, answer);
        if (status >= 500 && !own.isEmpty())
            return finish(Outcome::ProxyFailed, own);
        const QString marked = m_reader->proxyError();
        return finish(
            Outcome::ProxyFailed,
            QStringLiteral("%1 refused the tunnel to %2: %3")
                .arg(proxyText(), hostAndPort(m_url),
                     marked.isEmpty() ? answer : QStringLiteral("%1 (%2)").arg(answer, marked)));
    }
    if (taken < data.size())
        return finish(Outcome::ProxyFailed,
                      QStringLiteral("%1 sent data of its own into the tunnel to %2")
                          .arg(proxyText(), hostAndPort(m_url)));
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
        return QStringLiteral("%1 refused the request for %2: %3")
            .arg(proxyText(), hostAndPort(m_url), why);
    return QStringLiteral("%1 could not reach %2: %3").arg(proxyText(), hostAndPort(m_url), why);
}

QString HttpClient::proxyAuthenticationFailure(const QString& answer) const {
    if (m_proxy.authorization.isEmpty())
        return QStringLiteral("%1 asks for a user name and password (%2); give them in its "
                              "address, as http://user:password@host:port")
            .arg(proxyText(), answer);
    return QStringLiteral("%1 did not accept the user name and password in its address (%2)")
        .arg(proxyText(), answer);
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
    onTimeout(QStringLiteral("waiting for data"), limits.idleMs);
}

void HttpClient::headerComplete() {
    m_result.status = m_reader->status();
    m_result.reason = m_reader->reason();
    if (!m_proxy.direct() && m_result.status == 407)
        return finish(Outcome::ProxyFailed,
                      proxyAuthenticationFailure(QStringLiteral("HTTP %1 %2")
                                                     .arg(m_result.status)
                                                     .arg(QString::fromLatin1(m_result.reason))));
    if (const auto& location = m_reader->location()) {
        if (++m_result.relocations > limits.maxRelocations)
            return finish(
                Outcome::TooManyRelocations,
                QStringLiteral("too many relocations (more than %1)").arg(limits.maxRelocations));
        const Relocation next = relocation(m_url, *location);
        if (next.refused())
            return finish(
                Outcome::BadAddress,
                QStringLiteral("the relocation cannot be followed: %1").arg(next.refusal));
        return connectTo(next.next);
    }
    if (m_result.status >= 400) {
        const QString answer = QStringLiteral("HTTP %1 %2")
                                   .arg(m_result.status)
                                   .arg(QString::fromLatin1(m_result.reason));
        if (m_proxy.direct())
            return finish(Outcome::HttpError, answer);
        if (const QString own = proxysOwnError(m_result.status, answer); !own.isEmpty())
            return finish(Outcome::ProxyFailed, own);
        // Some proxies (tinyproxy) answer wrong credentials with 401 rather than 407.
        if (m_result.status == 401 && !m_proxy.authorization.isEmpty())
            return finish(Outcome::HttpError,
                          QStringLiteral("%1, through %2: the proxy may not have accepted the user "
                                         "name and password in its address")
                              .arg(answer, proxyText()));
        return finish(Outcome::HttpError,
                      QStringLiteral("%1, through %2").arg(answer, proxyText()));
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
            return finish(
                Outcome::BadResponse,
                QStringLiteral("the chunked body cannot be read: %1").arg(m_chunks.failure()));
        body = decoded;
    }
    if (!body.isEmpty()) {
        if (!m_receiver || m_receiver->write(body.data(), body.size()) != body.size())
            return finish(Outcome::WriteFailed, QStringLiteral("the download cannot be stored: %1")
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
            return finish(Outcome::ProxyFailed,
                          QStringLiteral("%1 closed the connection instead of answering CONNECT")
                              .arg(proxyText()));
        if (m_reader->state() == ResponseReader::State::Header)
            return finish(Outcome::ConnectionFailed,
                          QStringLiteral("the connection closed before the header was complete"));
        return;
    }
    if (m_reader->chunked())
        return finish(Outcome::BrokenBody,
                      QStringLiteral("the chunked body broke off before its last chunk, after %1 "
                                     "bytes")
                          .arg(m_result.bodyBytes));
    const auto& expected = m_reader->contentLength();
    if (expected && m_result.bodyBytes < *expected)
        return finish(Outcome::BrokenBody, QStringLiteral("the body broke off after %1 of %2 bytes")
                                               .arg(m_result.bodyBytes)
                                               .arg(*expected));
    finish(Outcome::Success, {});
}

void HttpClient::onSocketError() {
    if (!m_socket || !m_busy)
        return;
    switch (m_socket->error()) {
    case QAbstractSocket::RemoteHostClosedError:
        return onClosed();
    case QAbstractSocket::HostNotFoundError:
        if (!m_proxy.direct())
            return unreachable(Outcome::ProxyFailed,
                               QStringLiteral("the name lookup of %1 failed").arg(proxyText()));
        return unreachable(Outcome::LookupFailed,
                           QStringLiteral("the name lookup of %1 failed").arg(m_url.host()));
    case QAbstractSocket::ConnectionRefusedError:
        if (!m_proxy.direct())
            return unreachable(Outcome::ProxyFailed,
                               QStringLiteral("the connection to %1 was refused").arg(proxyText()));
        return unreachable(
            Outcome::ConnectionRefused,
            QStringLiteral("the connection to %1 was refused").arg(hostAndPort(m_url)));
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: {
        auto* tls = qobject_cast<QSslSocket*>(m_socket);
        QString why = m_socket->errorString();
        if (tls && !tls->sslHandshakeErrors().isEmpty())
            why = tls->sslHandshakeErrors().first().errorString();
        return finish(
            Outcome::TlsFailed,
            QStringLiteral("the certificate of %1 is not trusted: %2").arg(m_url.host(), why));
    }
    default: {
        const QString message =
            QStringLiteral("the connection to %1 failed: %2")
                .arg(m_proxy.direct() ? hostAndPort(m_url) : proxyText(), m_socket->errorString());
        // Not connected at all (no route to the host, say): the next way, if there is one.
        if (!m_reached)
            return unreachable(Outcome::ConnectionFailed, message);
        if (!m_proxy.direct() && m_inTunnel)
            return finish(Outcome::ProxyFailed, message);
        return finish(Outcome::ConnectionFailed, message);
    }
    }
}

void HttpClient::onTimeout(const QString& phase, int ms) {
    if (!m_busy)
        return;
    finish(
        Outcome::TimedOut,
        QStringLiteral("timed out after %1 s %2").arg(QString::number(ms / 1000.0, 'g', 3), phase));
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
    emit finished(m_result);
}

void HttpClient::dropSocket() {
    if (!m_socket)
        return;
    QAbstractSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace quarvel::http
