// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Connectivity.h"

#include <QFile>
#include <QHostAddress>
#include <QtEndian>

#include "Proxy.h"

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

namespace {

// Whether a route of the tables holds `address`, or, without one, whether a default route
// is there.
bool routed(const std::optional<QHostAddress>& address, const QString& ipv4Routes,
            const QString& ipv6Routes, const QString& interfaces) {
    const bool v4 = address && address->protocol() == QAbstractSocket::IPv4Protocol;
    const bool v6 = address && address->protocol() == QAbstractSocket::IPv6Protocol;
    if (!address || v4) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the addresses as the
        // kernel holds them, in network order, printed as a number of this machine.
        const quint32 wanted = v4 ? qToBigEndian(address->toIPv4Address()) : 0;
        const QList<QByteArray> lines = readLines(ipv4Routes);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> f = fields(lines[i]);
            if (f.size() < 8)
                continue;
            bool flagsOk = false;
            bool destinationOk = false;
            bool maskOk = false;
            const uint flags = f[3].toUInt(&flagsOk, 16);
            const quint32 destination = f[1].toUInt(&destinationOk, 16);
            const quint32 mask = f[7].toUInt(&maskOk, 16);
            if (!flagsOk || !destinationOk || !maskOk || !(flags & kRouteUp) ||
                (flags & kRouteReject) || !interfaceUp(interfaces, f[0]))
                continue;
            if (address ? (wanted & mask) == destination : destination == 0 && mask == 0)
                return true;
        }
    }
    if (!address || v6) {
        const Q_IPV6ADDR wanted = v6 ? address->toIPv6Address() : Q_IPV6ADDR{};
        // Destination DestLen Source SourceLen NextHop Metric RefCnt Use Flags Iface
        for (const QByteArray& line : readLines(ipv6Routes)) {
            const QList<QByteArray> f = fields(line);
            if (f.size() < 10 || f[0].size() != 32)
                continue;
            bool flagsOk = false;
            bool lengthOk = false;
            const uint flags = f[8].toUInt(&flagsOk, 16);
            const uint length = f[1].toUInt(&lengthOk, 16);
            if (!flagsOk || !lengthOk || length > 128 || !(flags & kRouteUp) ||
                (flags & kRouteReject) || !interfaceUp(interfaces, f[9]))
                continue;
            const QByteArray destination = QByteArray::fromHex(f[0]);
            bool holds = true;
            for (uint bit = 0; bit < length && holds; ++bit) {
                const int mask = 0x80 >> (bit % 8);
                holds = (destination[bit / 8] & mask) == (wanted.c[bit / 8] & mask);
            }
            if (holds && (address || length == 0))
                return true;
        }
    }
    return false;
}

const QString kIpv4Routes = QStringLiteral("/proc/net/route");
const QString kIpv6Routes = QStringLiteral("/proc/net/ipv6_route");
const QString kInterfaces = QStringLiteral("/sys/class/net");

} // namespace

bool hasDefaultRoute(const QString& ipv4Routes, const QString& ipv6Routes,
                     const QString& interfaces) {
    return routed(std::nullopt, ipv4Routes, ipv6Routes, interfaces);
}

bool hasRouteTo(const QHostAddress& address, const QString& ipv4Routes, const QString& ipv6Routes,
                const QString& interfaces) {
    if (address.isLoopback())
        return true;
    return routed(address, ipv4Routes, ipv6Routes, interfaces);
}

namespace {

// What the kernel's tables say of the way to one host.
enum class HostRoute { Routed, NoRoute, NotFound, LookingUp };

HostRoute routeTo(const QString& host, const Lookup& lookup, const QString& ipv4Routes,
                  const QString& ipv6Routes, const QString& interfaces) {
    QList<QHostAddress> addresses;
    if (const QHostAddress literal(host); !literal.isNull()) {
        addresses = {literal};
    } else if (const auto known = lookup ? lookup(host) : std::nullopt) {
        addresses = *known;
        if (addresses.isEmpty())
            return HostRoute::NotFound;
    } else {
        return HostRoute::LookingUp;
    }
    for (const QHostAddress& address : std::as_const(addresses))
        if (hasRouteTo(address, ipv4Routes, ipv6Routes, interfaces))
            return HostRoute::Routed;
    return HostRoute::NoRoute;
}

} // namespace

Reach reachFor(const QUrl& infoUrl, const std::function<QByteArray(const char*)>& getenv,
               const Lookup& lookup, const DesktopHints& desktop, const QString& ipv4Routes,
               const QString& ipv6Routes, const QString& interfaces) {
    if (isLoopbackHost(infoUrl.host()))
        return {true, QStringLiteral("the info host is this machine")};
    // The proxy a check would use, as far as the environment decides it; whether it leaves
    // the choice to the desktop's settings.
    bool desktopDecides = false;
    const http::Proxy proxy = http::proxyFor(infoUrl, getenv, [&desktopDecides](const QUrl&) {
        desktopDecides = true;
        return http::Proxy{};
    });
    const auto route = [&](const QString& host) {
        return routeTo(host, lookup, ipv4Routes, ipv6Routes, interfaces);
    };
    if (proxy.direct() || !proxy.problem.isEmpty()) {
        if (hasDefaultRoute(ipv4Routes, ipv6Routes, interfaces))
            return {true, QStringLiteral("there is a default route")};
        const QList<http::ProxyHint> hints =
            desktopDecides && desktop ? desktop(infoUrl) : QList<http::ProxyHint>();
        if (hints.isEmpty())
            return {false, QStringLiteral("there is no default route")};
        // Without a default route, the desktop's proxy on the local network is the way out,
        // as Windows counts a network with a proxy as connected.
        QStringList missing;
        const QString* lookingUp = nullptr;
        for (const http::ProxyHint& hint : hints) {
            switch (route(hint.host)) {
            case HostRoute::Routed:
                return {true, QStringLiteral("there is a route to %1").arg(hint.name)};
            case HostRoute::LookingUp:
                if (!lookingUp)
                    lookingUp = &hint.name;
                break;
            case HostRoute::NotFound:
                missing.append(QStringLiteral("the name of %1 cannot be looked up").arg(hint.name));
                break;
            case HostRoute::NoRoute:
                missing.append(QStringLiteral("no route to %1").arg(hint.name));
                break;
            }
        }
        if (lookingUp)
            return {true, QStringLiteral("the address of %1 is being looked up").arg(*lookingUp)};
        return {false, QStringLiteral("there is no default route, and %1")
                           .arg(missing.join(QStringLiteral(", and ")))};
    }
    const QString name = QStringLiteral("the proxy %1:%2 (from %3)")
                             .arg(proxy.host.contains(u':') ? u'[' + proxy.host + u']' : proxy.host)
                             .arg(proxy.port)
                             .arg(proxy.source);
    switch (route(proxy.host)) {
    case HostRoute::Routed:
        return {true, QStringLiteral("there is a route to %1").arg(name)};
    case HostRoute::LookingUp:
        return {true, QStringLiteral("the address of %1 is being looked up").arg(name)};
    case HostRoute::NotFound:
        return {false, QStringLiteral("the name of %1 cannot be looked up").arg(name)};
    case HostRoute::NoRoute:
        break;
    }
    return {false, QStringLiteral("there is no route to %1").arg(name)};
}

Reach reachFor(const QUrl& infoUrl, const Lookup& lookup, const DesktopHints& desktop) {
    return reachFor(
        infoUrl, [](const char* name) { return qgetenv(name); }, lookup, desktop, kIpv4Routes,
        kIpv6Routes, kInterfaces);
}

QList<http::ProxyHint> knownDesktopHints(const QUrl& url,
                                         http::DesktopProxySettingsReader& settings) {
    QList<http::ProxyHint> hints;
    const auto add = [&hints](const http::ProxyHint& hint) {
        for (const http::ProxyHint& known : std::as_const(hints))
            if (known.host.compare(hint.host, Qt::CaseInsensitive) == 0 && known.port == hint.port)
                return;
        hints.append(hint);
    };
    if (const auto last = http::rememberedDesktopRoute(url)) {
        std::vector<const http::Proxy*> ways{&*last};
        for (const http::Proxy& way : last->next)
            ways.push_back(&way);
        for (const http::Proxy* way : ways)
            if (!way->host.isEmpty() && way->problem.isEmpty())
                add({way->host, way->port,
                     QStringLiteral("the proxy %1:%2 (which the desktop's proxy settings named "
                                    "for the last check)")
                         .arg(way->host.contains(u':') ? u'[' + way->host + u']' : way->host)
                         .arg(way->port)});
    }
    for (const http::ProxyHint& hint : http::hintsFor(url, settings.now()))
        add(hint);
    return hints;
}

Reach ConnectivityWatch::now(const QUrl& infoUrl) {
    constexpr qint64 kKeptMs = qint64{60} * 1000;
    const auto lookup = [this](const QString& host) -> std::optional<QList<QHostAddress>> {
        const auto known = m_known.constFind(host);
        const bool fresh = known != m_known.cend() &&
                           known->when.msecsTo(QDateTime::currentDateTimeUtc()) < kKeptMs;
        if (!fresh && !m_pending.count(host)) {
            m_pending[host] = std::make_unique<http::HostLookup>(
                host, m_answers.get(), [this, host](const http::HostAnswer& answer) {
                    m_known.insert(host, {answer.addresses, QDateTime::currentDateTimeUtc()});
                    m_pending.erase(host);
                });
        }
        if (known == m_known.cend())
            return std::nullopt;
        return known->addresses;
    };
    return reachFor(infoUrl, lookup,
                    [this](const QUrl& url) { return knownDesktopHints(url, m_desktop); });
}

} // namespace quarvel
