#include "DesktopProxy.h"

#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>

#include <cstdlib>

#include <dlfcn.h>

namespace quarvel::http {
namespace {

// libproxy's C interface, loaded when the program first asks: Qt links the library on
// Debian, and where it is missing Qt's own answer stands in.
struct Libproxy {
    using GetProxies = char** (*)(void* factory, const char* url);
    using FreeProxies = void (*)(char** proxies);
    void* factory = nullptr;
    GetProxies getProxies = nullptr;
    FreeProxies freeProxies = nullptr; // older libproxy: none, the caller frees each
};

template <typename Function> Function symbol(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

const Libproxy& libproxy() {
    // One factory for the program's life, asked on this one thread and never freed. Freeing
    // it unloads libproxy's PAC runner (JavaScriptCore), and a thread that had run it then
    // ends with thread-specific data whose destructors are gone: Qt's own libproxy thread,
    // stopped at exit, crashed the program so (SIGSEGV, exit status and buffered output
    // lost). Left alone, the runner is torn down by nothing but the end of the process.
    static const Libproxy loaded = [] {
        Libproxy px;
        void* library = dlopen("libproxy.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return px;
        using NewFactory = void* (*)();
        const auto newFactory = symbol<NewFactory>(library, "px_proxy_factory_new");
        px.getProxies = symbol<Libproxy::GetProxies>(library, "px_proxy_factory_get_proxies");
        px.freeProxies = symbol<Libproxy::FreeProxies>(library, "px_proxy_factory_free_proxies");
        if (newFactory && px.getProxies)
            px.factory = newFactory();
        return px;
    }();
    return loaded;
}

// Qt's answer in libproxy's form.
QStringList qtWays(const QUrl& url) {
    QStringList ways;
    for (const QNetworkProxy& proxy :
         QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url))) {
        QUrl way;
        switch (proxy.type()) {
        case QNetworkProxy::NoProxy:
        case QNetworkProxy::DefaultProxy:
            ways.append(QStringLiteral("direct://"));
            continue;
        case QNetworkProxy::HttpProxy:
        case QNetworkProxy::HttpCachingProxy:
            way.setScheme(QStringLiteral("http"));
            break;
        case QNetworkProxy::Socks5Proxy:
            way.setScheme(QStringLiteral("socks5"));
            break;
        case QNetworkProxy::FtpCachingProxy:
            continue;
        }
        way.setHost(proxy.hostName());
        way.setPort(proxy.port() > 0 ? proxy.port() : -1);
        way.setUserName(proxy.user());
        way.setPassword(proxy.password());
        ways.append(way.toString(QUrl::FullyEncoded));
    }
    return ways;
}

} // namespace

GnomeSettingsRead gnomeSettingsRead() {
    static const GnomeSettingsRead read = [] {
        void* library = dlopen("libproxy.so.1", RTLD_LAZY | RTLD_LOCAL);
        const bool byCurrentDesktop = library && dlsym(library, "px_proxy_factory_get_type");
        if (library)
            dlclose(library);
        return byCurrentDesktop ? GnomeSettingsRead::ByCurrentDesktop
                                : GnomeSettingsRead::BySessionName;
    }();
    return read;
}

QStringList desktopProxyWays(const QUrl& url) {
    const Libproxy& px = libproxy();
    if (!px.factory)
        return qtWays(url);
    char** proxies = px.getProxies(px.factory, url.toEncoded().constData());
    QStringList ways;
    if (!proxies)
        return ways;
    for (char** way = proxies; *way; ++way)
        ways.append(QString::fromUtf8(*way));
    if (px.freeProxies) {
        px.freeProxies(proxies);
    } else {
        for (char** way = proxies; *way; ++way)
            std::free(*way);
        std::free(proxies);
    }
    return ways;
}

} // namespace quarvel::http
