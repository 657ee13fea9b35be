// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NameLookup.h"

#include <QMetaObject>
#include <QUrl>

#include <mutex>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>

namespace quarvel::http {

struct HostLookup::Shared {
    std::mutex mutex;
    QObject* context = nullptr; // cleared, under the mutex, when the lookup is given up
    // Used on the context's thread only.
    std::function<void(const HostAnswer&)> done;
};

namespace {

HostAnswer resolve(const QByteArray& name) {
    HostAnswer answer;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // As Qt asks: no IPv6 addresses on a machine that has none of its own, and so on.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    int code = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (code == EAI_BADFLAGS) {
        hints.ai_flags = 0;
        code = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    }
    if (code != 0) {
        switch (code) {
        case EAI_NONAME:
#ifdef EAI_NODATA
        case EAI_NODATA:
#endif
            answer.error = QStringLiteral("no such name");
            break;
        case EAI_AGAIN:
            answer.error = QStringLiteral("the name server did not answer");
            break;
        default:
            answer.error = QString::fromLocal8Bit(::gai_strerror(code));
            break;
        }
        return answer;
    }
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (!entry->ai_addr)
            continue;
        const QHostAddress address(entry->ai_addr);
        if (!address.isNull() && !answer.addresses.contains(address))
            answer.addresses.append(address);
    }
    ::freeaddrinfo(found);
    if (answer.addresses.isEmpty())
        answer.error = QStringLiteral("no address for the name");
    return answer;
}

} // namespace

HostLookup::HostLookup(const QString& name, QObject* context,
                       std::function<void(const HostAnswer&)> done)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->context = context;
    m_shared->done = std::move(done);
    // The resolver takes names in their ASCII form (IDNA).
    const QByteArray ace = QUrl::toAce(name);
    std::thread([shared = m_shared, ace] {
        HostAnswer answer;
        if (ace.isEmpty())
            answer.error = QStringLiteral("not a host name");
        else
            answer = resolve(ace);
        const std::lock_guard lock(shared->mutex);
        if (!shared->context)
            return;
        QMetaObject::invokeMethod(
            shared->context,
            [shared, answer] {
                // Given up since the answer was sent: nothing to hand it to.
                auto done = std::move(shared->done);
                shared->done = nullptr;
                if (done)
                    done(answer);
            },
            Qt::QueuedConnection);
    }).detach();
}

HostLookup::~HostLookup() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->context = nullptr;
    m_shared->done = nullptr;
}

} // namespace quarvel::http
