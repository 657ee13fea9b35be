// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "NetFixtures.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "net/Connectivity.h"
#include "net/Proxy.h"

using testing::Variables;

namespace {

// Writes one file of the kernel tables (a route table, an interface's flags) below `dir`.
void put(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(dir.filePath(name)).path());
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Whether the machine counts as connected, from kernel tables the test writes itself.
class TestConnectivity : public QObject {
    Q_OBJECT
private slots:
    void connectivityFromTheKernelTables_data() {
        QTest::addColumn<QByteArray>("ipv4");
        QTest::addColumn<QByteArray>("ipv6");
        QTest::addColumn<bool>("connected");
        const QByteArray header =
            "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
        const QByteArray v6Default =
            "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
            "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 eth0\n";
        QTest::newRow("IPv4 default route on an interface that is up")
            << header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
            << QByteArray() << true;
        QTest::newRow("only a local network route")
            << header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
            << QByteArray() << false;
        QTest::newRow("default route on an interface that is down")
            << header + "wlan0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
            << QByteArray() << false;
        QTest::newRow("IPv6 default route") << header << v6Default << true;
        QTest::newRow("IPv6 unreachable default on lo")
            << header
            << QByteArray(
                   "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                   "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n")
            << false;
        QTest::newRow("no tables at all") << QByteArray("<none>") << QByteArray("<none>") << false;
    }
    void connectivityFromTheKernelTables() {
        QFETCH(QByteArray, ipv4);
        QFETCH(QByteArray, ipv6);
        QFETCH(bool, connected);
        QTemporaryDir dir;
        if (ipv4 != "<none>")
            put(dir, "route", ipv4);
        if (ipv6 != "<none>")
            put(dir, "ipv6_route", ipv6);
        put(dir, "net/eth0/flags", "0x1003\n");
        put(dir, "net/wlan0/flags", "0x1002\n");
        put(dir, "net/lo/flags", "0x9\n");
        QCOMPARE(quarvel::hasDefaultRoute(dir.filePath("route"), dir.filePath("ipv6_route"),
                                          dir.filePath("net")),
                 connected);
    }

    // The route a check would take: to the proxy the environment names, where it names one.
    // The tables: a local network 10.231.0.0/24 and fd00:231::/64 on eth0, no default route.
    // Without a proxy variable, the hosts the desktop's proxy settings name ("host:port").
    void theRouteACheckWouldTake_data() {
        QTest::addColumn<Variables>("environment");
        QTest::addColumn<QStringList>("desktop");
        QTest::addColumn<QStringList>("looked"); // the proxy name's addresses; "?" unknown yet
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("why");
        using Env = Variables;
        const QStringList none;
        QTest::newRow("no proxy, no default route")
            << Env{} << none << QStringList() << false << "there is no default route";
        QTest::newRow("a proxy on the local network")
            << Env{{"http_proxy", "http://10.231.0.2:3128"}} << none << QStringList() << true
            << "there is a route to the proxy 10.231.0.2:3128 (from http_proxy)";
        QTest::newRow("a proxy on another network")
            << Env{{"http_proxy", "http://10.99.0.1:3128"}} << none << QStringList() << false
            << "there is no route to the proxy 10.99.0.1:3128 (from http_proxy)";
        QTest::newRow("a proxy on the local IPv6 network")
            << Env{{"HTTP_PROXY", "http://[fd00:231::2]:3128"}} << none << QStringList() << true
            << "there is a route to the proxy [fd00:231::2]:3128 (from HTTP_PROXY)";
        QTest::newRow("a proxy on this machine")
            << Env{{"http_proxy", "127.0.0.1:3128"}} << none << QStringList() << true
            << "there is a route to the proxy 127.0.0.1:3128 (from http_proxy)";
        QTest::newRow("a proxy's name, looked up to the local network")
            << Env{{"http_proxy", "http://proxy.office:3128"}} << none
            << QStringList{"10.99.0.9", "10.231.0.2"} << true
            << "there is a route to the proxy proxy.office:3128 (from http_proxy)";
        QTest::newRow("a proxy's name, looked up elsewhere")
            << Env{{"http_proxy", "http://proxy.office:3128"}} << none << QStringList{"10.99.0.9"}
            << false << "there is no route to the proxy proxy.office:3128 (from http_proxy)";
        QTest::newRow("a proxy's name not looked up yet: the check may go and say")
            << Env{{"http_proxy", "http://proxy.office:3128"}} << none << QStringList{"?"} << true
            << "the address of the proxy proxy.office:3128 (from http_proxy) is being looked up";
        QTest::newRow("a proxy's name that cannot be looked up")
            << Env{{"http_proxy", "http://proxy.office:3128"}} << none << QStringList{} << false
            << "the name of the proxy proxy.office:3128 (from http_proxy) cannot be looked up";
        QTest::newRow("no_proxy names the info host: the direct way")
            << Env{{"http_proxy", "http://10.231.0.2:3128"}, {"no_proxy", "quarvel.example"}}
            << none << QStringList() << false << "there is no default route";

        // No proxy variable: the desktop's proxy, where its settings name one.
        const QString office = " (from the desktop)";
        QTest::newRow("the desktop's proxy on the local network")
            << Env{} << QStringList{"10.231.0.2:3128"} << QStringList() << true
            << "there is a route to the proxy 10.231.0.2:3128" + office;
        QTest::newRow("the desktop's proxy on another network")
            << Env{} << QStringList{"10.99.0.1:3128"} << QStringList() << false
            << "there is no default route, and no route to the proxy 10.99.0.1:3128" + office;
        QTest::newRow("the desktop's second host on the local network")
            << Env{} << QStringList{"10.99.0.1:3128", "[fd00:231::2]:8080"} << QStringList() << true
            << "there is a route to the proxy [fd00:231::2]:8080" + office;
        QTest::newRow("the desktop's proxy by name, looked up to the local network")
            << Env{} << QStringList{"proxy.office:3128"} << QStringList{"10.231.0.2"} << true
            << "there is a route to the proxy proxy.office:3128" + office;
        QTest::newRow("the desktop's proxy by name, not looked up yet")
            << Env{} << QStringList{"10.99.0.1:3128", "proxy.office:3128"} << QStringList{"?"}
            << true
            << "the address of the proxy proxy.office:3128" + office + " is being looked up";
        QTest::newRow("the desktop's proxies, neither reached")
            << Env{} << QStringList{"10.99.0.1:3128", "proxy.office:3128"} << QStringList{} << false
            << "there is no default route, and no route to the proxy 10.99.0.1:3128" + office +
                   ", and the name of the proxy proxy.office:3128" + office +
                   " cannot be looked up";
        QTest::newRow("a proxy variable decides, not the desktop")
            << Env{{"http_proxy", "http://10.99.0.1:3128"}} << QStringList{"10.231.0.2:3128"}
            << QStringList() << false
            << "there is no route to the proxy 10.99.0.1:3128 (from http_proxy)";
        QTest::newRow("https_proxy alone: the environment decides, direct for http")
            << Env{{"https_proxy", "http://10.231.0.2:3128"}} << QStringList{"10.231.0.2:3128"}
            << QStringList() << false << "there is no default route";
        QTest::newRow("no_proxy names the info host: the desktop's proxy is not taken")
            << Env{{"no_proxy", ".quarvel.example"}} << QStringList{"10.231.0.2:3128"}
            << QStringList() << false << "there is no default route";
    }
    void theRouteACheckWouldTake() {
        QFETCH(Variables, environment);
        QFETCH(QStringList, desktop);
        QFETCH(QStringList, looked);
        QFETCH(bool, connected);
        QFETCH(QString, why);
        QTemporaryDir dir;
        // The kernel prints an IPv4 address in network order as a number of this machine.
        auto asKernel = [](const char* dotted) {
            const quint32 network = qToBigEndian(QHostAddress(dotted).toIPv4Address());
            return QByteArray::number(network, 16).rightJustified(8, '0').toUpper();
        };
        put(dir, "route",
            "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\n"
            "eth0\t" +
                asKernel("10.231.0.0") + "\t00000000\t0001\t0\t0\t0\t" + asKernel("255.255.255.0") +
                "\t0\n");
        put(dir, "ipv6_route",
            "fd000231000000000000000000000000 40 00000000000000000000000000000000 00 "
            "00000000000000000000000000000000 00000100 00000001 00000000 00000001 "
            "eth0\n");
        put(dir, "net/eth0/flags", "0x1003\n");
        const quarvel::Lookup lookup = [&](const QString&) -> std::optional<QList<QHostAddress>> {
            if (looked == QStringList{"?"})
                return std::nullopt;
            QList<QHostAddress> addresses;
            for (const QString& address : looked)
                addresses.append(QHostAddress(address));
            return addresses;
        };
        const quarvel::DesktopHints hints = [&](const QUrl&) {
            QList<quarvel::http::ProxyHint> named;
            for (const QString& entry : desktop) {
                const QUrl proxy("http://" + entry);
                named.append({proxy.host(), proxy.port(),
                              QString("the proxy %1 (from the desktop)").arg(entry)});
            }
            return named;
        };
        const quarvel::Reach reach = quarvel::reachFor(
            QUrl("http://www.quarvel.example/info.txt"),
            [&](const char* name) { return environment.value(name); }, lookup, hints,
            dir.filePath("route"), dir.filePath("ipv6_route"), dir.filePath("net"));
        QCOMPARE(reach.why, why);
        QCOMPARE(reach.connected, connected);
    }

    // The proxies the desktop's settings named for the last check of an address (here
    // libproxy's answer from the proxy variable it reads itself), then those its settings
    // name now, each once.
    void theDesktopsRouteForTheLastCheckIsKnown() {
        const QUrl url("http://www.quarvel.example/info.txt");
        {
            const testing::ProxyEnvironment environment({{"http_proxy", "http://10.231.0.2:3128"}});
            QCOMPARE(quarvel::http::systemProxyFor(url).display(),
                     QString("proxy http://10.231.0.2:3128 (from the desktop's proxy settings)"));
        }
        QTemporaryDir home;
        testing::writeFile(home.filePath("kioslaverc"),
                           "[Proxy Settings]\nProxyType=1\nhttpProxy=http://10.231.0.2 3128\n"
                           "httpsProxy=http://10.231.0.3 3128\n");
        quarvel::http::DesktopProxySettingsReader kde([&](const char* name) -> QByteArray {
            if (qstrcmp(name, "XDG_CURRENT_DESKTOP") == 0)
                return "KDE";
            if (qstrcmp(name, "KDE_FULL_SESSION") == 0)
                return "true";
            return qstrcmp(name, "XDG_CONFIG_HOME") == 0 ? QFile::encodeName(home.path())
                                                         : QByteArray();
        });
        QStringList named;
        for (const auto& hint : quarvel::knownDesktopHints(url, kde))
            named.append(QString("%1 %2: %3").arg(hint.host).arg(hint.port).arg(hint.name));
        QCOMPARE(named, QStringList{"10.231.0.2 3128: the proxy 10.231.0.2:3128 (which the "
                                    "desktop's proxy settings named for the last check)"});
        // An address no check asked for: the settings alone.
        named.clear();
        for (const auto& hint :
             quarvel::knownDesktopHints(QUrl("https://other.quarvel.example/"), kde))
            named.append(hint.name);
        QCOMPARE(named, QStringList{"the proxy 10.231.0.3:3128 (from KDE's proxy settings)"});
    }

    void aLoopbackInfoHostIsAlwaysReachable() {
        for (const char* url : {"http://127.0.0.1:8080/info.txt", "http://localhost/info.txt",
                                "http://[::1]/info.txt"})
            QVERIFY(quarvel::reachFor(QUrl(url), nullptr, nullptr).connected);
        QVERIFY(!quarvel::isLoopbackHost("www.quarvel.example"));
    }
};

QUARVEL_TEST_MAIN(TestConnectivity)
#include "tst_connectivity.moc"
