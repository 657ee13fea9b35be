#include "Connectivity.h"

#include <QFile>
#include <QHostAddress>

namespace quarvel {
namespace {

constexpr unsigned kRouteUp = 0x0001;     // RTF_UP
constexpr unsigned kRouteReject = 0x0200; // RTF_REJECT: an unreachable route
constexpr unsigned kInterfaceUp = 0x1;    // IFF_UP

QList<QByteArray> fields(const QByteArray& line) {
    QList<QByteArray> result;
    for (const QByteArray& field : line.simplified().split(' '))
        if (!field.isEmpty())
            result.append(field);
    return result;
}

QList<QByteArray> readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().split('\n');
}

bool interfaceUp(const QString& interfaces, const QByteArray& name) {
    if (name.isEmpty() || name == "lo" || name.contains('/'))
        return false;
    QFile flags(interfaces + u'/' + QString::fromLatin1(name) + QStringLiteral("/flags"));
    if (!flags.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const uint value = flags.readAll().trimmed().toUInt(&ok, 16);
    return ok && (value & kInterfaceUp);
}

} // namespace

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool hasDefaultRoute(const QString& ipv4Routes, const QString& ipv6Routes,
                     const QString& interfaces) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    const QList<QByteArray> v4 = readLines(ipv4Routes);
    for (qsizetype i = 1; i < v4.size(); ++i) {
        const QList<QByteArray> f = fields(v4[i]);
        if (f.size() < 8)
            continue;
        bool ok = false;
        const uint flags = f[3].toUInt(&ok, 16);
        if (f[1] == "00000000" && f[7] == "00000000" && ok && (flags & kRouteUp) &&
            !(flags & kRouteReject) && interfaceUp(interfaces, f[0]))
            return true;
    }
    // Destination DestLen Source SourceLen NextHop Metric RefCnt Use Flags Iface
    for (const QByteArray& line : readLines(ipv6Routes)) {
        const QList<QByteArray> f = fields(line);
        if (f.size() < 10)
            continue;
        bool ok = false;
        const uint flags = f[8].toUInt(&ok, 16);
        if (f[0] == QByteArray(32, '0') && f[1] == "00" && ok && (flags & kRouteUp) &&
            !(flags & kRouteReject) && interfaceUp(interfaces, f[9]))
            return true;
    }
    return false;
}

bool isConnected(const QUrl& infoUrl) {
    if (isLoopbackHost(infoUrl.host()))
        return true;
    return hasDefaultRoute(QStringLiteral("/proc/net/route"),
                           QStringLiteral("/proc/net/ipv6_route"),
                           QStringLiteral("/sys/class/net"));
}

} // namespace quarvel
