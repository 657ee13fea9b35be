// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QString>
#include <QUrl>

namespace quarvel::http {

// Where a relocation leads: the next address to request, or why it cannot be followed.
struct Relocation {
    QUrl next;
    QString refusal; // in plain words; empty when `next` is to be requested

    bool refused() const { return !refusal.isEmpty(); }
};

// The address a Location value leads to from `current`. Four forms are followed:
// - an absolute http or https address (the scheme in any case): a new host, port and path;
// - "//host/path", a network-path reference: that host, port and path, with the scheme of
//   the current address (RFC 3986, 4.2);
// - a value that begins with one "/": a new path on the same server;
// - anything else: a reference relative to the current address, resolved as RFC 3986 does
//   (an empty value is the current address, "?q" the current path with a new query).
// A value that begins with another scheme ("ftp:", "mailto:", "file:", ...) is refused with
// its scheme named: it would be no address for an HTTP request.
// Blanks around the value are ignored and a fragment is dropped; dot segments are removed;
// a byte that may not stand in a request target (a blank, a byte above 127, ...) is
// percent-encoded. Refused are a value with a control character, a current address that is
// not http or https, user information before the host (RFC 9110 treats it as an error), a
// host that is neither a host name nor an IP address, and a port outside 1 to 65535.
// A port that is the scheme's default is dropped, so that the request names no port.
Relocation relocation(const QUrl& current, QByteArrayView location);

} // namespace quarvel::http
