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

} // namespace quarvel::http
