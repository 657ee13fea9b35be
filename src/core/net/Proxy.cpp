// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Proxy.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>

#include <iterator>
#include <mutex>
#include <optional>

#include "DesktopProxy.h"
#include "DesktopProxySettings.h"
#include "HttpSyntax.h"
#include "Reasons.h"
#include "log/Journal.h"

namespace quarvel::http {
namespace {

constexpr int kDefaultProxyPort = 1080; // curl's, for an address that names no port

QString bracketed(const QString& host) {
    return host.contains(u':') ? u'[' + host + u']' : host;
}

QByteArray basic(const QString& user, const QString& password) {
    return "Basic " + (user + u':' + password).toUtf8().toBase64();
}

// A port from 1 to 65535 in decimal digits.
std::optional<int> portNumber(QStringView text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535 || text.startsWith(u'+') || text.startsWith(u'-'))
        return std::nullopt;
    return port;
}

QString withoutFinalDot(QString name) {
    if (name.endsWith(u'.'))
        name.chop(1);
    return name;
}

// Why the route is direct when no proxy variable is set and the desktop's settings gave no
// proxy. Qt asks libproxy, which reads GNOME's settings only in a session that says it is
// GNOME's in the way its release looks for (see GnomeSettingsRead); in a GNOME session that
// does not, a proxy set in GNOME's settings is not seen.
QString directByTheDesktop(const Environment& getenv, GnomeSettingsRead rule) {
    bool gnome = false;
    for (const QByteArray& name : getenv("XDG_CURRENT_DESKTOP").split(':'))
        gnome = gnome || name.trimmed().compare("GNOME", Qt::CaseInsensitive) == 0;
    if (gnome && proxyDesktop(getenv, rule) != ProxyDesktop::Gnome)
        return rule == GnomeSettingsRead::BySessionName
                   ? QStringLiteral("no proxy variable is set, and GNOME's proxy settings are "
                                    "not read in a session without DESKTOP_SESSION=gnome (or "
                                    "gnome-wayland) or GNOME_DESKTOP_SESSION_ID")
                   : QStringLiteral("no proxy variable is set, and GNOME's proxy settings are "
                                    "not read in a session whose XDG_CURRENT_DESKTOP does not "
                                    "say GNOME in capitals");
    return QStringLiteral("no proxy variable is set, and the desktop's proxy settings name none");
}

} // namespace

QString Proxy::display() const {
    if (!problem.isEmpty())
        return QStringLiteral("proxy from %1 (unusable)").arg(source);
    if (host.isEmpty())
        return source.isEmpty() ? QStringLiteral("direct")
                                : QStringLiteral("direct (%1)").arg(source);
    return QStringLiteral("proxy http://%1:%2 (from %3)")
        .arg(bracketed(host))
        .arg(port)
        .arg(source);
}

QString withoutCredentials(const QString& text) {
    QString out = text;
    qsizetype from = 0;
    while (true) {
        const qsizetype scheme = out.indexOf(QLatin1String("://"), from);
        if (scheme < 0)
            return out;
        const qsizetype start = scheme + 3;
        qsizetype end = start;
        while (end < out.size() && out[end] != u'/' && !out[end].isSpace())
            ++end;
        const qsizetype at = out.lastIndexOf(u'@', end - 1);
        if (at >= start) {
            out.replace(start, at - start, QStringLiteral("***"));
            end = start + 3 + (end - at);
        }
        from = end;
    }
}

Proxy parseProxy(const QString& value, const QString& source) {
    Proxy proxy;
    proxy.source = source;
    const QString text = value.trimmed();
    const QString shown = withoutCredentials(text);
    const QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text,
                   QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http")) {
        proxy.problem = reasons::text(reasons::Reason::ProxyNotHttp).arg(shown, source, scheme);
        return proxy;
    }
    if (!url.isValid() || url.host().isEmpty()) {
        proxy.problem = reasons::text(reasons::Reason::ProxyUnreadable).arg(shown, source);
        return proxy;
    }
    proxy.host = url.host();
    proxy.port = url.port(kDefaultProxyPort);
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        proxy.authorization =
            basic(url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded));
    return proxy;
}

bool isLoopbackName(const QString& host) {
    const QString name = withoutFinalDot(host.toLower());
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    const QHostAddress address(name);
    return !address.isNull() && address.isLoopback();
}

bool noProxyMatches(const QString& noProxy, const QString& host, int port) {
    const QString target = withoutFinalDot(host.toLower());
    const QHostAddress targetAddress(target);
    const auto entries = QStringView(noProxy).split(u',', Qt::SkipEmptyParts); // blanks split below
    for (const QStringView group : entries) {
        for (QStringView entry : group.split(u' ', Qt::SkipEmptyParts)) {
            entry = entry.trimmed();
            if (entry.isEmpty())
                continue;
            if (entry == u"*")
                return true;
            // Split off a port: "[v6]:port", "name:port", "v4:port"; a bare IPv6 address
            // has more than one colon and no port.
            QStringView name = entry;
            std::optional<int> only;
            if (entry.startsWith(u'[')) {
                const qsizetype close = entry.indexOf(u']');
                if (close < 0)
                    continue;
                name = entry.sliced(1, close - 1);
                const QStringView rest = entry.sliced(close + 1);
                if (!rest.isEmpty()) {
                    if (!rest.startsWith(u':'))
                        continue;
                    only = portNumber(rest.sliced(1));
                    if (!only)
                        continue;
                }
            } else if (entry.count(u':') == 1 && !entry.contains(u'/')) {
                const qsizetype colon = entry.indexOf(u':');
                name = entry.first(colon);
                only = portNumber(entry.sliced(colon + 1));
                if (!only)
                    continue;
            }
            if (only && *only != port)
                continue;
            if (name.contains(u'/')) {
                const auto subnet = QHostAddress::parseSubnet(name.toString());
                if (subnet.first.isNull() || targetAddress.isNull())
                    continue;
                if (targetAddress.isInSubnet(subnet))
                    return true;
                continue;
            }
            const QHostAddress address(name.toString());
            if (!address.isNull()) {
                if (!targetAddress.isNull() && address.isEqual(targetAddress))
                    return true;
                continue;
            }
            QString suffix = withoutFinalDot(name.toString().toLower());
            if (suffix.startsWith(QLatin1String("*.")))
                suffix.remove(0, 2);
            else if (suffix.startsWith(u'.'))
                suffix.remove(0, 1);
            if (suffix.isEmpty())
                continue;
            if (target == suffix || target.endsWith(u'.' + suffix))
                return true;
        }
    }
    return false;
}

Proxy proxyFor(const QUrl& url, const Environment& getenv, const SystemProxy& system,
               GnomeSettingsRead rule) {
    Proxy direct;
    if (isLoopbackName(url.host())) {
        direct.source = QStringLiteral("a loopback host is never proxied");
        return direct;
    }
    // Each variable in lower case first, as curl reads them, then in capitals.
    struct Variable {
        QByteArray value;
        QString name;
    };
    const auto variable = [&getenv](const char* lower, const char* upper) {
        for (const char* name : {lower, upper}) {
            const QByteArray value = getenv(name).trimmed();
            if (!value.isEmpty())
                return Variable{value, QString::fromLatin1(name)};
        }
        return Variable{};
    };
    const Variable http = variable("http_proxy", "HTTP_PROXY");
    const Variable https = variable("https_proxy", "HTTPS_PROXY");
    const Variable noProxy = variable("no_proxy", "NO_PROXY");
    const int port = url.port(defaultPort(url.scheme()));
    if (!noProxy.value.isEmpty() &&
        noProxyMatches(QString::fromLocal8Bit(noProxy.value), url.host(), port)) {
        direct.source = QStringLiteral("%1 names %2").arg(noProxy.name, url.host());
        return direct;
    }
    if (http.value.isEmpty() && https.value.isEmpty()) {
        Proxy desktop = system ? system(url) : direct;
        if (desktop.direct() && desktop.source.isEmpty())
            desktop.source = directByTheDesktop(getenv, rule);
        return desktop;
    }
    const Variable& chosen = url.scheme() == QLatin1String("https") ? https : http;
    if (chosen.value.isEmpty()) {
        direct.source = url.scheme() == QLatin1String("https")
                            ? QStringLiteral("no https_proxy is set")
                            : QStringLiteral("no http_proxy is set");
        return direct;
    }
    return parseProxy(QString::fromLocal8Bit(chosen.value), chosen.name);
}

Proxy systemRoute(const QStringList& offered) {
    const QString source = QStringLiteral("the desktop's proxy settings");
    std::vector<Proxy> ways;
    for (const QString& text : offered) {
        const QUrl address(text.trimmed(), QUrl::TolerantMode);
        const QString scheme = address.scheme().toLower();
        Proxy way;
        if (scheme == QLatin1String("direct")) {
            ways.push_back(std::move(way));
            continue;
        }
        if (address.host().isEmpty())
            continue;
        way.source = source;
        if (scheme == QLatin1String("http")) {
            way.host = address.host();
            way.port = address.port(kDefaultProxyPort);
            if (!address.userName().isEmpty())
                way.authorization = basic(address.userName(QUrl::FullyDecoded),
                                          address.password(QUrl::FullyDecoded));
        } else {
            const QString kind = scheme.startsWith(QLatin1String("socks")) ? QStringLiteral("SOCKS")
                                                                           : scheme.toUpper();
            way.problem = reasons::text(reasons::Reason::DesktopProxyNotHttp)
                              .arg(source, kind, address.host())
                              .arg(address.port());
        }
        ways.push_back(std::move(way));
    }
    if (ways.empty())
        return {};
    // A DIRECT among other ways is the list's, not a route of its own finding: say so.
    if (ways.size() > 1)
        for (Proxy& way : ways)
            if (way.direct())
                way.source = QStringLiteral("listed in the desktop's proxy settings");
    Proxy route = std::move(ways.front());
    route.next.assign(std::make_move_iterator(ways.begin() + 1),
                      std::make_move_iterator(ways.end()));
    return route;
}

namespace {

// What systemProxyFor() said last, by address; a check asks for its few addresses only.
struct RememberedRoutes {
    std::mutex mutex;
    QHash<QUrl, Proxy> routes;
};

RememberedRoutes& remembered() {
    static RememberedRoutes routes;
    return routes;
}

} // namespace

Proxy systemProxyFor(const QUrl& url, int waitMs) {
    QElapsedTimer clock;
    clock.start();
    const DesktopWays desktop = desktopProxyWays(url, waitMs);
    journal::trace(journal::network(), [&] {
        return QStringLiteral("quarvel: http: the desktop's proxy settings for %1, after %2 ms: %3")
            .arg(url.toDisplayString(QUrl::RemoveUserInfo))
            .arg(clock.elapsed())
            .arg(desktop.problem.isEmpty()
                     ? withoutCredentials(desktop.ways.join(QStringLiteral(", ")))
                     : desktop.problem);
    });
    if (!desktop.problem.isEmpty()) {
        // No answer in time is no leave to go direct: the check fails, saying why.
        Proxy unknown;
        unknown.source = QStringLiteral("the desktop's proxy settings");
        unknown.problem = desktop.problem;
        return unknown;
    }
    Proxy route = systemRoute(desktop.ways);
    RememberedRoutes& memory = remembered();
    const std::lock_guard lock(memory.mutex);
    if (memory.routes.size() >= 16 && !memory.routes.contains(url))
        memory.routes.clear();
    memory.routes.insert(url, route);
    return route;
}

std::optional<Proxy> rememberedDesktopRoute(const QUrl& url) {
    RememberedRoutes& memory = remembered();
    const std::lock_guard lock(memory.mutex);
    const auto found = memory.routes.constFind(url);
    if (found == memory.routes.cend())
        return std::nullopt;
    return *found;
}

Proxy proxyFor(const QUrl& url, int desktopWaitMs) {
    return proxyFor(
        url, [](const char* name) { return qgetenv(name); },
        [desktopWaitMs](const QUrl& address) { return systemProxyFor(address, desktopWaitMs); },
        gnomeSettingsRead());
}

} // namespace quarvel::http
