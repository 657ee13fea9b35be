// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTimer>

#include <cstring>
#include <utility>

namespace quarvel::sway {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr qsizetype kHeader = sizeof kMagic + 2 * sizeof(std::uint32_t);
// Far more than any reply to a handful of commands; a length beyond it is no reply.
constexpr std::uint32_t kMaxPayload = 1 << 20;

void append(QByteArray& bytes, std::uint32_t value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes.append(raw, sizeof raw);
}

std::uint32_t read(const QByteArray& bytes, qsizetype at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// One command on its way: connects, sends, reads the reply as it comes, and tells the outcome
// once, in a later turn of the event loop, so never inside the call that started it; then
// goes. It belongs to the caller's context object, and goes with it, untold.
class CommandRun : public QObject {
public:
    CommandRun(QObject* context, std::function<void(bool)> done)
        : QObject(context), m_done(std::move(done)) {
        connect(&m_socket, &QLocalSocket::connected, this, [this] { m_socket.write(m_message); });
        connect(&m_socket, &QLocalSocket::readyRead, this, [this] { read(); });
        connect(&m_socket, &QLocalSocket::errorOccurred, this, [this] { finish(false); });
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { finish(false); });
    }

    void start(const QString& socketPath, const QByteArray& command, int waitMs) {
        m_message = message(kRunCommand, command);
        m_deadline.start(waitMs);
        m_socket.connectToServer(socketPath);
    }

private:
    void read() {
        m_received += m_socket.readAll();
        const Reply answer = reply(m_received, kRunCommand);
        if (answer.complete)
            finish(answer.payload && succeeded(*answer.payload));
    }

    void finish(bool carriedOut) {
        if (std::exchange(m_finished, true))
            return;
        m_deadline.stop();
        m_socket.disconnect(this);
        m_socket.abort();
        QMetaObject::invokeMethod(
            this,
            [this, carriedOut] {
                m_done(carriedOut);
                deleteLater();
            },
            Qt::QueuedConnection);
    }

    QLocalSocket m_socket;
    QTimer m_deadline;
    QByteArray m_message, m_received;
    std::function<void(bool)> m_done;
    bool m_finished = false;
};

} // namespace

QByteArray message(std::uint32_t type, const QByteArray& payload) {
    QByteArray bytes(kMagic, sizeof kMagic);
    append(bytes, static_cast<std::uint32_t>(payload.size()));
    append(bytes, type);
    return bytes + payload;
}

Reply reply(const QByteArray& bytes, std::uint32_t type) {
    const qsizetype known = std::min<qsizetype>(bytes.size(), sizeof kMagic);
    if (std::memcmp(bytes.constData(), kMagic, known) != 0)
        return {true, std::nullopt};
    if (bytes.size() < kHeader)
        return {false, std::nullopt};
    const std::uint32_t length = read(bytes, sizeof kMagic);
    if (length > kMaxPayload || read(bytes, sizeof kMagic + sizeof length) != type)
        return {true, std::nullopt};
    if (bytes.size() < kHeader + qsizetype(length))
        return {false, std::nullopt};
    return {true, bytes.mid(kHeader, length)};
}

bool succeeded(const QByteArray& replyPayload) {
    const QJsonDocument document = QJsonDocument::fromJson(replyPayload);
    const QJsonArray outcomes = document.array();
    if (!document.isArray() || outcomes.isEmpty())
        return false;
    for (const auto& outcome : outcomes)
        if (outcome.toObject().value(QLatin1String("success")) != QJsonValue(true))
            return false;
    return true;
}

namespace {
bool holds(const QJsonObject& node, double window, int depth) {
    if (node.value(QLatin1String("window")).toDouble(-1) == window)
        return true;
    if (depth > 64) // deeper than any layout: a reply that is no layout
        return false;
    for (const char* children : {"nodes", "floating_nodes"}) {
        const QJsonArray nodes = node.value(QLatin1String(children)).toArray();
        for (const auto& child : nodes)
            if (holds(child.toObject(), window, depth + 1))
                return true;
    }
    return false;
}
} // namespace

bool treeHoldsWindow(const QByteArray& treePayload, std::uint32_t window) {
    const QJsonDocument document = QJsonDocument::fromJson(treePayload);
    return document.isObject() && holds(document.object(), double(window), 0);
}

QByteArray moveCommand(std::uint32_t window, int x, int y) {
    return "[id=" + QByteArray::number(window) + "] move absolute position " +
           QByteArray::number(x) + ' ' + QByteArray::number(y);
}

QString socketPath(const QString& swaySock, const QString& i3Sock, const QByteArray& rootNamed) {
    if (!swaySock.isEmpty())
        return swaySock;
    if (!i3Sock.isEmpty())
        return i3Sock;
    // A property's bytes may end in the NUL its writer counted in.
    QByteArray named = rootNamed;
    while (named.endsWith('\0'))
        named.chop(1);
    return named.contains('\0') ? QString() : QString::fromUtf8(named);
}

void runCommand(const QString& socketPath, const QByteArray& command, int waitMs, QObject* context,
                std::function<void(bool)> done) {
    if (context)
        (new CommandRun(context, std::move(done)))->start(socketPath, command, waitMs);
}

} // namespace quarvel::sway
