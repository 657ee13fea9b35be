// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The proxy rules on arbitrary variables and addresses. A proxy address that holds a user
// or password never shows them: not in the route as displayed, not in the reason a proxy
// cannot be used. A no_proxy list decides without crashing, "*" in it sends every host
// directly, and a list that names a host name exactly does too. The request to a proxy is one
// request line of the absolute form, without control bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/HttpClient.h"
#include "net/Proxy.h"

using namespace quarvel::http;

namespace {

[[noreturn]] void fail(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "proxy: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

QString text(FuzzedDataProvider& data) {
    return QString::fromUtf8(QByteArray::fromStdString(data.ConsumeRandomLengthString(200)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const QString secret = QStringLiteral("S3cr3tPa55");
    static const char* const kSchemes[] = {"http", "HTTP", "https", "socks5", "socks5h", "ftp"};
    const QString scheme = QString::fromLatin1(kSchemes[data.ConsumeIntegralInRange(0, 5)]);
    const QString user = text(data);
    const QString rest = text(data);
    // A value with a password in its user information.
    const QString value = scheme + QStringLiteral("://") + user + u':' + secret + u'@' + rest;
    const Proxy parsed = parseProxy(value, QStringLiteral("http_proxy"));
    if (parsed.display().contains(secret))
        fail("the route shows the password", value);
    bool plainUser = true;
    for (const QChar c : user)
        plainUser = plainUser && c != u'@' && c != u'/' && c != u'?' && c != u'#' && !c.isSpace();
    if (plainUser && parsed.problem.contains(secret))
        fail("the reason shows the password", value);
    if (plainUser && withoutCredentials(value).contains(secret))
        fail("the password is not masked", value);

    const QString list = text(data);
    const QString host = text(data);
    const int port = data.ConsumeIntegralInRange(1, 65535);
    const bool listed = noProxyMatches(list, host, port);
    if (list.trimmed() == QLatin1String("*") && !listed)
        fail("* does not name every host", list);
    bool hostName = !host.isEmpty() && !host.startsWith(u'.') && !host.endsWith(u'.');
    for (const QChar c : host)
        hostName = hostName && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                                (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.');
    if (hostName && !noProxyMatches(list + u',' + host, host, port))
        fail("a list that names the host does not send it directly", host);

    const QMap<QByteArray, QByteArray> variables{
        {"http_proxy", QByteArray::fromStdString(data.ConsumeRandomLengthString(100))},
        {"no_proxy", list.toUtf8()}};
    const QUrl url(QStringLiteral("http://") + host + QStringLiteral("/info.txt"));
    if (url.isValid() && !url.host().isEmpty()) {
        const Proxy route = proxyFor(
            url, [&](const char* name) { return variables.value(name); },
            [](const QUrl&) { return Proxy{}; });
        if (route.display().contains(secret))
            fail("the route shows a password");
        const HttpClient client;
        const QByteArray request = client.proxyRequestFor(url, route.authorization);
        const qsizetype end = request.indexOf("\r\n");
        const QByteArray line = request.left(end);
        if (!line.startsWith("GET http://") || !line.endsWith(" HTTP/1.0"))
            fail("not an absolute-form request line", QString::fromLatin1(line));
        for (const char c : request)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n') || c == 0x7F)
                fail("a control byte in the request", QString::fromLatin1(request));
    }
    return 0;
}
