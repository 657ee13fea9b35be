#pragma once

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>

// What the test server does on one connection, once it has read the request's header.
struct Reply {
    enum class End { Close, Reset, StaySilent };
    QByteArray bytes; // "{PORT}" stands for the server's port
    End end = End::Close;
    qsizetype pauseAt = -1; // send the bytes in two parts, this many first
    int pauseMs = 0;        // ... and wait this long between them
};
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(QList<Reply>)

// A server on 127.0.0.1 with a port the system picks that answers each connection with the
// next reply of its script (the last one repeating) and records the requests it got. It
// stops with the test.
class ScriptedServer {
public:
    explicit ScriptedServer(QList<Reply> script = {}) : m_script(std::move(script)) {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            qFatal("the test server cannot listen");
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
    }
    ~ScriptedServer() {
        for (const auto& socket : std::as_const(m_sockets))
            if (socket)
                socket->abort();
    }

    void setScript(QList<Reply> script) { m_script = std::move(script); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString& path = QStringLiteral("/info.txt")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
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
            const Reply reply = m_script.isEmpty()           ? Reply{}
                                : m_served < m_script.size() ? m_script[m_served]
                                                             : m_script.last();
            ++m_served;
            auto request = std::make_shared<QByteArray>();
            const qsizetype index = m_requests.size();
            m_requests.append(QByteArray());
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
                if (request->contains("\r\n\r\n"))
                    return;
                request->append(socket->readAll());
                m_requests[index] = *request;
                // A TLS handshake (a record starting 0x16) gets the plain answer at once.
                if (request->contains("\r\n\r\n") || request->startsWith('\x16'))
                    answer(socket, reply);
            });
        }
    }

    void answer(QTcpSocket* socket, const Reply& reply) {
        QByteArray bytes = reply.bytes;
        bytes.replace("{PORT}", QByteArray::number(port()));
        const qsizetype first = reply.pauseAt >= 0 ? reply.pauseAt : bytes.size();
        socket->write(bytes.left(first));
        socket->flush();
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(reply.pauseAt >= 0 ? reply.pauseMs : 0, socket, [=] {
            if (!guard)
                return;
            guard->write(bytes.mid(first));
            guard->flush();
            finish(guard, reply.end);
        });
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
    QList<QByteArray> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};
