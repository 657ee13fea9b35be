// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace quarvel::http {

// What the desktop's proxy settings say for one address.
struct DesktopWays {
    // The ways, in their order, as libproxy writes them: "http://[user:password@]host:port",
    // "socks5://host:port", "direct://".
    QStringList ways;
    // Why there is no answer (the settings' PAC file did not come in time); empty when
    // `ways` is the answer.
    QString problem;
};

// The ways the desktop's proxy settings give for `url`. With GNOME's or KDE's settings this
// is one way; a PAC file's answer may list several, "DIRECT" among them or not. libproxy is
// asked itself: Qt's system proxy support adds a direct way to every list that names none,
// and a proxy list would then end in a direct try the settings never named. Where libproxy
// cannot be loaded, Qt's answer is taken as it is.
//
// libproxy fetches a PAC file itself and waits for it as long as its server lets it, so it
// is asked on a thread of the program's own, which makes libproxy's factory once and keeps
// it, and itself, for the program's life (see DesktopProxy.cpp for why it is never ended).
// The caller waits for the answer in a nested wait, events going on, for at most `waitMs`;
// an answer that has not come by then is `problem`, naming the PAC file where the desktop's
// settings name one ("the desktop's proxy settings could not be read: the PAC file
// http://wpad/proxy.pac did not arrive within 10 s"). Each call waits for its own answer:
// one that comes late is taken for no later call. Calls wait in turn behind a lookup that
// does not end, and each ends at its own bound.
DesktopWays desktopProxyWays(const QUrl& url, int waitMs);

// How the libproxy at hand tells whether to read GNOME's proxy settings: libproxy 0.4 by the
// session's name (DESKTOP_SESSION gnome or gnome-wayland, or GNOME_DESKTOP_SESSION_ID),
// libproxy 0.5 by the current desktop (XDG_CURRENT_DESKTOP holding "GNOME"). Told apart by
// what the library exports: 0.5 is the first to export px_proxy_factory_get_type.
enum class GnomeSettingsRead { BySessionName, ByCurrentDesktop };
GnomeSettingsRead gnomeSettingsRead();

} // namespace quarvel::http
