// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

#include "DesktopProxy.h"

namespace quarvel::http {

// The route of one request: straight to the server, or through an HTTP proxy.
struct Proxy {
    QString host; // empty: direct
    int port = 0;
    // "Basic ..." from the user and password in the proxy's address; empty without them.
    // Never shown: display() leaves the credentials out.
    QByteArray authorization;
    QString source; // where it came from: "http_proxy", "the desktop's proxy settings", ...
    // Why the configured proxy cannot be used (a SOCKS proxy, an address that cannot be
    // read); a request with such a route fails rather than going direct.
    QString problem;
    // The ways the desktop's proxy list (a PAC file's answer) names after this one, in its
    // order, DIRECT among them where the list names it. A connection that cannot be made
    // this way is made the next way. A proxy from the environment has none: it is the one
    // way, and a check fails with it.
    std::vector<Proxy> next;

    bool direct() const { return host.isEmpty() && problem.isEmpty(); }
    // "direct", or "proxy http://host:port (from SOURCE)", without credentials.
    QString display() const;
};

// Reads a proxy address as curl does: "http://[user[:password]@]host[:port][/]", the scheme
// optional (then http), the port 1080 when none is given. User and password are
// percent-decoded. Other schemes (https, socks...) give a Proxy with a problem.
Proxy parseProxy(const QString& value, const QString& source);

// Whether a no_proxy list names `host` (as QUrl::host() gives it) on `port`: entries are
// separated by commas or blanks and compared without regard to case; "*" names every host;
// a name names itself and every name below it ("example.com" and ".example.com" both name
// "example.com" and "www.example.com"); an IP address names itself, "addr/bits" a network;
// an entry with ":port" (IPv6 in brackets) names only that port.
bool noProxyMatches(const QString& noProxy, const QString& host, int port);

// Whether `host` always means this machine: "localhost", a name below ".localhost", an
// address of 127.0.0.0/8 or ::1. A proxy elsewhere could not reach it for us.
bool isLoopbackName(const QString& host);

// The route for `url` as Linux programs find it:
// - when any of http_proxy, HTTP_PROXY, https_proxy, HTTPS_PROXY is set (not empty), the
//   environment alone decides: http_proxy (else HTTP_PROXY) for http, https_proxy (else
//   HTTPS_PROXY) for https, and no_proxy (else NO_PROXY) names the hosts reached directly;
// - otherwise the desktop's settings as libproxy reads them (GNOME's or KDE's settings, PAC
//   files; see DesktopProxy.h), no_proxy still naming the hosts reached directly;
// - a loopback host is always reached directly.
// `getenv` and `system` stand in for the environment and the desktop in tests, `rule` for
// the release of libproxy (it decides what a direct route found by the desktop says).
using Environment = std::function<QByteArray(const char* name)>;
using SystemProxy = std::function<Proxy(const QUrl& url)>;
Proxy proxyFor(const QUrl& url, const Environment& getenv, const SystemProxy& system,
               GnomeSettingsRead rule = GnomeSettingsRead::BySessionName);
// The same with the process's environment and the desktop's settings, whose answer is
// waited for at most `desktopWaitMs`.
Proxy proxyFor(const QUrl& url, int desktopWaitMs = 10000);
// What the desktop's proxy settings say for `url` (see DesktopProxy.h), waited for in a
// nested wait at most `waitMs`; a route that cannot be used, saying why, when no answer came
// by then. An answer is kept for rememberedDesktopRoute().
Proxy systemProxyFor(const QUrl& url, int waitMs = 10000);
// The route systemProxyFor() last gave for `url` in this program (for the few addresses
// asked last), or nothing: what the desktop's settings named for the last check, known
// without asking them again. Safe from any thread.
std::optional<Proxy> rememberedDesktopRoute(const QUrl& url);
// The route that the desktop's ways for one address (`offered`) give, written as libproxy
// writes them ("http://host:port", "socks5://host:port", "direct://"): the first way, with the
// ways after it in `next`. A "direct://" is a way of its own (named "listed in the desktop's proxy
// settings" when there are others); a proxy of another kind than http, SOCKS say, a way that
// cannot be used; no way at all is direct.
Proxy systemRoute(const QStringList& offered);

// `text` with the password of every "scheme://user:password@" in it masked, so that an
// address read from the environment can be shown.
QString withoutCredentials(const QString& text);

} // namespace quarvel::http
