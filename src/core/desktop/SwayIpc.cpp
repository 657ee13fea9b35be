#include "SwayIpc.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include <cstring>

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
    if (!document.isArray() || document.array().isEmpty())
        return false;
    for (const QJsonValue& outcome : document.array())
        if (outcome.toObject().value(QLatin1String("success")) != QJsonValue(true))
            return false;
    return true;
}

QByteArray moveCommand(std::uint32_t window, int x, int y) {
    return "[id=" + QByteArray::number(window) + "] move absolute position " +
           QByteArray::number(x) + ' ' + QByteArray::number(y);
}

bool runCommand(const QString& socketPath, const QByteArray& command, int waitMs) {
    // Waited for here rather than in the event loop: sway answers a local command at once,
    // and the caller wants it done before it goes on.
    const QDeadlineTimer deadline(waitMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(message(kRunCommand, command));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    QByteArray received;
    for (;;) {
        received += socket.readAll();
        const Reply answer = reply(received, kRunCommand);
        if (answer.complete)
            return answer.payload && succeeded(*answer.payload);
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            const Reply last = reply(received + socket.readAll(), kRunCommand);
            return last.complete && last.payload && succeeded(*last.payload);
        }
    }
}

} // namespace quarvel::sway
