// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace quarvel::http {

// What one name lookup found.
struct HostAnswer {
    QList<QHostAddress> addresses; // in the resolver's order, each once; empty: none found
    QString error;                 // why none was found, in plain words
};

// One name lookup with the system's resolver (getaddrinfo: /etc/hosts, the name servers of
// resolv.conf, as nsswitch.conf says), run in a thread of its own, its answer handed to
// `done` on the thread of `context`, which must outlive this object.
//
// The resolver cannot be interrupted, and a name server that does not answer keeps it
// waiting as long as resolv.conf's options say (20 s and more). So a lookup is given up by
// letting this object go: its answer, when it comes, is dropped, and its thread ends by
// itself then; nothing waits for it, not even the end of the program. (Qt's own lookups
// run in a pool that the end of the program waits for: a program whose request gave up on
// a silent name server would not end until the resolver gave up too.)
class HostLookup {
public:
    HostLookup(const QString& name, QObject* context,
               std::function<void(const HostAnswer& answer)> done);
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace quarvel::http
