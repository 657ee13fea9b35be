// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DesktopProxySettings.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>

#include <dlfcn.h>

#include "HttpSyntax.h"

namespace quarvel::http {
namespace {

// Reads the proxy settings the user's desktop keeps and turns them into the hosts a request would
// be sent to first. The reader decides on its first call which desktop applies; from then on it
// asks GSettings afresh on each call, or returns a parsed copy of KDE's file that it renews once
// the file watcher marks it stale. Both sources fill the same settings structure, which hintsFor
// then matches against one URL. Desktop choice, file parsing and hint making are free functions
// that work on their arguments alone, while the GIO function table is shared by the whole process.
const QString kGnome = QStringLiteral("GNOME's proxy settings");
const QString kKde = QStringLiteral("KDE's proxy settings");

// Used for display text only: "::1" becomes "[::1]", so that a port can follow it unambiguously.
// The host in a hint itself stays without brackets.
QString bracketed(const QString& host) {
    return host.contains(u':') ? u'[' + host + u']' : host;
}

// The parts of GIO that read GSettings, loaded on first use: the program needs no GIO to
// build or run, and where it is missing GNOME's settings are not read.
struct Gio {
    using SourceGetDefault = void* (*)();
    using SourceLookup = void* (*)(void* source, const char* id, int recursive);
    using SchemaUnref = void (*)(void* schema);
    using SettingsNew = void* (*)(const char* id);
    using GetString = char* (*)(void* settings, const char* key);
    using GetInt = int (*)(void* settings, const char* key);
    using GetStrv = char** (*)(void* settings, const char* key);
    using Free = void (*)(void* memory);
    using FreeStrv = void (*)(char** strings);
    using Unref = void (*)(void* object);
    SourceGetDefault sourceGetDefault = nullptr;
    SourceLookup sourceLookup = nullptr;
    SchemaUnref schemaUnref = nullptr;
    SettingsNew settingsNew = nullptr;
    GetString getString = nullptr;
    GetInt getInt = nullptr;
    GetStrv getStrv = nullptr;
    Free free = nullptr;
    FreeStrv freeStrv = nullptr;
    Unref unref = nullptr;

    // One missing symbol makes the whole table unusable, so the other methods can call through the
    // pointers unchecked. They must run only after this has returned true.
    bool loaded() const {
        return sourceGetDefault && sourceLookup && schemaUnref && settingsNew && getString &&
               getInt && getStrv && free && freeStrv && unref;
    }

    // Whether the schema is installed: GSettings ends the program for one that is not.
    bool hasSchema(const char* id) const {
        // The default source can be null when no schemas are installed at all. The 1 makes the
        // lookup go on into the parent sources, and a schema that is found comes with a reference
        // that has to be given back.
        void* source = sourceGetDefault();
        void* schema = source ? sourceLookup(source, id, 1) : nullptr;
        if (schema)
            schemaUnref(schema);
        return schema != nullptr;
    }

    QString string(void* settings, const char* key) const {
        // GSettings hands over a newly allocated string, so it is copied into the QString first
        // and then released with GLib's own free.
        char* value = getString(settings, key);
        QString text = QString::fromUtf8(value);
        free(value);
        return text;
    }

    QStringList strings(void* settings, const char* key) const {
        char** values = getStrv(settings, key);
        QStringList list;
        // The array ends with a null pointer; the test of `value` itself covers a null array,
        // which gives an empty list.
        for (char** value = values; value && *value; ++value)
            list.append(QString::fromUtf8(*value));
        freeStrv(values);
        return list;
    }
};

// A symbol the library lacks comes back as a null pointer, which Gio::loaded() later detects.
template <typename Function> Function symbol(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

const Gio& gio() {
    // Loaded once for the program's life and never unloaded: GLib's types cannot be.
    static const Gio loaded = [] {
        Gio g;
        void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return g;
        g.sourceGetDefault =
            symbol<Gio::SourceGetDefault>(library, "g_settings_schema_source_get_default");
        g.sourceLookup = symbol<Gio::SourceLookup>(library, "g_settings_schema_source_lookup");
        g.schemaUnref = symbol<Gio::SchemaUnref>(library, "g_settings_schema_unref");
        g.settingsNew = symbol<Gio::SettingsNew>(library, "g_settings_new");
        g.getString = symbol<Gio::GetString>(library, "g_settings_get_string");
        g.getInt = symbol<Gio::GetInt>(library, "g_settings_get_int");
        g.getStrv = symbol<Gio::GetStrv>(library, "g_settings_get_strv");
        // GLib's and GObject's, which GIO brings with it.
        g.free = symbol<Gio::Free>(library, "g_free");
        g.freeStrv = symbol<Gio::FreeStrv>(library, "g_strfreev");
        g.unref = symbol<Gio::Unref>(library, "g_object_unref");
        return g;
    }();
    return loaded;
}

// A proxy address as KDE writes it: "http://host port" or "http://host:port".
void readKdeProxy(QString value, QString& host, int& port) {
    value.replace(u' ', u':');
    const Proxy proxy = parseProxy(value, kKde);
    if (proxy.problem.isEmpty() && !proxy.host.isEmpty()) {
        host = proxy.host;
        port = proxy.port;
    }
}

} // namespace

QList<ProxyHint> hintsFor(const QUrl& url, const DesktopProxySettings& settings) {
    if (settings.mode == DesktopProxySettings::Mode::None)
        return {};
    // The exceptions are joined into one comma-separated list and matched against the host and the
    // effective port: the one in the URL, or else the scheme's default.
    const bool listed = noProxyMatches(settings.ignoreHosts.join(u','), url.host(),
                                       url.port(defaultPort(url.scheme())));
    // `onlyListed` turns the list round. Normally a listed host goes direct and gets no hint; with
    // the flag set, a host that is not listed goes direct. This holds for a PAC file as well as
    // for a manual proxy.
    if (settings.onlyListed ? !listed : listed)
        return {};
    if (settings.mode == DesktopProxySettings::Mode::Manual) {
        // Any scheme other than https uses the HTTP proxy entry.
        const bool secure = url.scheme() == QLatin1String("https");
        const QString& host = secure ? settings.httpsHost : settings.httpHost;
        const int port = secure ? settings.httpsPort : settings.httpPort;
        // libproxy names no proxy without a port.
        if (host.isEmpty() || port <= 0 || port > 65535)
            return {};
        return {{host, port,
                 QStringLiteral("the proxy %1:%2 (from %3)")
                     .arg(bracketed(host))
                     .arg(port)
                     .arg(settings.source)}};
    }
    const QUrl& pac = settings.autoconfigUrl;
    if (!pac.isValid() || pac.host().isEmpty() || !isHttpScheme(pac.scheme()))
        return {};
    // User name and password are left out of the text. Both values go in with a single arg call,
    // so that a percent sequence in the URL is not taken for a place marker.
    return {{pac.host(), pac.port(defaultPort(pac.scheme())),
             QStringLiteral("the proxy auto-configuration file %1 (from %2)")
                 .arg(pac.toDisplayString(QUrl::RemoveUserInfo), settings.source)}};
}

ProxyDesktop proxyDesktop(const Environment& getenv, GnomeSettingsRead rule) {
    if (rule == GnomeSettingsRead::ByCurrentDesktop) {
        // libproxy 0.5 looks for the names in the list ("ubuntu:GNOME"), in capitals.
        const QByteArray desktops = getenv("XDG_CURRENT_DESKTOP");
        // GNOME is tested first and wins if the variable names both desktops.
        if (desktops.contains("GNOME"))
            return ProxyDesktop::Gnome;
        if (desktops.contains("KDE"))
            return ProxyDesktop::Kde;
        return ProxyDesktop::None;
    }
    const QByteArray session = getenv("DESKTOP_SESSION");
    // A session named "mate" counts as GNOME here. These tests come before KDE's, so a GNOME
    // variable wins even when KDE_FULL_SESSION is set too.
    if (!getenv("GNOME_DESKTOP_SESSION_ID").isEmpty() || session == "gnome" ||
        session == "gnome-wayland" || session == "mate")
        return ProxyDesktop::Gnome;
    if (!getenv("KDE_FULL_SESSION").isEmpty())
        return ProxyDesktop::Kde;
    return ProxyDesktop::None;
}

// Parses the file's text without touching the disk. Empty text, or a file without the proxy group,
// leaves everything but `source` at its default.
DesktopProxySettings kdeProxySettings(const QByteArray& kioslaverc) {
    DesktopProxySettings settings;
    settings.source = kKde;
    bool inGroup = false;
    int type = 0;
    QString http;
    QString https;
    QString script;
    for (QByteArray line : kioslaverc.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Proxy Settings]";
            continue;
        }
        // Lines without "=", or with nothing before it, are skipped, as are comments and other
        // groups. If a key occurs twice, the later line wins.
        const qsizetype equals = line.indexOf('=');
        if (!inGroup || equals <= 0 || line.startsWith('#'))
            continue;
        QByteArray key = line.first(equals).trimmed();
        // A key may carry KConfig's flags, "httpProxy[$e]".
        if (const qsizetype flags = key.indexOf('['); flags > 0)
            key.truncate(flags);
        QString value = QString::fromUtf8(line.sliced(equals + 1).trimmed());
        value.remove(u'"');
        // Text that is not a number gives 0, which selects neither of the modes below.
        if (key == "ProxyType")
            type = value.toInt();
        else if (key == "httpProxy")
            http = value;
        else if (key == "httpsProxy")
            https = value;
        else if (key == "Proxy Config Script")
            script = value;
        else if (key == "NoProxyFor")
            settings.ignoreHosts = value.split(u',', Qt::SkipEmptyParts);
        else if (key == "ReversedException")
            settings.onlyListed = value == QLatin1String("true") || value == QLatin1String("1");
    }
    // The addresses are interpreted only after the loop because ProxyType may stand after them in
    // the file. Types other than 1 and 2 leave the mode at its default.
    if (type == 1) {
        settings.mode = DesktopProxySettings::Mode::Manual;
        readKdeProxy(http, settings.httpHost, settings.httpPort);
        readKdeProxy(https, settings.httpsHost, settings.httpsPort);
    } else if (type == 2) {
        settings.mode = DesktopProxySettings::Mode::Automatic;
        settings.autoconfigUrl = QUrl(script);
    }
    return settings;
}

// The reader holds this through a pointer, so its address stays fixed for the watcher's lambda,
// which captures `this`.
struct DesktopProxySettingsReader::State {
    Environment getenv;
    // Unset means that start() asks gnomeSettingsRead() which rule the libproxy at hand follows.
    std::optional<GnomeSettingsRead> rule;
    bool started = false;
    ProxyDesktop desktop = ProxyDesktop::None;
    // GNOME: the three schemas' settings, made once.
    void* proxy = nullptr;
    void* http = nullptr;
    void* https = nullptr;
    // KDE: the file, what it said when last read, and whether it may have changed since.
    QString kioslaverc;
    DesktopProxySettings kde;
    // Starts true so that the first call reads the file.
    bool kdeStale = true;
    std::unique_ptr<QFileSystemWatcher> watcher;

    void start() {
        started = true;
        desktop = proxyDesktop(getenv, rule ? *rule : gnomeSettingsRead());
        if (desktop == ProxyDesktop::Gnome) {
            const Gio& g = gio();
            // All three schemas are checked before any settings object is made, since
            // g_settings_new ends the program for a missing one. If a check fails, the three
            // pointers stay null and gnome() returns defaults.
            if (g.loaded() && g.hasSchema("org.gnome.system.proxy") &&
                g.hasSchema("org.gnome.system.proxy.http") &&
                g.hasSchema("org.gnome.system.proxy.https")) {
                proxy = g.settingsNew("org.gnome.system.proxy");
                http = g.settingsNew("org.gnome.system.proxy.http");
                https = g.settingsNew("org.gnome.system.proxy.https");
            }
        } else if (desktop == ProxyDesktop::Kde) {
            const QByteArray config = getenv("XDG_CONFIG_HOME");
            const QString folder =
                !config.isEmpty() ? QFile::decodeName(config)
                                  : QFile::decodeName(getenv("HOME")) + QStringLiteral("/.config");
            kioslaverc = folder + QStringLiteral("/kioslaverc");
            watcher = std::make_unique<QFileSystemWatcher>();
            const auto changed = [this] { kdeStale = true; };
            QObject::connect(watcher.get(), &QFileSystemWatcher::fileChanged, watcher.get(),
                             changed);
            QObject::connect(watcher.get(), &QFileSystemWatcher::directoryChanged, watcher.get(),
                             changed);
            // The folder is watched as well as the file, because the file may not exist yet or may
            // be replaced by a rename, which ends the watch on the old one.
            watcher->addPath(folder);
        }
    }

    DesktopProxySettings gnome() const {
        DesktopProxySettings settings;
        settings.source = kGnome;
        if (!proxy || !http || !https)
            return settings;
        const Gio& g = gio();
        const QString mode = g.string(proxy, "mode");
        // Any mode other than "manual" and "auto" counts as no proxy.
        settings.mode = mode == QLatin1String("manual") ? DesktopProxySettings::Mode::Manual
                        : mode == QLatin1String("auto") ? DesktopProxySettings::Mode::Automatic
                                                        : DesktopProxySettings::Mode::None;
        settings.ignoreHosts = g.strings(proxy, "ignore-hosts");
        settings.autoconfigUrl = QUrl(g.string(proxy, "autoconfig-url"));
        settings.httpHost = g.string(http, "host");
        settings.httpPort = g.getInt(http, "port");
        settings.httpsHost = g.string(https, "host");
        settings.httpsPort = g.getInt(https, "port");
        return settings;
    }

    DesktopProxySettings kdeSettings() {
        if (kdeStale) {
            // Cleared before the read, so that a change signalled later causes another read on the
            // next call.
            kdeStale = false;
            QFile file(kioslaverc);
            // At most 1 MiB is read. A file that cannot be opened is parsed as empty text, which
            // replaces the earlier settings with defaults.
            kde = kdeProxySettings(file.open(QIODevice::ReadOnly) ? file.read(1 << 20)
                                                                  : QByteArray());
            // A file written anew (saved beside and renamed) is a new file to watch.
            if (watcher && QFile::exists(kioslaverc) && !watcher->files().contains(kioslaverc))
                watcher->addPath(kioslaverc);
        }
        return kde;
    }

    ~State() {
        const Gio& g = gio();
        // Only GNOME's objects need releasing by hand, and they stay null under the other
        // desktops. The watcher goes with its unique_ptr.
        for (void* settings : {proxy, http, https})
            if (settings)
                g.unref(settings);
    }
};

DesktopProxySettingsReader::DesktopProxySettingsReader(Environment getenv,
                                                       std::optional<GnomeSettingsRead> rule)
    : m_state(std::make_unique<State>()) {
    m_state->rule = rule;
    m_state->getenv = getenv ? std::move(getenv) : [](const char* name) { return qgetenv(name); };
}

// Defined here because State is a complete type only in this source file, and unique_ptr needs
// that to delete it.
DesktopProxySettingsReader::~DesktopProxySettingsReader() = default;

DesktopProxySettings DesktopProxySettingsReader::now() {
    // The environment is consulted on the first call only; the desktop chosen then stays for the
    // reader's life.
    if (!m_state->started)
        m_state->start();
    switch (m_state->desktop) {
    case ProxyDesktop::Gnome:
        return m_state->gnome();
    case ProxyDesktop::Kde:
        return m_state->kdeSettings();
    case ProxyDesktop::None:
        break;
    }
    return {};
}

} // namespace quarvel::http
