// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include "NetFixtures.h"
#include "ScriptedServer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "net/Download.h"
#include "net/HttpClient.h"
#include "net/Proxy.h"

using quarvel::http::HttpClient;
using quarvel::http::Outcome;
using testing::kPrevious;
using testing::ok;
using testing::ProxyEnvironment;
using testing::quickClient;
using testing::relocate;
using testing::Variables;

namespace {

const QByteArray kAccept = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";
const QByteArray kAgent = "User-Agent: Mozilla/3.0 (compatible)\r\n";

} // namespace

// The way to the server: which proxy, if any, each address takes (the environment, the
// desktop's settings, no_proxy), and how a request goes through one and ends there.
class TestProxy : public QObject {
    Q_OBJECT
private slots:
    // Which hosts a no_proxy list sends directly, as curl and other Linux programs read it.
    void noProxyRules_data() {
        QTest::addColumn<QString>("noProxy");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("direct");
        QTest::newRow("the host itself") << "info.example"
                                         << "info.example" << 80 << true;
        QTest::newRow("a name below a domain") << "example.com"
                                               << "www.example.com" << 80 << true;
        QTest::newRow("a domain with a leading dot names itself") << ".example.com"
                                                                  << "example.com" << 80 << true;
        QTest::newRow("a domain with a leading dot names names below it")
            << ".example.com"
            << "a.b.example.com" << 80 << true;
        QTest::newRow("*. works like a leading dot") << "*.example.com"
                                                     << "www.example.com" << 80 << true;
        QTest::newRow("not a part of a label") << "example.com"
                                               << "badexample.com" << 80 << false;
        QTest::newRow("a longer name does not name a shorter") << "www.example.com"
                                                               << "example.com" << 80 << false;
        QTest::newRow("case does not matter") << "Info.EXAMPLE"
                                              << "info.example" << 80 << true;
        QTest::newRow("a final dot does not matter") << "example.com."
                                                     << "www.example.com." << 80 << true;
        QTest::newRow("* names everything") << "*"
                                            << "anything.example" << 443 << true;
        QTest::newRow("* inside a list") << "a.example, *"
                                         << "b.example" << 80 << true;
        QTest::newRow("a comma list") << "a.example,b.example,c.example"
                                      << "b.example" << 80 << true;
        QTest::newRow("a list with blanks") << " a.example , b.example "
                                            << "b.example" << 80 << true;
        QTest::newRow("a list with blanks only") << "a.example b.example"
                                                 << "b.example" << 80 << true;
        QTest::newRow("a name not in the list") << "a.example,b.example"
                                                << "c.example" << 80 << false;
        QTest::newRow("empty entries are skipped") << ",,a.example,,"
                                                   << "a.example" << 80 << true;
        QTest::newRow("an empty list names nothing") << ""
                                                     << "a.example" << 80 << false;
        QTest::newRow("an IPv4 address") << "192.0.2.7"
                                         << "192.0.2.7" << 80 << true;
        QTest::newRow("another IPv4 address") << "192.0.2.7"
                                              << "192.0.2.8" << 80 << false;
        QTest::newRow("an address is no domain") << "2.7"
                                                 << "192.0.2.7" << 80 << false;
        QTest::newRow("an IPv4 network") << "192.0.2.0/24"
                                         << "192.0.2.200" << 80 << true;
        QTest::newRow("outside the network") << "192.0.2.0/24"
                                             << "192.0.3.1" << 80 << false;
        QTest::newRow("an IPv6 address") << "2001:db8::1"
                                         << "2001:db8::1" << 80 << true;
        QTest::newRow("an IPv6 address written longer") << "2001:db8:0:0::1"
                                                        << "2001:db8::1" << 80 << true;
        QTest::newRow("an IPv6 network") << "2001:db8::/32"
                                         << "2001:db8:5::1" << 80 << true;
        QTest::newRow("an IPv6 address in brackets with its port") << "[2001:db8::1]:8080"
                                                                   << "2001:db8::1" << 8080 << true;
        QTest::newRow("a name with its port") << "info.example:8080"
                                              << "info.example" << 8080 << true;
        QTest::newRow("a name with another port") << "info.example:8080"
                                                  << "info.example" << 80 << false;
        QTest::newRow("an address with its port") << "192.0.2.7:443"
                                                  << "192.0.2.7" << 443 << true;
        QTest::newRow("a port that is no number is skipped") << "info.example:x"
                                                             << "info.example" << 80 << false;
        QTest::newRow("a name does not name an address") << "example.com"
                                                         << "192.0.2.7" << 80 << false;
    }
    void noProxyRules() {
        QFETCH(QString, noProxy);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, direct);
        QCOMPARE(quarvel::http::noProxyMatches(noProxy, host, port), direct);
    }

    // Which proxy each address goes through, from the environment or else the desktop.
    void theRouteOfEachAddress_data() {
        QTest::addColumn<Variables>("environment");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("route"); // Proxy::display()
        QTest::addColumn<QByteArray>("authorization");
        using Env = Variables;
        const QString info = "http://info.example/info.txt";
        const QString secure = "https://info.example/info.txt";
        QTest::newRow("nothing set: the desktop's settings")
            << Env{} << info << "proxy http://desktop.example:8080 (from the desktop)"
            << QByteArray();
        QTest::newRow("http_proxy")
            << Env{{"http_proxy", "http://p.example:3128"}} << info
            << "proxy http://p.example:3128 (from http_proxy)" << QByteArray();
        QTest::newRow("HTTP_PROXY")
            << Env{{"HTTP_PROXY", "http://p.example:3128/"}} << info
            << "proxy http://p.example:3128 (from HTTP_PROXY)" << QByteArray();
        QTest::newRow("lower case first")
            << Env{{"http_proxy", "low.example:1"}, {"HTTP_PROXY", "up.example:2"}} << info
            << "proxy http://low.example:1 (from http_proxy)" << QByteArray();
        QTest::newRow("no scheme, no port: http and curl's 1080")
            << Env{{"http_proxy", "p.example"}} << info
            << "proxy http://p.example:1080 (from http_proxy)" << QByteArray();
        QTest::newRow("credentials, percent-decoded")
            << Env{{"http_proxy", "http://us%65r:p%40ss@p.example:3128"}} << info
            << "proxy http://p.example:3128 (from http_proxy)"
            << QByteArray("Basic " + QByteArray("user:p@ss").toBase64());
        QTest::newRow("https takes https_proxy")
            << Env{{"http_proxy", "http://p.example:1"}, {"https_proxy", "http://s.example:2"}}
            << secure << "proxy http://s.example:2 (from https_proxy)" << QByteArray();
        QTest::newRow("HTTPS_PROXY")
            << Env{{"HTTPS_PROXY", "http://s.example:2"}} << secure
            << "proxy http://s.example:2 (from HTTPS_PROXY)" << QByteArray();
        QTest::newRow("https without https_proxy: direct, not the desktop's")
            << Env{{"http_proxy", "http://p.example:1"}} << secure
            << "direct (no https_proxy is set)" << QByteArray();
        QTest::newRow("http without http_proxy: direct")
            << Env{{"https_proxy", "http://s.example:2"}} << info << "direct (no http_proxy is set)"
            << QByteArray();
        QTest::newRow("no_proxy names the host")
            << Env{{"http_proxy", "http://p.example:1"}, {"no_proxy", "localhost,.example"}} << info
            << "direct (no_proxy names info.example)" << QByteArray();
        QTest::newRow("NO_PROXY names the host")
            << Env{{"http_proxy", "http://p.example:1"}, {"NO_PROXY", "info.example"}} << info
            << "direct (NO_PROXY names info.example)" << QByteArray();
        QTest::newRow("no_proxy for another host")
            << Env{{"http_proxy", "http://p.example:1"}, {"no_proxy", "other.example"}} << info
            << "proxy http://p.example:1 (from http_proxy)" << QByteArray();
        QTest::newRow("no_proxy also before the desktop's proxy")
            << Env{{"no_proxy", "info.example"}} << info << "direct (no_proxy names info.example)"
            << QByteArray();
        QTest::newRow("a loopback address is never proxied")
            << Env{{"http_proxy", "http://p.example:1"}} << "http://127.0.0.1:8080/info.txt"
            << "direct (a loopback host is never proxied)" << QByteArray();
        QTest::newRow("nor is localhost")
            << Env{{"http_proxy", "http://p.example:1"}} << "http://localhost/info.txt"
            << "direct (a loopback host is never proxied)" << QByteArray();
        QTest::newRow("nor ::1") << Env{{"http_proxy", "http://p.example:1"}}
                                 << "http://[::1]/info.txt"
                                 << "direct (a loopback host is never proxied)" << QByteArray();
        QTest::newRow("a SOCKS proxy cannot be used")
            << Env{{"http_proxy", "socks5://user:secret@p.example:1080"}} << info
            << "proxy from http_proxy (unusable)" << QByteArray();
        QTest::newRow("an empty variable counts as not set")
            << Env{{"http_proxy", " "}} << info
            << "proxy http://desktop.example:8080 (from the desktop)" << QByteArray();
        // "(desktop)" stands for what the desktop's settings give: here, no proxy.
        const QString byTheDesktop =
            "direct (no proxy variable is set, and the desktop's proxy settings name none)";
        const QString gnomeUnread =
            "direct (no proxy variable is set, and GNOME's proxy settings are not read in a "
            "session without DESKTOP_SESSION=gnome (or gnome-wayland) or GNOME_DESKTOP_SESSION_ID)";
        QTest::newRow("nothing set, the desktop names none")
            << Env{{"(desktop)", "none"}, {"XDG_CURRENT_DESKTOP", "XFCE"}} << info << byTheDesktop
            << QByteArray();
        QTest::newRow("GNOME, its settings read") << Env{{"(desktop)", "none"},
                                                         {"XDG_CURRENT_DESKTOP", "GNOME"},
                                                         {"DESKTOP_SESSION", "gnome"}}
                                                  << info << byTheDesktop << QByteArray();
        // libproxy 0.4 takes only these session names, not "gnome-xorg".
        QTest::newRow("GNOME on Xorg, its settings unread")
            << Env{{"(desktop)", "none"},
                   {"XDG_CURRENT_DESKTOP", "GNOME"},
                   {"DESKTOP_SESSION", "gnome-xorg"}}
            << info << gnomeUnread << QByteArray();
        QTest::newRow("GNOME by its session id, its settings read")
            << Env{{"(desktop)", "none"},
                   {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"},
                   {"GNOME_DESKTOP_SESSION_ID", "this-is-deprecated"}}
            << info << byTheDesktop << QByteArray();
        QTest::newRow("GNOME without what its settings are read by")
            << Env{{"(desktop)", "none"},
                   {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"},
                   {"DESKTOP_SESSION", "ubuntu"}}
            << info << gnomeUnread << QByteArray();
    }
    void theRouteOfEachAddress() {
        QFETCH(Variables, environment);
        QFETCH(QString, url);
        QFETCH(QString, route);
        QFETCH(QByteArray, authorization);
        const auto getenv = [&](const char* name) { return environment.value(name); };
        const auto desktop = [&environment](const QUrl&) {
            quarvel::http::Proxy proxy;
            if (environment.value("(desktop)") == "none")
                return proxy;
            proxy.host = "desktop.example";
            proxy.port = 8080;
            proxy.source = "the desktop";
            proxy.next.emplace_back(); // a PAC list's "; DIRECT"
            return proxy;
        };
        const quarvel::http::Proxy proxy = quarvel::http::proxyFor(QUrl(url), getenv, desktop);
        QCOMPARE(proxy.display(), route);
        QCOMPARE(proxy.authorization, authorization);
        // Only the desktop's list names further ways; a proxy variable is the one way.
        QCOMPARE(proxy.next.size(), route.endsWith("(from the desktop)") ? 1u : 0u);
        if (route.endsWith("(unusable)")) {
            QVERIFY2(proxy.problem.contains("socks5 proxy, which this program cannot use"),
                     qPrintable(proxy.problem));
            QVERIFY2(!proxy.problem.contains("secret") && !proxy.problem.contains("user"),
                     qPrintable(proxy.problem));
        }
    }

    // A direct route that the desktop gave says why by the rule of the libproxy at hand:
    // 0.4 reads GNOME's settings by the session's name, 0.5 by the current desktop.
    void whyTheDesktopGaveNoProxy_data() {
        using quarvel::http::GnomeSettingsRead;
        QTest::addColumn<Variables>("environment");
        QTest::addColumn<GnomeSettingsRead>("rule");
        QTest::addColumn<QString>("route");
        const QString byTheDesktop =
            "direct (no proxy variable is set, and the desktop's proxy settings name none)";
        using Env = Variables;
        const Env ubuntu{{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}, {"DESKTOP_SESSION", "ubuntu"}};
        QTest::newRow("0.4: GNOME without its session name")
            << ubuntu << GnomeSettingsRead::BySessionName
            << "direct (no proxy variable is set, and GNOME's proxy settings are not read in a "
               "session without DESKTOP_SESSION=gnome (or gnome-wayland) or "
               "GNOME_DESKTOP_SESSION_ID)";
        QTest::newRow("0.5: the same session, its settings read")
            << ubuntu << GnomeSettingsRead::ByCurrentDesktop << byTheDesktop;
        QTest::newRow("0.5: GNOME in small letters, not read")
            << Env{{"XDG_CURRENT_DESKTOP", "gnome"}, {"DESKTOP_SESSION", "gnome"}}
            << GnomeSettingsRead::ByCurrentDesktop
            << "direct (no proxy variable is set, and GNOME's proxy settings are not read in a "
               "session whose XDG_CURRENT_DESKTOP does not say GNOME in capitals)";
        QTest::newRow("0.5: another desktop")
            << Env{{"XDG_CURRENT_DESKTOP", "XFCE"}} << GnomeSettingsRead::ByCurrentDesktop
            << byTheDesktop;
    }
    void whyTheDesktopGaveNoProxy() {
        QFETCH(Variables, environment);
        QFETCH(quarvel::http::GnomeSettingsRead, rule);
        QFETCH(QString, route);
        const auto getenv = [&](const char* name) { return environment.value(name); };
        const auto none = [](const QUrl&) { return quarvel::http::Proxy{}; };
        QCOMPARE(quarvel::http::proxyFor(QUrl("http://info.example/info.txt"), getenv, none, rule)
                     .display(),
                 route);
    }

    // Through a proxy on 127.0.0.1: what it is sent and how its answers end the request.
    // "{PROXY}" in the variable's value stands for the proxy's address.
    void throughAProxy_data() {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QList<Reply>>("script");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<QString>("message"); // part of the result's message
        const QString info = "http://info.quarvel.test:8080/info.txt";
        const QByteArray absolute = "GET http://info.quarvel.test:8080/info.txt HTTP/1.0\r\n" +
                                    kAccept + kAgent +
                                    "Host: info.quarvel.test:8080\r\nPragma: no-cache\r\n";
        const QByteArray tunnel = "CONNECT info.quarvel.test:443 HTTP/1.1\r\n"
                                  "Host: info.quarvel.test:443\r\n" +
                                  kAgent;
        const QByteArray credentials =
            "Proxy-Authorization: Basic " + QByteArray("us er:p@ss:w").toBase64() + "\r\n";
        QTest::newRow("http: the absolute form, the same lines otherwise")
            << QByteArray("http_proxy") << QByteArray("http://{PROXY}") << info
            << QList<Reply>{ok("[Main]\r\nContent1=via\r\n")} << int(Outcome::Success)
            << QList<QByteArray>{absolute + "\r\n"} << "HTTP 200 OK";
        QTest::newRow("http: the default port, an address with a query")
            << QByteArray("HTTP_PROXY") << QByteArray("{PROXY}")
            << "http://info.quarvel.test/a%20b/info.txt?v=1" << QList<Reply>{ok("x")}
            << int(Outcome::Success)
            << QList<QByteArray>{"GET http://info.quarvel.test/a%20b/info.txt?v=1 HTTP/1.0\r\n" +
                                 kAccept + kAgent +
                                 "Host: info.quarvel.test\r\nPragma: no-cache\r\n\r\n"}
            << "HTTP 200 OK";
        QTest::newRow("http: credentials as Basic")
            << QByteArray("http_proxy") << QByteArray("http://us%20er:p%40ss:w@{PROXY}/") << info
            << QList<Reply>{ok("x")} << int(Outcome::Success)
            << QList<QByteArray>{absolute + credentials + "\r\n"} << "HTTP 200 OK";
        QTest::newRow("http: relocations go through the proxy too")
            << QByteArray("http_proxy") << QByteArray("http://{PROXY}") << info
            << QList<Reply>{relocate("http://other.quarvel.test/next.txt"), ok("x")}
            << int(Outcome::Success)
            << QList<QByteArray>{absolute + "\r\n",
                                 "GET http://other.quarvel.test/next.txt HTTP/1.0\r\n" + kAccept +
                                     kAgent +
                                     "Host: other.quarvel.test\r\nPragma: no-cache\r\n\r\n"}
            << "HTTP 200 OK";
        QTest::newRow("http: 407 without credentials")
            << QByteArray("http_proxy") << QByteArray("http://{PROXY}") << info
            << QList<Reply>{{"HTTP/1.1 407 Proxy Authentication Required\r\n"
                             "Proxy-Authenticate: Basic realm=\"office\"\r\n\r\n"}}
            << int(Outcome::ProxyFailed) << QList<QByteArray>{absolute + "\r\n"}
            << "asks for a user name and password (HTTP 407 Proxy Authentication Required); "
               "give them in its address";
        QTest::newRow("http: 407 with credentials")
            << QByteArray("http_proxy") << QByteArray("http://us%20er:p%40ss:w@{PROXY}") << info
            << QList<Reply>{{"HTTP/1.0 407 Proxy Authentication Required\r\n\r\n"}}
            << int(Outcome::ProxyFailed) << QList<QByteArray>{absolute + credentials + "\r\n"}
            << "did not accept the user name and password in its address";
        QTest::newRow("http: an error status through the proxy says so")
            << QByteArray("http_proxy") << QByteArray("http://{PROXY}") << info
            << QList<Reply>{{"HTTP/1.1 503 Service Unavailable\r\n\r\n"}} << int(Outcome::HttpError)
            << QList<QByteArray>{absolute + "\r\n"}
            << "HTTP 503 Service Unavailable, through the proxy 127.0.0.1:";
        QTest::newRow("http: a status the proxy notes it passed on is the server's")
            << QByteArray("http_proxy") << QByteArray("http://{PROXY}") << info
            << QList<Reply>{{"HTTP/1.1 404 Not Found\r\n"
                             "Proxy-Status: office; received-status=404\r\n\r\n"}}
            << int(Outcome::HttpError) << QList<QByteArray>{absolute + "\r\n"}
            << "HTTP 404 Not Found, through the proxy 127.0.0.1:";
        QTest::newRow("http: 401 to credentials for the proxy names them")
            << QByteArray("http_proxy") << QByteArray("http://us%20er:p%40ss:w@{PROXY}") << info
            << QList<Reply>{{"HTTP/1.0 401 Unauthorized\r\n"
                             "WWW-Authenticate: Basic realm=\"office\"\r\n\r\n"}}
            << int(Outcome::HttpError) << QList<QByteArray>{absolute + credentials + "\r\n"}
            << "HTTP 401 Unauthorized, through the proxy 127.0.0.1:";
        QTest::newRow("http: a refusal the proxy marks as its own")
            << QByteArray("http_proxy") << QByteArray("http://{PROXY}") << info
            << QList<Reply>{{"HTTP/1.1 403 Forbidden\r\n"
                             "X-Squid-Error: ERR_ACCESS_DENIED 0\r\n\r\n"}}
            << int(Outcome::ProxyFailed) << QList<QByteArray>{absolute + "\r\n"}
            << "refused the request for info.quarvel.test:8080: ERR_ACCESS_DENIED 0 (HTTP 403 "
               "Forbidden)";
        QTest::newRow("http: the proxy's own error, as squid marks it")
            << QByteArray("http_proxy") << QByteArray("http://{PROXY}") << info
            << QList<Reply>{{"HTTP/1.1 503 Service Unavailable\r\n"
                             "X-Squid-Error: ERR_CONNECT_FAIL 111\r\n\r\n"}}
            << int(Outcome::ProxyFailed) << QList<QByteArray>{absolute + "\r\n"}
            << "could not reach info.quarvel.test:8080: ERR_CONNECT_FAIL 111 (HTTP 503 Service "
               "Unavailable)";
        QTest::newRow("http: the proxy's own error in Proxy-Status, with details")
            << QByteArray("http_proxy") << QByteArray("http://{PROXY}") << info
            << QList<Reply>{{"HTTP/1.1 502 Bad Gateway\r\nProxy-Status: origin; "
                             "received-status=200, office; error=connection_refused; "
                             "details=\"port 8080 \\\"closed\\\"; try later\"\r\n\r\n"}}
            << int(Outcome::ProxyFailed) << QList<QByteArray>{absolute + "\r\n"}
            << "could not reach info.quarvel.test:8080: connection_refused: port 8080 \"closed\"; "
               "try later (HTTP 502 Bad Gateway)";
        QTest::newRow("http: a gateway timeout is the proxy's")
            << QByteArray("http_proxy") << QByteArray("http://{PROXY}") << info
            << QList<Reply>{{"HTTP/1.0 504 Gateway Timeout\r\n\r\n"}} << int(Outcome::ProxyFailed)
            << QList<QByteArray>{absolute + "\r\n"}
            << "could not reach info.quarvel.test:8080: HTTP 504 Gateway Timeout";
        QTest::newRow("https: the proxy's own error to CONNECT")
            << QByteArray("https_proxy") << QByteArray("http://{PROXY}")
            << "https://info.quarvel.test/info.txt"
            << QList<Reply>{{"HTTP/1.1 503 Service Unavailable\r\n"
                             "X-Squid-Error: ERR_DNS_FAIL 0\r\n\r\n"}}
            << int(Outcome::ProxyFailed) << QList<QByteArray>{tunnel + "\r\n"}
            << "could not reach info.quarvel.test:443: ERR_DNS_FAIL 0 (HTTP 503 Service "
               "Unavailable)";
        QTest::newRow("https: CONNECT first")
            << QByteArray("https_proxy") << QByteArray("http://{PROXY}")
            << "https://info.quarvel.test/info.txt"
            << QList<Reply>{{"HTTP/1.1 200 Connection established\r\n\r\n", Reply::End::StaySilent}}
            << int(Outcome::ProxyFailed) << QList<QByteArray>{tunnel + "\r\n"}
            << "timed out after 1 s connecting through the proxy 127.0.0.1:";
        QTest::newRow("https: CONNECT with credentials, refused")
            << QByteArray("HTTPS_PROXY") << QByteArray("us%20er:p%40ss:w@{PROXY}")
            << "https://info.quarvel.test/info.txt"
            << QList<Reply>{{"HTTP/1.1 403 Forbidden\r\n\r\n"}} << int(Outcome::ProxyFailed)
            << QList<QByteArray>{tunnel + credentials + "\r\n"}
            << "refused the tunnel to info.quarvel.test:443: HTTP 403 Forbidden";
        QTest::newRow("https: 407 to CONNECT")
            << QByteArray("https_proxy") << QByteArray("http://{PROXY}")
            << "https://info.quarvel.test:8443/info.txt"
            << QList<Reply>{{"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n"}}
            << int(Outcome::ProxyFailed)
            << QList<QByteArray>{"CONNECT info.quarvel.test:8443 HTTP/1.1\r\n"
                                 "Host: info.quarvel.test:8443\r\n" +
                                 kAgent + "\r\n"}
            << "asks for a user name and password";
        QTest::newRow("https: the proxy closes instead of answering")
            << QByteArray("https_proxy") << QByteArray("http://{PROXY}")
            << "https://info.quarvel.test/info.txt" << QList<Reply>{{""}}
            << int(Outcome::ProxyFailed) << QList<QByteArray>{tunnel + "\r\n"}
            << "closed the connection instead of answering CONNECT";
        QTest::newRow("a silent proxy: the request still ends")
            << QByteArray("http_proxy") << QByteArray("http://{PROXY}") << info
            << QList<Reply>{{"", Reply::End::StaySilent}} << int(Outcome::TimedOut)
            << QList<QByteArray>{absolute + "\r\n"} << "waiting for data";
        QTest::newRow("http: 304 through the proxy, kept open: no body")
            << QByteArray("http_proxy") << QByteArray("http://{PROXY}") << info
            << QList<Reply>{{"HTTP/1.1 304 Not Modified\r\nVia: 1.1 office\r\n\r\n",
                             Reply::End::StaySilent}}
            << int(Outcome::NoBody) << QList<QByteArray>{absolute + "\r\n"}
            << "the server answered HTTP 304 Not Modified through the proxy 127.0.0.1:";
        QTest::newRow("https: interim answers to CONNECT, then the tunnel")
            << QByteArray("https_proxy") << QByteArray("http://{PROXY}")
            << "https://info.quarvel.test/info.txt"
            << QList<Reply>{{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 Connection established"
                             "\r\n\r\n",
                             Reply::End::StaySilent}}
            << int(Outcome::ProxyFailed) << QList<QByteArray>{tunnel + "\r\n"}
            << "timed out after 1 s connecting through the proxy 127.0.0.1:";
        QTest::newRow("a SOCKS proxy fails the check before any connection")
            << QByteArray("http_proxy") << QByteArray("socks5h://{PROXY}") << info
            << QList<Reply>{ok("x")} << int(Outcome::ProxyFailed) << QList<QByteArray>{}
            << "is a socks5h proxy, which this program cannot use";
    }
    void throughAProxy() {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(QString, url);
        QFETCH(QList<Reply>, script);
        QFETCH(int, outcome);
        QFETCH(QList<QByteArray>, requests);
        QFETCH(QString, message);
        ScriptedServer proxy(script);
        value.replace("{PROXY}", "127.0.0.1:" + QByteArray::number(proxy.port()));
        const ProxyEnvironment environment({{variable, value}});
        QTemporaryDir dir;
        const QString file = dir.filePath("info.txt");
        testing::writeFile(file, kPrevious);
        HttpClient client;
        quickClient(client).limits.connectMs = 1000;
        const quarvel::DownloadResult result = quarvel::downloadFile(client, QUrl(url), file);
        QVERIFY2(int(result.outcome) == outcome, qPrintable(result.message));
        QVERIFY2(result.message.contains(message), qPrintable(result.message));
        QVERIFY2(!result.message.contains("p@ss") && !result.message.contains("us er"),
                 qPrintable(result.message));
        QCOMPARE(proxy.requests(), requests);
        if (!result.ok())
            QCOMPARE(testing::readFile(file), kPrevious);
        QCOMPARE(result.proxy.host.isEmpty(),
                 outcome == int(Outcome::ProxyFailed) && requests.isEmpty());
    }

    // A 407 says what the proxy asks for by the ways it offers to sign in (its
    // Proxy-Authenticate challenges): credentials only where it takes Basic; where it takes
    // only NTLM, Negotiate or another way this program does not speak, no credentials can
    // help, and the sentence says what can. "{CREDENTIALS}" in `value`: a user and password.
    void aProxysSignInIsNamed_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("challenges"); // the answer's Proxy-Authenticate lines
        QTest::addColumn<QString>("message");       // part of the result's message
        QTest::addColumn<QStringList>("signIns");
        const QString info = "http://info.quarvel.test/info.txt";
        const QString secure = "https://info.quarvel.test/info.txt";
        const QByteArray plain = "http://{PROXY}";
        const QByteArray given = "http://reader:secret@{PROXY}";
        const QString askBasic = "asks for a user name and password (HTTP 407 Proxy "
                                 "Authentication Required); give them in its address";
        const QString refused = "did not accept the user name and password in its address";
        const auto unspoken = [](const QString& schemes) {
            return "asks for a sign-in this program does not speak (" + schemes +
                   "; HTTP 407 Proxy Authentication Required): it signs in to a proxy only "
                   "with a user name and password (Basic)";
        };
        const auto notTaken = [](const QString& schemes) {
            return "asks for a sign-in this program does not speak (" + schemes +
                   "; HTTP 407 Proxy Authentication Required): the user name and password in "
                   "its address go only as Basic, which it does not take";
        };
        const QString way = "; name a proxy that takes those, or run a helper proxy on this "
                            "machine that signs in for it (cntlm, say) and name that one";
        const auto challenge = [](const QByteArray& value) {
            return "Proxy-Authenticate: " + value + "\r\n";
        };
        QTest::newRow("no challenge at all: credentials, as before")
            << plain << info << QByteArray() << askBasic << QStringList();
        QTest::newRow("Basic only") << plain << info << challenge("Basic realm=\"office\"")
                                    << askBasic << QStringList{"Basic"};
        QTest::newRow("Basic only, credentials given")
            << given << info << challenge("Basic realm=\"office\"") << refused
            << QStringList{"Basic"};
        QTest::newRow("NTLM only")
            << plain << info << challenge("NTLM") << unspoken("NTLM") + way << QStringList{"NTLM"};
        QTest::newRow("Negotiate only") << plain << info << challenge("Negotiate")
                                        << unspoken("Negotiate") + way << QStringList{"Negotiate"};
        QTest::newRow("NTLM and Negotiate on two lines")
            << plain << info << challenge("NTLM") + challenge("Negotiate")
            << unspoken("NTLM, Negotiate") + way << QStringList{"NTLM", "Negotiate"};
        QTest::newRow("Negotiate and NTLM in one list")
            << plain << info << challenge("Negotiate, NTLM") << unspoken("Negotiate, NTLM") + way
            << QStringList{"Negotiate", "NTLM"};
        QTest::newRow("NTLM only, credentials given")
            << given << info << challenge("NTLM") << notTaken("NTLM") + way << QStringList{"NTLM"};
        QTest::newRow("Negotiate and Basic: credentials help")
            << plain << info << challenge("Negotiate") + challenge("Basic realm=\"office\"")
            << askBasic << QStringList{"Negotiate", "Basic"};
        QTest::newRow("Negotiate and Basic, credentials given")
            << given << info << challenge("Negotiate, Basic realm=\"office\"") << refused
            << QStringList{"Negotiate", "Basic"};
        QTest::newRow("parameters with commas and equals signs are no schemes")
            << plain << info
            << challenge("Digest realm=\"a, b=c\", qop=\"auth,auth-int\", nonce=\"x==\", "
                         "NTLM")
            << unspoken("Digest, NTLM") + way << QStringList{"Digest", "NTLM"};
        QTest::newRow("a token68 after the scheme")
            << plain << info << challenge("Negotiate YIIBhgYGKwYBBQUCoII=")
            << unspoken("Negotiate") + way << QStringList{"Negotiate"};
        QTest::newRow("schemes in any case, named in one spelling")
            << plain << info << challenge("ntlm") + challenge("NEGOTIATE") + challenge("Ntlm")
            << unspoken("NTLM, Negotiate") + way << QStringList{"NTLM", "Negotiate"};
        QTest::newRow("basic in small letters is Basic")
            << plain << info << challenge("NTLM, basic realm=office") << askBasic
            << QStringList{"NTLM", "Basic"};
        QTest::newRow("https: NTLM only, to CONNECT")
            << plain << secure << challenge("NTLM") + challenge("Negotiate")
            << unspoken("NTLM, Negotiate") + way << QStringList{"NTLM", "Negotiate"};
        QTest::newRow("https: Basic to CONNECT, credentials given")
            << given << secure << challenge("Basic realm=\"office\"") << refused
            << QStringList{"Basic"};
    }
    void aProxysSignInIsNamed() {
        QFETCH(QByteArray, value);
        QFETCH(QString, url);
        QFETCH(QByteArray, challenges);
        QFETCH(QString, message);
        QFETCH(QStringList, signIns);
        ScriptedServer proxy(
            {{"HTTP/1.1 407 Proxy Authentication Required\r\n" + challenges + "\r\n"}});
        value.replace("{PROXY}", "127.0.0.1:" + QByteArray::number(proxy.port()));
        const ProxyEnvironment environment(
            {{url.startsWith("https") ? "https_proxy" : "http_proxy", value}});
        HttpClient client;
        const quarvel::http::Result result = quickClient(client).get(QUrl(url), nullptr);
        QCOMPARE(result.outcome, Outcome::ProxyFailed);
        QVERIFY2(result.message.contains(message), qPrintable(result.message));
        QVERIFY2(result.message.startsWith(
                     QString("the proxy 127.0.0.1:%1 (from %2) ")
                         .arg(proxy.port())
                         .arg(url.startsWith("https") ? "https_proxy" : "http_proxy")),
                 qPrintable(result.message));
        QVERIFY2(!result.message.contains("secret"), qPrintable(result.message));
        QCOMPARE(result.proxySignIns, signIns);
        QCOMPARE(proxy.requests().size(), 1);
    }

    // A proxy that cannot be reached fails the check: no direct try, the file kept.
    void aDeadProxyFailsTheCheck() {
        quint16 closedPort = 0;
        {
            ScriptedServer gone;
            closedPort = gone.port();
        }
        ScriptedServer server({ok("direct")});
        const ProxyEnvironment environment(
            {{"http_proxy", "http://127.0.0.1:" + QByteArray::number(closedPort)}});
        QTemporaryDir dir;
        const QString file = dir.filePath("info.txt");
        testing::writeFile(file, kPrevious);
        HttpClient client;
        // A name that only the proxy could look up: a direct try would fail on the lookup.
        const quarvel::DownloadResult result = quarvel::downloadFile(
            quickClient(client), QUrl("http://info.quarvel.test/info.txt"), file);
        QCOMPARE(result.outcome, Outcome::ProxyFailed);
        QVERIFY2(result.message.contains(QString("the connection to the proxy 127.0.0.1:%1 (from "
                                                 "http_proxy) was refused")
                                             .arg(closedPort)),
                 qPrintable(result.message));
        QCOMPARE(testing::readFile(file), kPrevious);
        QVERIFY(!client.isBusy());
    }

    // The desktop's proxy list (a PAC file's answer) is followed in its order: a way that
    // cannot be reached leads to the next, DIRECT only where the list names it; a proxy that
    // answers, even with an error, ends the request. Each relocation starts at the list's top.
    // In `list` and `route`, {name} stands for the port of a server below ("dead" and
    // "dead2" are ports where nothing listens); `got` names the server of each request.
    void aProxyListIsFollowedInOrder_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("url"); // "info": the info server's address; "dead"
        QTest::addColumn<QList<Reply>>("bScript");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("route"); // Result::route()
        QTest::addColumn<QString>("got");
        const QString desktop = " (from the desktop's proxy settings)";
        const auto refused = [&](const QString& name) {
            return "the connection to the proxy 127.0.0.1:{" + name + "}" + desktop +
                   " was refused";
        };
        const QString viaB = "proxy http://127.0.0.1:{b}" + desktop;
        const QList<Reply> b{ok("[Main]\r\nContent1=via b\r\n")};
        QTest::newRow("the first proxy down: the second")
            << "PROXY dead; PROXY b; DIRECT"
            << "info" << b << int(Outcome::Success) << viaB + ", tried after " + refused("dead")
            << "b";
        QTest::newRow("both proxies down: DIRECT, as the list says")
            << "PROXY dead; PROXY dead2; DIRECT"
            << "info" << b << int(Outcome::Success)
            << "direct (listed in the desktop's proxy settings), tried after " + refused("dead") +
                   " and " + refused("dead2")
            << "info";
        QTest::newRow("no DIRECT in the list: no direct try")
            << "PROXY dead; PROXY dead2"
            << "info" << b << int(Outcome::ProxyFailed)
            << "proxy http://127.0.0.1:{dead2}" + desktop + ", tried after " + refused("dead")
            << "";
        QTest::newRow("a proxy's error answer is the answer")
            << "PROXY e; DIRECT"
            << "info" << b << int(Outcome::HttpError) << "proxy http://127.0.0.1:{e}" + desktop
            << "e";
        QTest::newRow("a proxy's 407 is the answer")
            << "PROXY auth; PROXY b"
            << "info" << b << int(Outcome::ProxyFailed) << "proxy http://127.0.0.1:{auth}" + desktop
            << "auth";
        QTest::newRow("a silent proxy is not passed over")
            << "PROXY silent; DIRECT"
            << "info" << b << int(Outcome::TimedOut) << "proxy http://127.0.0.1:{silent}" + desktop
            << "silent";
        QTest::newRow("DIRECT first, the server refuses: the proxy after it")
            << "DIRECT; PROXY b"
            << "dead" << b << int(Outcome::Success)
            << viaB + ", tried after the connection to 127.0.0.1:{dead} was refused"
            << "b";
        QTest::newRow("a SOCKS proxy is passed over")
            << "SOCKS dead; PROXY b"
            << "info" << b << int(Outcome::Success)
            << viaB + ", tried after the desktop's proxy settings name a SOCKS proxy "
                      "(127.0.0.1:{dead}), which this program cannot use; set http_proxy to an "
                      "http:// proxy"
            << "b";
        QTest::newRow("a relocation starts at the list's top again")
            << "PROXY dead; PROXY b"
            << "info" << QList<Reply>{relocate("/next.txt"), ok("[Main]\r\nContent1=moved\r\n")}
            << int(Outcome::Success) << viaB + ", tried after " + refused("dead") << "b b";
    }
    void aProxyListIsFollowedInOrder() {
        QFETCH(QString, list);
        QFETCH(QString, url);
        QFETCH(QList<Reply>, bScript);
        QFETCH(int, outcome);
        QFETCH(QString, route);
        QFETCH(QString, got);
        ScriptedServer info({ok("[Main]\r\nContent1=direct\r\n")});
        ScriptedServer b(bScript);
        ScriptedServer e({{"HTTP/1.1 503 Service Unavailable\r\n\r\n"}});
        ScriptedServer auth({{"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n"}});
        ScriptedServer silent({{"", Reply::End::StaySilent}});
        QMap<QString, quint16> ports{
            {"info", info.port()}, {"b", b.port()},           {"e", e.port()},
            {"auth", auth.port()}, {"silent", silent.port()},
        };
        for (const char* name : {"dead", "dead2"}) {
            ScriptedServer gone;
            ports.insert(name, gone.port());
        }
        // "PROXY name; SOCKS name; DIRECT" as libproxy gives a PAC file's answer.
        QStringList offered;
        for (const QString& entry : list.split(';')) {
            const QStringList words = entry.split(' ', Qt::SkipEmptyParts);
            offered.append(words.first() == "DIRECT"
                               ? QString("direct://")
                               : QString("%1://127.0.0.1:%2")
                                     .arg(words.first() == "SOCKS" ? "socks5" : "http")
                                     .arg(ports.value(words.last())));
        }
        for (auto it = ports.cbegin(); it != ports.cend(); ++it)
            route.replace("{" + it.key() + "}", QString::number(it.value()));
        QTemporaryDir dir;
        const QString file = dir.filePath("info.txt");
        testing::writeFile(file, kPrevious);
        HttpClient client;
        client.proxyRules = [&](const QUrl&) { return quarvel::http::systemRoute(offered); };
        const QUrl address =
            url == "info" ? info.url()
                          : QUrl(QString("http://127.0.0.1:%1/info.txt").arg(ports.value("dead")));
        const quarvel::DownloadResult result =
            quarvel::downloadFile(quickClient(client), address, file);
        QVERIFY2(int(result.outcome) == outcome, qPrintable(result.message));
        QCOMPARE(result.route(), route);
        QStringList served;
        for (const auto& [name, server] :
             {std::pair{"info", &info}, {"b", &b}, {"e", &e}, {"auth", &auth}, {"silent", &silent}})
            for (qsizetype i = 0; i < server->requests().size(); ++i)
                served.append(name);
        QCOMPARE(served.join(' '), got);
    }
};

QUARVEL_TEST_MAIN(TestProxy)
#include "tst_proxy.moc"
