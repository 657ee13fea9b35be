// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include "NetFixtures.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "net/DesktopProxySettings.h"

using quarvel::http::DesktopProxySettings;
using quarvel::http::DesktopProxySettingsReader;
using testing::Variables;
using Mode = DesktopProxySettings::Mode;
// Makes the settings known to Qt's meta-type system, so that they can be a column of test data.
// The macro has to stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(DesktopProxySettings)

namespace {

// Manual settings with the given http proxy. The https proxy is fixed and different, so a result
// shows which of the two was picked.
DesktopProxySettings manual(const QString& host, int port, const QStringList& ignored = {}) {
    DesktopProxySettings settings;
    settings.mode = Mode::Manual;
    settings.source = "GNOME's proxy settings";
    settings.httpHost = host;
    settings.httpPort = port;
    settings.httpsHost = "secure.office";
    settings.httpsPort = 8443;
    settings.ignoreHosts = ignored;
    return settings;
}

// Settings that name an auto-configuration file and no proxy hosts. An empty text gives an empty
// address, which stands for a desktop set to automatic without one.
DesktopProxySettings automatic(const QString& pac) {
    DesktopProxySettings settings;
    settings.mode = Mode::Automatic;
    settings.source = "GNOME's proxy settings";
    settings.autoconfigUrl = QUrl(pac);
    return settings;
}

// Puts each hint into one line, "host port: name", so that a whole list is compared at once, its
// order included.
QStringList names(const QList<quarvel::http::ProxyHint>& hints) {
    QStringList out;
    for (const auto& hint : hints)
        out.append(QString("%1 %2: %3").arg(hint.host).arg(hint.port).arg(hint.name));
    return out;
}

void save(const QString& path, const QByteArray& bytes) {
    // As the desktops write their settings: a new file that takes the old one's place.
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Only the commit puts the new content under the file's name; until then a reader still sees
    // the old file, and never a half-written one.
    QVERIFY(file.commit());
}

} // namespace

// What the desktop's own proxy settings name, as the connectivity watch reads them without
// waiting: the hosts a check goes to first, whose settings are read in which session, KDE's
// file, and both desktops' settings followed as they change.
class TestDesktopProxySettings : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before the test functions, and skips them all if it fails, so no test can
    // go on to read the user's own settings.
    void initTestCase() {
        // GNOME's settings in a key file of the test's own: GSettings reads the variables
        // when it first starts, which is in this test.
        QVERIFY(m_config.isValid());
        // GSettings' key file backend keeps its data below this directory, at the path that
        // gnomesSettingsAsTheyChange writes to.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }

    // Every row pairs settings with an address and lists the hints expected for it; an empty list
    // means that no host is known beforehand.
    void theHostsACheckGoesToFirst_data() {
        QTest::addColumn<DesktopProxySettings>("settings");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("hints");
        const QString info = "http://www.quarvel.example/info.txt";
        const QString from = " (from GNOME's proxy settings)";
        QTest::newRow("no proxy") << DesktopProxySettings{} << info << QStringList();
        QTest::newRow("manual: the http proxy")
            << manual("proxy.office", 3128) << info
            << QStringList{"proxy.office 3128: the proxy proxy.office:3128" + from};
        // The settings are those of the row above; only the scheme of the address moves the choice
        // to secure.office and its port 8443.
        QTest::newRow("manual: https takes the https proxy")
            << manual("proxy.office", 3128) << "https://www.quarvel.example/info.txt"
            << QStringList{"secure.office 8443: the proxy secure.office:8443" + from};
        // The host is given bare, for use as an address, while the name for people has brackets to
        // set the port apart.
        QTest::newRow("manual: an IPv6 proxy")
            << manual("fd00:231::2", 3128) << info
            << QStringList{"fd00:231::2 3128: the proxy [fd00:231::2]:3128" + from};
        // Port 0 stands for "not set": a host alone is not enough for a hint, nor is a port alone
        // in the next row.
        QTest::newRow("manual without a port names no proxy")
            << manual("proxy.office", 0) << info << QStringList();
        QTest::newRow("manual without a host names no proxy")
            << manual("", 3128) << info << QStringList();
        QTest::newRow("manual, the host in ignore-hosts")
            << manual("proxy.office", 3128, {"localhost", "*.quarvel.example"}) << info
            << QStringList();
        // None of the three entries matches the info host, so a filled list by itself does not
        // turn the proxy off.
        QTest::newRow("manual, ignore-hosts names others")
            << manual("proxy.office", 3128, {"localhost", "127.0.0.0/8", "::1"}) << info
            << QStringList{"proxy.office 3128: the proxy proxy.office:3128" + from};
        // The proxy itself is not known until the file has been fetched and run, so the hint names
        // the server that holds the file, with the port from its address.
        QTest::newRow("automatic: the PAC file's server")
            << automatic("http://wpad.office:8080/proxy.pac") << info
            << QStringList{"wpad.office 8080: the proxy auto-configuration file "
                           "http://wpad.office:8080/proxy.pac" +
                           from};
        // The address has no port of its own, so the scheme's default is filled in.
        QTest::newRow("automatic, a PAC file over https: port 443")
            << automatic("https://pac.office/proxy.pac") << info
            << QStringList{"pac.office 443: the proxy auto-configuration file "
                           "https://pac.office/proxy.pac" +
                           from};
        QTest::newRow("automatic without an address: the network's own (WPAD), not known")
            << automatic("") << info << QStringList();
        // A file on disk has no server to reach, and so gives no hint.
        QTest::newRow("automatic, a PAC file on this machine's disk: not known")
            << automatic("file:///etc/proxy.pac") << info << QStringList();
        // onlyListed turns the meaning of the list round: the hosts in it are the only ones that
        // use the proxy. The next two rows take the same settings with a host from the list and
        // one that is not in it.
        DesktopProxySettings reversed = manual("proxy.office", 3128, {".quarvel.example"});
        reversed.onlyListed = true;
        QTest::newRow("only the listed hosts use the proxy: listed")
            << reversed << info
            << QStringList{"proxy.office 3128: the proxy proxy.office:3128" + from};
        QTest::newRow("only the listed hosts use the proxy: not listed")
            << reversed << "http://other.example/info.txt" << QStringList();
    }
    void theHostsACheckGoesToFirst() {
        QFETCH(DesktopProxySettings, settings);
        QFETCH(QString, url);
        QFETCH(QStringList, hints);
        QCOMPARE(names(quarvel::http::hintsFor(QUrl(url), settings)), hints);
    }

    // Whose settings libproxy reads: 0.5 looks at XDG_CURRENT_DESKTOP, 0.4 at the older
    // variables.
    void whoseSettingsAreRead_data() {
        QTest::addColumn<Variables>("environment");
        QTest::addColumn<int>("byCurrentDesktop"); // libproxy 0.5's rule
        QTest::addColumn<int>("bySessionName");    // libproxy 0.4's
        using quarvel::http::ProxyDesktop;
        // The values go through the table as plain int, so the enum needs no meta-type declaration
        // of its own.
        const int none = int(ProxyDesktop::None);
        const int gnome = int(ProxyDesktop::Gnome);
        const int kde = int(ProxyDesktop::Kde);
        QTest::newRow("nothing") << Variables{} << none << none;
        QTest::newRow("GNOME") << Variables{{"XDG_CURRENT_DESKTOP", "GNOME"}} << gnome << none;
        // XDG_CURRENT_DESKTOP may hold several names with colons between them; GNOME counts
        // although it is not the first.
        QTest::newRow("GNOME in a list")
            << Variables{{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}} << gnome << none;
        QTest::newRow("a GNOME session of both kinds")
            << Variables{{"XDG_CURRENT_DESKTOP", "GNOME"}, {"DESKTOP_SESSION", "gnome"}} << gnome
            << gnome;
        QTest::newRow("DESKTOP_SESSION=gnome")
            << Variables{{"DESKTOP_SESSION", "gnome"}} << none << gnome;
        QTest::newRow("DESKTOP_SESSION=gnome-wayland")
            << Variables{{"DESKTOP_SESSION", "gnome-wayland"}} << none << gnome;
        QTest::newRow("DESKTOP_SESSION=mate")
            << Variables{{"DESKTOP_SESSION", "mate"}} << none << gnome;
        // "gnome-wayland" counts above and "gnome-xorg" does not, so the rule goes by certain
        // whole names and not by how a name starts.
        QTest::newRow("DESKTOP_SESSION=gnome-xorg: not 0.4's")
            << Variables{{"DESKTOP_SESSION", "gnome-xorg"}} << none << none;
        QTest::newRow("GNOME_DESKTOP_SESSION_ID")
            << Variables{{"GNOME_DESKTOP_SESSION_ID", "this-is-deprecated"}} << none << gnome;
        QTest::newRow("DESKTOP_SESSION=ubuntu alone")
            << Variables{{"DESKTOP_SESSION", "ubuntu"}} << none << none;
        QTest::newRow("KDE") << Variables{{"XDG_CURRENT_DESKTOP", "KDE"}} << kde << none;
        // KDE too is told by a different variable under each rule, which is why the KDE readers in
        // these tests answer both.
        QTest::newRow("KDE_FULL_SESSION") << Variables{{"KDE_FULL_SESSION", "true"}} << none << kde;
        QTest::newRow("XFCE") << Variables{{"XDG_CURRENT_DESKTOP", "XFCE"}} << none << none;
    }
    void whoseSettingsAreRead() {
        QFETCH(Variables, environment);
        QFETCH(int, byCurrentDesktop);
        QFETCH(int, bySessionName);
        using quarvel::http::GnomeSettingsRead;
        // Stands in for the process environment, so the session the tests run in has no influence;
        // a name missing from the row reads as empty.
        const auto getenv = [&](const char* name) { return environment.value(name); };
        // The same environment is judged by both rules in turn, since their answers may differ, as
        // in the rows where one says None and the other does not.
        QCOMPARE(int(quarvel::http::proxyDesktop(getenv, GnomeSettingsRead::ByCurrentDesktop)),
                 byCurrentDesktop);
        QCOMPARE(int(quarvel::http::proxyDesktop(getenv, GnomeSettingsRead::BySessionName)),
                 bySessionName);
    }

    // Hosts are written as "host:port"; ":0" therefore means an empty host with the port left at
    // 0, in short no proxy.
    void kdesFile_data() {
        QTest::addColumn<QByteArray>("kioslaverc");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("http"); // host:port
        QTest::addColumn<QString>("https");
        QTest::addColumn<QString>("pac");
        QTest::addColumn<QStringList>("ignored");
        QTest::addColumn<bool>("onlyListed");
        const QByteArray group = "[Proxy Settings]\n";
        // The file has a space between host and port, and the result must have them as separate
        // values.
        QTest::newRow("manual, KDE's \"host port\"")
            << group + "ProxyType=1\nhttpProxy=http://proxy.office 3128\n"
                       "httpsProxy=http://secure.office 8443\nNoProxyFor=localhost,.lan\n"
            << int(Mode::Manual) << "proxy.office:3128"
            << "secure.office:8443"
            << "" << QStringList{"localhost", ".lan"} << false;
        // Both neighbouring groups hold keys of the same names with other values. Reading [Cache]
        // would show in the host, and reading [Other] would turn the mode to None.
        QTest::newRow("manual, \"host:port\", other groups around it")
            << "[Cache]\nhttpProxy=http://wrong 1\n" + group +
                   "ProxyType=1\nhttpProxy=http://proxy.office:3128\n"
                   "ReversedException=true\n[Other]\nProxyType=0\n"
            << int(Mode::Manual) << "proxy.office:3128"
            << ":0"
            << "" << QStringList() << true;
        // The "[$e]" after the key, the quotes around the value and the carriage return before
        // each line end must all be gone from the host and port.
        QTest::newRow("KConfig's flags on a key, quotes, CR LF")
            << group + "ProxyType=1\r\nhttpProxy[$e]=\"http://proxy.office 3128\"\r\n"
            << int(Mode::Manual) << "proxy.office:3128"
            << ":0"
            << "" << QStringList() << false;
        QTest::newRow("PAC") << group +
                                    "ProxyType=2\nProxy Config Script=http://wpad.office/p.pac\n"
                             << int(Mode::Automatic) << ":0"
                             << ":0"
                             << "http://wpad.office/p.pac" << QStringList() << false;
        // The proxy's address is still in the file, but with the type 0 it is not taken over: host
        // and port stay empty.
        QTest::newRow("none") << group + "ProxyType=0\nhttpProxy=http://proxy.office 3128\n"
                              << int(Mode::None) << ":0"
                              << ":0"
                              << "" << QStringList() << false;
        QTest::newRow("WPAD, or the environment's: nothing known here")
            << group + "ProxyType=3\n"
            << int(Mode::None) << ":0"
            << ":0"
            << "" << QStringList() << false;
        // A missing file is given as empty bytes and means the same as having no proxy.
        QTest::newRow("no file") << QByteArray() << int(Mode::None) << ":0"
                                 << ":0"
                                 << "" << QStringList() << false;
    }
    void kdesFile() {
        QFETCH(QByteArray, kioslaverc);
        QFETCH(int, mode);
        QFETCH(QString, http);
        QFETCH(QString, https);
        QFETCH(QString, pac);
        QFETCH(QStringList, ignored);
        QFETCH(bool, onlyListed);
        // The parser works on bytes, so nothing is written to disk here; finding and following the
        // file is tried in kdesSettingsAsTheyChange.
        const DesktopProxySettings settings = quarvel::http::kdeProxySettings(kioslaverc);
        QCOMPARE(int(settings.mode), mode);
        QCOMPARE(QString("%1:%2").arg(settings.httpHost).arg(settings.httpPort), http);
        QCOMPARE(QString("%1:%2").arg(settings.httpsHost).arg(settings.httpsPort), https);
        QCOMPARE(settings.autoconfigUrl.toString(), pac);
        QCOMPARE(settings.ignoreHosts, ignored);
        QCOMPARE(settings.onlyListed, onlyListed);
        // The source is filled in for every row, even where no proxy is set or the file is
        // missing.
        QCOMPARE(settings.source, QString("KDE's proxy settings"));
    }

    // GNOME's settings through GSettings, here its key file backend: read as they stand, and
    // again as they change, without a new reader.
    void gnomesSettingsAsTheyChange() {
        const QString keyfile = m_config.filePath("glib-2.0/settings/keyfile");
        QVERIFY(QDir().mkpath(QFileInfo(keyfile).path()));
        // The groups are the paths of the settings and the values are in GVariant's text form,
        // hence the quotes and the list in brackets.
        save(keyfile, "[system/proxy]\nmode='manual'\nignore-hosts=['localhost', '.lan']\n"
                      "[system/proxy/http]\nhost='proxy.office'\nport=3128\n");
        // Both variables say GNOME, so either of libproxy's rules leads to these settings. Other
        // names are read from the real environment, unlike in the KDE test.
        DesktopProxySettingsReader reader([](const char* name) -> QByteArray {
            if (qstrcmp(name, "XDG_CURRENT_DESKTOP") == 0)
                return "GNOME";
            return qstrcmp(name, "DESKTOP_SESSION") == 0 ? "gnome" : qgetenv(name);
        });
        DesktopProxySettings settings = reader.now();
        // Checked first and with a message, because without the installed schemas the comparisons
        // below would fail without showing the cause.
        QVERIFY2(settings.mode == Mode::Manual,
                 "GNOME's proxy settings are not read: are gsettings-desktop-schemas installed?");
        QCOMPARE(settings.source, QString("GNOME's proxy settings"));
        QCOMPARE(settings.httpHost, QString("proxy.office"));
        QCOMPARE(settings.httpPort, 3128);
        QCOMPARE(settings.ignoreHosts, (QStringList{"localhost", ".lan"}));

        save(keyfile, "[system/proxy]\nmode='auto'\n"
                      "autoconfig-url='http://wpad.office/proxy.pac'\n");
        // A change is noticed some time after the file is replaced. QTRY_VERIFY asks the same
        // reader again and again and runs the event loop in between, so notices can arrive; a
        // single check could still see the old mode.
        QTRY_VERIFY(reader.now().mode == Mode::Automatic);
        QCOMPARE(reader.now().autoconfigUrl, QUrl("http://wpad.office/proxy.pac"));

        save(keyfile, "[system/proxy]\nmode='none'\n");
        QTRY_VERIFY(reader.now().mode == Mode::None);
    }

    // KDE's kioslaverc: read once, and again after it changed.
    void kdesSettingsAsTheyChange() {
        QTemporaryDir home;
        const QString file = home.filePath(".config/kioslaverc");
        // The directory has to exist before the first save, since QSaveFile creates its file there
        // but not the directory.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        // Answers for both KDE variables, so that either rule picks KDE, and for HOME, which leads
        // to .config/kioslaverc in the test's directory.
        DesktopProxySettingsReader reader([&](const char* name) -> QByteArray {
            if (qstrcmp(name, "XDG_CURRENT_DESKTOP") == 0)
                return "KDE";
            if (qstrcmp(name, "KDE_FULL_SESSION") == 0)
                return "true";
            if (qstrcmp(name, "HOME") == 0)
                return QFile::encodeName(home.path());
            return {}; // no XDG_CONFIG_HOME: the one below HOME
        });
        // This first reading also comes before the file exists, so the next steps show that a file
        // created later is picked up by the same reader.
        QVERIFY(reader.now().mode == Mode::None); // no file yet
        save(file, "[Proxy Settings]\nProxyType=1\nhttpProxy=http://proxy.office 3128\n");
        QTRY_COMPARE(reader.now().httpHost, QString("proxy.office"));
        // Host and port come from the same line of the file, so once the host is the new one the
        // port needs no further wait.
        QCOMPARE(reader.now().httpPort, 3128);
        // A second replacement: following only the file that was there after the first one would
        // miss this, as the name now belongs to a new file.
        save(file, "[Proxy Settings]\nProxyType=1\nhttpProxy=http://other.office 8080\n");
        QTRY_COMPARE(reader.now().httpHost, QString("other.office"));
        // Written in place, too.
        testing::writeFile(file, "[Proxy Settings]\nProxyType=0\n");
        QTRY_VERIFY(reader.now().mode == Mode::None);
    }

private:
    // Lives as long as the test object, so XDG_CONFIG_HOME points to an existing directory during
    // all tests; the directory is removed with the object.
    QTemporaryDir m_config;
};

QUARVEL_TEST_MAIN(TestDesktopProxySettings)
#include "tst_desktop_proxy_settings.moc"
