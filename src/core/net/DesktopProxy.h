#pragma once

#include <QStringList>
#include <QUrl>

namespace quarvel::http {

// The ways the desktop's proxy settings give for `url`, in their order, as libproxy writes
// them: "http://[user:password@]host:port", "socks5://host:port", "direct://". With GNOME's
// or KDE's settings this is one way; a PAC file's answer may list several, "DIRECT" among
// them or not. libproxy is asked itself: Qt's system proxy support adds a direct way to
// every list that names none, and a proxy list would then end in a direct try the settings
// never named. Where libproxy cannot be loaded, Qt's answer is taken as it is. Blocks while
// libproxy fetches a PAC file.
QStringList desktopProxyWays(const QUrl& url);

// How the libproxy at hand tells whether to read GNOME's proxy settings: libproxy 0.4 by the
// session's name (DESKTOP_SESSION beginning with "gnome", or GNOME_DESKTOP_SESSION_ID),
// libproxy 0.5 by the current desktop (XDG_CURRENT_DESKTOP holding "GNOME"). Told apart by
// what the library exports: 0.5 is the first to export px_proxy_factory_get_type.
enum class GnomeSettingsRead { BySessionName, ByCurrentDesktop };
GnomeSettingsRead gnomeSettingsRead();

} // namespace quarvel::http
