// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QMap>
#include <QtGlobal>

#include "ScriptedServer.h"
#include "net/HttpClient.h"

// What the network's test programs share: the answers a test server gives, a client with
// short limits, and the proxy variables as a test sets them.
namespace testing {

// The file before each download. It holds no info document, so that any complete answer
// replaces it; keeping a document against an answer without one is tried on its own.
inline const QByteArray kPrevious = "previous\r\n";

inline Reply ok(const QByteArray& body, const QByteArray& headers = {}) {
    return {"HTTP/1.0 200 OK\r\n" + headers + "\r\n" + body};
}
inline Reply relocate(const QByteArray& location, const QByteArray& status = "302 Found") {
    return {"HTTP/1.0 " + status + "\r\nLocation: " + location + "\r\n\r\nmoved"};
}

inline quarvel::http::HttpClient& quickClient(quarvel::http::HttpClient& client) {
    client.limits.connectMs = 2000;
    client.limits.idleMs = 400;
    client.limits.totalMs = 3000;
    return client;
}

// The proxy variables as a test sets them, each of them restored afterwards.
class ProxyEnvironment {
public:
    explicit ProxyEnvironment(const QMap<QByteArray, QByteArray>& values = {}) {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"}) {
            if (qEnvironmentVariableIsSet(name))
                m_saved.insert(name, qgetenv(name));
            qunsetenv(name);
        }
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            qputenv(it.key().constData(), it.value());
    }
    ~ProxyEnvironment() {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
            qputenv(it.key().constData(), it.value());
    }

private:
    QMap<QByteArray, QByteArray> m_saved;
};

// Environment variables by name, as a table of cases gives them.
using Variables = QMap<QByteArray, QByteArray>;

} // namespace testing
