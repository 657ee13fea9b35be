// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "DesktopProxySettings.h"
#include "NameLookup.h"

namespace quarvel {

// Whether the machine counts as connected, answered at once from what the kernel already
// knows, without any network traffic or waiting: there is a default route (IPv4 or IPv6)
// on a network interface that is up. The kernel tables are given (the system's are
// /proc/net/route, /proc/net/ipv6_route and /sys/class/net).
bool hasDefaultRoute(const QString& ipv4Routes, const QString& ipv6Routes,
                     const QString& interfaces);

bool isLoopbackHost(const QString& host);

// Whether the kernel has a route to `address` (any route whose network holds it, the
// default route among them) on a network interface that is up; a loopback address always
// has one. Same tables as hasDefaultRoute.
bool hasRouteTo(const QHostAddress& address, const QString& ipv4Routes, const QString& ipv6Routes,
                const QString& interfaces);

// Whether the route a check would take is there, and why, in plain words.
struct Reach {
    bool connected = false;
    QString why;
};

// The addresses of a host name, or nothing while they are not known yet.
using Lookup = std::function<std::optional<QList<QHostAddress>>(const QString& name)>;

// The hosts the desktop's proxy settings send an address to first (proxies, or the server
// of their PAC file), as far as they are known without waiting.
using DesktopHints = std::function<QList<http::ProxyHint>(const QUrl& url)>;

// The route a check of `infoUrl` would take, from what the kernel already knows, without
// network traffic: an info host on this machine always; else, with a proxy named by the
// environment (http_proxy and the rest, as a check reads them), a route to the proxy's
// address; else a default route, or, without one and where no proxy variable is set, a
// route to one of the hosts `desktop` names (the desktop's proxy settings send the check
// there first: on a local network without a default route, a proxy on it is the way out).
// A name is looked up with `lookup`: while its addresses are not known the route counts as
// there, so that the check itself runs and says what happens.
Reach reachFor(const QUrl& infoUrl, const std::function<QByteArray(const char*)>& getenv,
               const Lookup& lookup, const DesktopHints& desktop, const QString& ipv4Routes,
               const QString& ipv6Routes, const QString& interfaces);
// The same with the process's environment and this machine's kernel tables.
Reach reachFor(const QUrl& infoUrl, const Lookup& lookup, const DesktopHints& desktop);

// What is known without waiting of the desktop's route for `url`: the proxies its settings
// named for the last check of `url` in this program (http::rememberedDesktopRoute), then
// the hosts its settings name now (`settings`, read as they stand). Each host once.
QList<http::ProxyHint> knownDesktopHints(const QUrl& url,
                                         http::DesktopProxySettingsReader& settings);

// The connectivity watch of the ticker: asked every second on the GUI thread, so it never
// waits. A name is looked up in the background, once a minute at most, and the answer is
// kept; the desktop's settings are read as DesktopProxySettingsReader reads them.
class ConnectivityWatch {
public:
    Reach now(const QUrl& infoUrl);

private:
    struct Known {
        QList<QHostAddress> addresses;
        QDateTime when;
    };
    QHash<QString, Known> m_known;
    http::DesktopProxySettingsReader m_desktop;
    // Receives the answers; with the watch, it goes, and answers still to come with it.
    std::unique_ptr<QObject> m_answers = std::make_unique<QObject>();
    // The lookups still running, by name; they go before m_answers.
    std::map<QString, std::unique_ptr<http::HostLookup>> m_pending;
};

} // namespace quarvel
