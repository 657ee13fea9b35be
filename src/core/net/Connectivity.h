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

// The route a check of `infoUrl` would take, from what the kernel already knows, without
// network traffic: an info host on this machine always; else, with a proxy named by the
// environment (http_proxy and the rest, as a check reads them), a route to the proxy's
// address; else a default route. A proxy's name is looked up with `lookup`: while its
// addresses are not known the route counts as there, so that the check itself runs and
// says what happens. The desktop's own proxy settings are not read here (they may need a
// PAC file fetched): a proxy from them alone needs a default route.
Reach reachFor(const QUrl& infoUrl, const std::function<QByteArray(const char*)>& getenv,
               const Lookup& lookup, const QString& ipv4Routes, const QString& ipv6Routes,
               const QString& interfaces);
// The same with the process's environment and this machine's kernel tables.
Reach reachFor(const QUrl& infoUrl, const Lookup& lookup);

// The connectivity watch of the ticker: asked every second on the GUI thread, so it never
// waits. A proxy's name is looked up in the background, once a minute at most, and the
// answer is kept.
class ConnectivityWatch {
public:
    Reach now(const QUrl& infoUrl);

private:
    struct Known {
        QList<QHostAddress> addresses;
        QDateTime when;
    };
    QHash<QString, Known> m_known;
    // Receives the answers; with the watch, it goes, and answers still to come with it.
    std::unique_ptr<QObject> m_answers = std::make_unique<QObject>();
    // The lookups still running, by name; they go before m_answers.
    std::map<QString, std::unique_ptr<http::HostLookup>> m_pending;
};

} // namespace quarvel
