// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDir>
#include <QFile>
#include <QTest>

#include "ScriptedServer.h"
#include "StandardError.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "net/HttpClient.h"

// The desktop's proxy settings in GNOME's automatic mode, read by libproxy from a GSettings
// key file of the test's own, with a PAC server on 127.0.0.1 that keeps the ticker's checks
// waiting. The program runs in a network namespace of its own (the checks' address is on no
// real host). libproxy reads the settings once, when it is first asked: one scenario for
// the whole program.
class TestPac : public QObject {
    Q_OBJECT

    // A port where nothing listens: the PAC's proxy, which refuses the connection.
    static quint16 closedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    const quint16 m_deadProxy = closedPort();
    const QByteArray m_pac = "function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:" +
                             QByteArray::number(m_deadProxy) + "\"; }\n";
    // It answers only after a pause far longer than a check waits for it.
    ScriptedServer m_pacServer{{{"HTTP/1.0 200 OK\r\nContent-Type: "
                                 "application/x-ns-proxy-autoconfig\r\n\r\n" +
                                     m_pac,
                                 Reply::End::Close, 19, 4000}}};

private slots:
    void initTestCase() {
        const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + "/glib-2.0/settings";
        QVERIFY(QDir().mkpath(settings));
        testing::writeFile(settings + "/keyfile", "[system/proxy]\nmode='auto'\nautoconfig-url='" +
                                                      m_pacServer.url("/proxy.pac").toEncoded() +
                                                      "'\n");
        qputenv("GSETTINGS_BACKEND", "keyfile");
        // A GNOME session, as libproxy 0.4 (by its name) and 0.5 (by the desktop) know one.
        qputenv("DESKTOP_SESSION", "gnome");
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY",
              "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            qunsetenv(name);
    }

    // The checks wait for the PAC file no longer than a connection may take, the strip
    // going on meanwhile; the first says why it failed, naming the PAC file, and the next
    // one, which finds it still on its way, says nothing new. Once it has come, a check
    // takes the route it gives (its own answer, not the late one of an earlier check).
    void aPacFileThatDoesNotComeFailsTheCheckOnceNamingIt() {
        testing::TickerFixture ticker({.infoUrl = QUrl("http://info.quarvel.test/info.txt")});
        TTickerForm& form = ticker.form();
        form.HttpCli1->limits.connectMs = 1000;
        form.LMDScrollText1->setScroll(true);
        testing::StandardErrorCapture stderrCapture;

        const int stepBefore = form.LMDScrollText1->step();
        form.UpdateInfo();
        QVERIFY2(form.LMDScrollText1->step() > stepBefore + 3, "the strip stood still");
        form.UpdateInfo();
        const QByteArray pacFailure =
            "the desktop's proxy settings could not be read: the PAC file " +
            m_pacServer.url("/proxy.pac").toEncoded() + " did not arrive within 1 s";
        QCOMPARE(stderrCapture.lines().size(), 1);
        QVERIFY2(stderrCapture.lines().first().contains(pacFailure),
                 stderrCapture.lines().first().constData());
        QCOMPARE(m_pacServer.requests().size(), 1); // one fetch, still under way

        const QByteArray refused =
            "the connection to the proxy 127.0.0.1:" + QByteArray::number(m_deadProxy) +
            " (from the desktop's proxy settings) was refused";
        const auto saysRefused = [&] {
            const QList<QByteArray> lines = stderrCapture.lines();
            return lines.size() == 2 && lines.last().contains(refused);
        };
        // Each check waits at most a second: a bounded poll for the PAC's route.
        QTRY_VERIFY_WITH_TIMEOUT((form.UpdateInfo(), saysRefused()), 20000);
    }
};

QUARVEL_TEST_MAIN(TestPac)
#include "tst_pac.moc"
