#pragma once

#include <QString>
#include <QUrl>

namespace quarvel {

// Whether the machine counts as connected, answered at once from what the kernel already
// knows, without any network traffic or waiting: there is a default route (IPv4 or IPv6)
// on a network interface that is up. An info address on this machine (localhost or a
// loopback address) is always reachable.
bool isConnected(const QUrl& infoUrl);

// The route test alone, on the given kernel tables (for tests):
// /proc/net/route, /proc/net/ipv6_route and /sys/class/net.
bool hasDefaultRoute(const QString& ipv4Routes, const QString& ipv6Routes,
                     const QString& interfaces);

bool isLoopbackHost(const QString& host);

} // namespace quarvel
