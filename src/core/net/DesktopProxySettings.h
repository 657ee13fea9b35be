// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

#include "DesktopProxy.h"
#include "Proxy.h"

namespace quarvel::http {

// What the desktop's own proxy settings say, as libproxy reads them: GNOME's in GSettings
// (org.gnome.system.proxy), KDE's in kioslaverc. Taken as they stand, without waiting on the
// network or on another process, for the connectivity watch: asking libproxy itself may
// fetch a PAC file, and the watch answers at once. How a check goes is still libproxy's to
// say (DesktopProxy.h).
struct DesktopProxySettings {
    enum class Mode { None, Manual, Automatic };
    Mode mode = Mode::None;
    QString source; // "GNOME's proxy settings", "KDE's proxy settings"
    // Manual: the proxy for http addresses, and the one for https.
    QString httpHost;
    int httpPort = 0;
    QString httpsHost;
    int httpsPort = 0;
    // Automatic: the PAC file's address; none: the network's own (WPAD).
    QUrl autoconfigUrl;
    // Hosts reached directly (GNOME's ignore-hosts, KDE's NoProxyFor), in no_proxy's form;
    // with onlyListed (KDE's ReversedException), the only hosts that are not.
    QStringList ignoreHosts;
    bool onlyListed = false;
};

// A host that the desktop's route for an address goes to first: a proxy, or the server of
// the PAC file that names the proxies. `name` says it for a reader: "the proxy
// proxy.office:3128 (from GNOME's proxy settings)".
struct ProxyHint {
    QString host;
    int port = 0;
    QString name;
};

// The hosts the settings send `url` to first, in their order: the manual proxy for its
// scheme, or the PAC file's server; none when they send it directly (no proxy, or a host
// they reach directly) or when only the network can tell (WPAD).
QList<ProxyHint> hintsFor(const QUrl& url, const DesktopProxySettings& settings);

// Whose settings the libproxy at hand reads in this session (`rule`, see DesktopProxy.h):
// libproxy 0.5 GNOME's where XDG_CURRENT_DESKTOP holds "GNOME", KDE's where it holds "KDE";
// libproxy 0.4 GNOME's where DESKTOP_SESSION is gnome, gnome-wayland or mate or
// GNOME_DESKTOP_SESSION_ID is set, KDE's where KDE_FULL_SESSION is set; else none.
enum class ProxyDesktop { None, Gnome, Kde };
ProxyDesktop proxyDesktop(const Environment& getenv, GnomeSettingsRead rule);

// KDE's settings from kioslaverc's text: group [Proxy Settings], ProxyType 1 (manual:
// httpProxy, httpsProxy, written "http://host:port" or "http://host port") or 2 (PAC:
// "Proxy Config Script"), NoProxyFor, ReversedException.
DesktopProxySettings kdeProxySettings(const QByteArray& kioslaverc);

// Reads this session's desktop settings, cheaply enough to be asked every second on the
// GUI thread. GNOME's through GSettings (GIO loaded when first needed), whose backend holds
// them in memory and follows changes by itself: dconf maps its database and learns of a
// change through a flag in shared memory; the key file backend reads its file once and
// watches it. KDE's kioslaverc is read when first needed and again only after a change to
// it or its folder has been seen. Nothing is read before the first call. Use it on one
// thread. Whose settings it reads follows `rule`, by default the libproxy at hand's (asked
// at the first call, too).
class DesktopProxySettingsReader {
public:
    explicit DesktopProxySettingsReader(Environment getenv = nullptr,
                                        std::optional<GnomeSettingsRead> rule = std::nullopt);
    ~DesktopProxySettingsReader();
    DesktopProxySettingsReader(const DesktopProxySettingsReader&) = delete;
    DesktopProxySettingsReader& operator=(const DesktopProxySettingsReader&) = delete;

    DesktopProxySettings now();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace quarvel::http
