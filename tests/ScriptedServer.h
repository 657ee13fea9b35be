// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <utility>

#include <sys/socket.h>

// What the test server does on one connection, once it has read the request's header.
struct Reply {
    enum class End { Close, Reset, StaySilent };
    QByteArray bytes; // "{PORT}" stands for the server's port
    End end = End::Close;
    qsizetype pauseAt = -1; // send the bytes in two parts, this many first
    int pauseMs = 0;        // ... and wait this long between them, or until release()
    static constexpr int kUntilReleased = -1;
    int dripMs = 0;       // or send them a byte at a time, this far apart
    bool endless = false; // then keep sending filler until the client goes
};
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(QList<Reply>)

// A server on 127.0.0.1 with a port the system picks that answers each connection with the
// next reply of its script (the last one repeating) and records the requests it got. It
// stops with the test.
class ScriptedServer {
public:
    explicit ScriptedServer(QList<Reply> script = {}, quint16 port = 0)
        : m_script(std::move(script)) {
        if (!m_server.listen(QHostAddress::LocalHost, port))
            qFatal("the test server cannot listen on port %d", port);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
    }
    ~ScriptedServer() {
        for (const auto& socket : std::as_const(m_sockets))
            if (socket)
                socket->abort();
    }

    void setScript(QList<Reply> script) { m_script = std::move(script); }
    // Repeat the whole script rather than its last reply.
    void setCycling(bool cycling) { m_cycling = cycling; }
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString& path = QStringLiteral("/info.txt")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
    }
    // The replies held at their pause until released, whose first part has gone out; and
    // their release: the rest of each goes out.
    qsizetype held() const { return m_held.size(); }
    void release() {
        for (const auto& rest : std::exchange(m_held, {}))
            rest();
    }
    // The connections that are still open at this end.
    qsizetype openConnections() const {
        qsizetype open = 0;
        for (const auto& socket : m_sockets)
            if (socket && socket->state() != QAbstractSocket::UnconnectedState)
                ++open;
        return open;
    }
    // The request header of each connection, in order.
    const QList<QByteArray>& requests() const { return m_requests; }
    QList<QByteArray> requestLines() const {
        QList<QByteArray> lines;
        for (const QByteArray& request : m_requests)
            lines.append(request.contains("\r\n") ? request.left(request.indexOf("\r\n"))
                                                  : request);
        return lines;
    }

private:
    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_sockets.append(socket);
            // Gone when the client has gone, so that a long run does not pile them up.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            Reply reply;
            if (m_cycling && !m_script.isEmpty())
                reply = m_script[m_served % m_script.size()];
            else if (!m_script.isEmpty())
                reply = m_served < m_script.size() ? m_script[m_served] : m_script.last();
            ++m_served;
            auto request = std::make_shared<QByteArray>();
            const qsizetype index = m_requests.size();
            m_requests.append(QByteArray());
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
                if (request->contains("\r\n\r\n"))
                    return;
                request->append(socket->readAll());
                // An exact copy: readAll's buffer is far larger than a request, and a long
                // run keeps every request.
                m_requests[index] = QByteArray(request->constData(), request->size());
                // A TLS handshake (a record starting 0x16) gets the plain answer at once.
                if (request->contains("\r\n\r\n") || request->startsWith('\x16'))
                    answer(socket, reply);
            });
        }
    }

    void answer(QTcpSocket* socket, const Reply& reply) {
        QByteArray bytes = reply.bytes;
        bytes.replace("{PORT}", QByteArray::number(port()));
        QPointer<QTcpSocket> guard(socket);
        if (reply.dripMs > 0) {
            drip(guard, bytes, reply);
            return;
        }
        const qsizetype first = reply.pauseAt >= 0 ? reply.pauseAt : bytes.size();
        socket->write(bytes.left(first));
        socket->flush();
        const auto rest = [=, this] {
            if (!guard)
                return;
            guard->write(bytes.mid(first));
            guard->flush();
            end(guard, reply);
        };
        if (reply.pauseAt >= 0 && reply.pauseMs == Reply::kUntilReleased)
            m_held.append(rest);
        else
            QTimer::singleShot(reply.pauseAt >= 0 ? reply.pauseMs : 0, socket, rest);
    }

    void drip(QPointer<QTcpSocket> socket, QByteArray rest, Reply reply) {
        if (!socket)
            return;
        if (rest.isEmpty())
            return end(socket, reply);
        socket->write(rest.left(1));
        socket->flush();
        QTimer::singleShot(reply.dripMs, socket, [=, this] { drip(socket, rest.mid(1), reply); });
    }

    void end(QPointer<QTcpSocket> socket, const Reply& reply) {
        if (!socket)
            return;
        if (!reply.endless)
            return finish(socket, reply.end);
        // Filler as fast as the client takes it, until it closes the connection.
        auto* pump = new QTimer(socket);
        QObject::connect(pump, &QTimer::timeout, socket, [socket] {
            if (socket && socket->state() == QAbstractSocket::ConnectedState &&
                socket->bytesToWrite() < 65536)
                socket->write(QByteArray(4096, 'x'));
        });
        pump->start(1);
    }

    static void finish(QTcpSocket* socket, Reply::End end) {
        switch (end) {
        case Reply::End::Close:
            socket->disconnectFromHost();
            break;
        case Reply::End::Reset: {
            // A zero linger time makes the close a reset.
            const linger hard{1, 0};
            ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                         sizeof hard);
            socket->abort();
            break;
        }
        case Reply::End::StaySilent:
            break;
        }
    }

    QTcpServer m_server;
    QList<Reply> m_script;
    qsizetype m_served = 0;
    bool m_cycling = false;
    QList<QByteArray> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<std::function<void()>> m_held;
};
