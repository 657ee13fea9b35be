// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DesktopProxy.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <dlfcn.h>

#include "DesktopProxySettings.h"
#include "Proxy.h"
#include "Reasons.h"
#include "desktop/QuitGate.h"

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

Libproxy loadLibproxy() {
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

QStringList libproxyWays(const Libproxy& px, const QUrl& url) {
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
        std::free(static_cast<void*>(proxies));
    }
    return ways;
}

// One question for the lookup thread and its answer, shared by the caller and the thread.
struct Question {
    QUrl url;
    std::mutex mutex;
    bool answered = false;
    bool abandoned = false; // the caller stopped waiting: no one wants the answer
    QStringList ways;
    QEventLoop* waiter = nullptr; // the caller's wait, while it runs
    std::condition_variable done; // for a caller without an event loop to wait in
};

// The thread that asks libproxy. It loads libproxy and makes its one factory for the
// program's life, and asks it one question at a time. It is never ended and never joined:
// libproxy's PAC runner (JavaScriptCore) leaves thread-specific data in the thread that ran
// it, whose destructors are gone once the runner is unloaded, and a thread ending after
// that crashed the program at exit (SIGSEGV, exit status and buffered output lost); nor
// can a thread that waits for a PAC server that never answers be joined. Parked on its
// queue, or blocked in such a wait, it ends with the process. It and its queue are made
// once and never freed, so that nothing it uses goes away under it while the process ends.
class LookupThread {
public:
    static LookupThread& instance() {
        static LookupThread* const thread = new LookupThread;
        return *thread;
    }

    void ask(const std::shared_ptr<Question>& question) {
        {
            const std::lock_guard lock(m_mutex);
            m_questions.push_back(question);
        }
        m_wake.notify_one();
    }

    // The PAC file the desktop's settings named for the question being asked now; empty
    // when they name none, or when nothing is being asked.
    QString pacBeingFetched() {
        const std::lock_guard lock(m_mutex);
        return m_asking ? m_pac : QString();
    }

private:
    LookupThread() {
        std::thread([this] { loop(); }).detach();
    }

    void loop() {
        const Libproxy px = loadLibproxy();
        // The settings libproxy reads, to name the PAC file it fetches when it is late.
        DesktopProxySettingsReader settings;
        for (;;) {
            std::shared_ptr<Question> question;
            {
                std::unique_lock lock(m_mutex);
                m_asking = false;
                m_wake.wait(lock, [this] { return !m_questions.empty(); });
                question = std::move(m_questions.front());
                m_questions.pop_front();
            }
            {
                const std::lock_guard lock(question->mutex);
                if (question->abandoned)
                    continue; // its caller gave up while it waited behind another
            }
            QString pac;
            if (px.factory) {
                const DesktopProxySettings now = settings.now();
                if (now.mode == DesktopProxySettings::Mode::Automatic)
                    pac = now.autoconfigUrl.toString();
            }
            {
                const std::lock_guard lock(m_mutex);
                m_asking = true;
                m_pac = pac;
            }
            const QStringList ways =
                px.factory ? libproxyWays(px, question->url) : qtWays(question->url);
            const std::lock_guard lock(question->mutex);
            question->ways = ways;
            question->answered = true;
            if (question->waiter)
                QMetaObject::invokeMethod(question->waiter, "quit", Qt::QueuedConnection);
            question->done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Question>> m_questions;
    bool m_asking = false;
    QString m_pac;
};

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

DesktopWays desktopProxyWays(const QUrl& url, int waitMs) {
    const auto question = std::make_shared<Question>();
    question->url = url;
    LookupThread& thread = LookupThread::instance();
    thread.ask(question);
    waitMs = std::max(waitMs, 0);
    if (QCoreApplication::instance()) {
        QEventLoop wait;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &wait, &QEventLoop::quit);
        bool waiting = false;
        {
            const std::lock_guard lock(question->mutex);
            if (!question->answered) {
                question->waiter = &wait;
                waiting = true;
            }
        }
        if (waiting) {
            bound.start(waitMs);
            QuitGate::runNested(wait);
        }
    } else {
        std::unique_lock lock(question->mutex);
        question->done.wait_for(lock, std::chrono::milliseconds(waitMs),
                                [&question] { return question->answered; });
    }
    {
        const std::lock_guard lock(question->mutex);
        question->waiter = nullptr;
        if (question->answered)
            return {question->ways, {}};
        question->abandoned = true;
    }
    const QString pac = thread.pacBeingFetched();
    const QString seconds = QString::number(waitMs / 1000.0, 'g', 3);
    return {
        {},
        pac.isEmpty()
            ? reasons::text(reasons::Reason::PacLate).arg(seconds)
            : reasons::text(reasons::Reason::PacFileLate).arg(withoutCredentials(pac), seconds)};
}

} // namespace quarvel::http
