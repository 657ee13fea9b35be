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

#include "Proxy.h"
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
        std::free(proxies);
    }
    return ways;
}

// Whether libproxy reads GNOME's settings in this session: a GNOME desktop by the session's
// own words.
bool gnomeSession() {
    for (const QByteArray& name : qgetenv("XDG_CURRENT_DESKTOP").split(':'))
        if (name.trimmed().compare("GNOME", Qt::CaseInsensitive) == 0)
            return true;
    return !qgetenv("GNOME_DESKTOP_SESSION_ID").isEmpty() ||
           qgetenv("DESKTOP_SESSION").startsWith("gnome");
}

// The PAC file GNOME's proxy settings name (org.gnome.system.proxy: mode 'auto' and its
// autoconfig-url), read through GSettings as libproxy reads them; empty when they name none,
// or when GIO or the schema is not there. GIO is loaded when first needed, as libproxy is.
class GnomeProxySettings {
public:
    QString pacFile() {
        if (!m_loaded)
            load();
        if (!m_settings)
            return {};
        const QString mode = take(m_getString(m_settings, "mode"));
        if (mode != QLatin1String("auto"))
            return {};
        return take(m_getString(m_settings, "autoconfig-url")).trimmed();
    }

private:
    using GetDefault = void* (*)();
    using Lookup = void* (*)(void* source, const char* id, int recursive);
    using NewFull = void* (*)(void* schema, void* backend, const char* path);
    using GetString = char* (*)(void* settings, const char* key);
    using Free = void (*)(void* memory);

    void load() {
        m_loaded = true;
        void* gio = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!gio)
            return;
        const auto getDefault = symbol<GetDefault>(gio, "g_settings_schema_source_get_default");
        const auto lookup = symbol<Lookup>(gio, "g_settings_schema_source_lookup");
        const auto newFull = symbol<NewFull>(gio, "g_settings_new_full");
        const auto unrefSchema = symbol<Free>(gio, "g_settings_schema_unref");
        m_getString = symbol<GetString>(gio, "g_settings_get_string");
        m_free = symbol<Free>(gio, "g_free");
        if (!getDefault || !lookup || !newFull || !unrefSchema || !m_getString || !m_free)
            return;
        void* source = getDefault();
        // Asked for by name only when it is installed: GIO ends the program otherwise.
        void* schema = source ? lookup(source, "org.gnome.system.proxy", 1) : nullptr;
        if (!schema)
            return;
        m_settings = newFull(schema, nullptr, nullptr); // kept for the program's life
        unrefSchema(schema);
    }

    QString take(char* text) {
        const QString value = QString::fromUtf8(text);
        if (text)
            m_free(text);
        return value;
    }

    bool m_loaded = false;
    void* m_settings = nullptr;
    GetString m_getString = nullptr;
    Free m_free = nullptr;
};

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
        GnomeProxySettings gnome;
        const bool readGnome = gnomeSession();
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
            const QString pac = readGnome && px.factory ? gnome.pacFile() : QString();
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
    return {{},
            pac.isEmpty()
                ? QStringLiteral("the desktop's proxy settings could not be read: the PAC file "
                                 "did not arrive within %1 s")
                      .arg(seconds)
                : QStringLiteral("the desktop's proxy settings could not be read: the PAC file "
                                 "%1 did not arrive within %2 s")
                      .arg(withoutCredentials(pac), seconds)};
}

} // namespace quarvel::http
