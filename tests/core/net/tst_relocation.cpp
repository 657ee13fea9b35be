// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>

#include "TestMain.h"
#include "net/Relocation.h"

// Where a Location value leads, read on its own; the client following relocations over
// the wire is in tst_http_client.
class TestRelocation : public QObject {
    Q_OBJECT
private slots:
    // Where a Location value leads from the current address; "" where it is refused.
    void relocationsResolve_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("next");
        const QString dir = "http://h.example/dir/info.txt";
        QTest::newRow("relative with a fragment: the fragment is dropped")
            << dir << QByteArray("next.txt#part") << "http://h.example/dir/next.txt";
        QTest::newRow("absolute with a fragment")
            << dir << QByteArray("http://o.example/a.txt?v=1#part") << "http://o.example/a.txt?v=1";
        QTest::newRow("a path with a fragment")
            << dir << QByteArray("/a.txt#") << "http://h.example/a.txt";
        QTest::newRow("only a fragment: the current address")
            << dir << QByteArray("#top") << "http://h.example/dir/info.txt";
        QTest::newRow("dot segments removed")
            << "http://h.example/a/b/c" << QByteArray("../x/./y") << "http://h.example/a/x/y";
        QTest::newRow("more .. than segments")
            << "http://h.example/a" << QByteArray("../../x") << "http://h.example/x";
        QTest::newRow("a query alone keeps the path")
            << "http://h.example/d/x?old=1" << QByteArray("?new=2") << "http://h.example/d/x?new=2";
        QTest::newRow("an empty value is the current address")
            << "http://h.example/d/x?old=1" << QByteArray("") << "http://h.example/d/x?old=1";
        QTest::newRow("relative to an address without a path")
            << "http://h.example" << QByteArray("x.txt") << "http://h.example/x.txt";
        QTest::newRow("//host/path is that host, with the current scheme")
            << dir << QByteArray("//elsewhere.example/p") << "http://elsewhere.example/p";
        QTest::newRow("//host:port/path from https")
            << "https://h.example/x" << QByteArray("//127.0.0.1:8081/info2.txt")
            << "https://127.0.0.1:8081/info2.txt";
        QTest::newRow("//host alone is its root")
            << dir << QByteArray("//o.example") << "http://o.example/";
        QTest::newRow("a colon after the first slash is a path")
            << dir << QByteArray("/a:b") << "http://h.example/a:b";
        QTest::newRow("a colon after a first character that is no letter is a path")
            << dir << QByteArray("1a:b") << "http://h.example/dir/1a:b";
        QTest::newRow("blanks around are ignored")
            << dir << QByteArray(" \t/a.txt \t") << "http://h.example/a.txt";
        QTest::newRow("blanks and bytes above 127 inside are percent-encoded")
            << dir << QByteArray("/a b/\xC3\xA4\xFF%zz%41")
            << "http://h.example/a%20b/%C3%A4%FF%25zzA";
        QTest::newRow("the scheme in capitals, the default port dropped")
            << dir << QByteArray("HTTP://Example.COM:80/p") << "http://example.com/p";
        QTest::newRow("a relative value keeps the current port")
            << "http://h.example:8080/d/x" << QByteArray("y") << "http://h.example:8080/d/y";
        QTest::newRow("an https address with its port")
            << dir << QByteArray("https://[::1]:8443/s") << "https://[::1]:8443/s";
        QTest::newRow("an empty port is the default")
            << dir << QByteArray("http://o.example:/s") << "http://o.example/s";
        QTest::newRow("an absolute address without a path")
            << dir << QByteArray("http://o.example?q") << "http://o.example/?q";
        QTest::newRow("refused: an ftp address") << dir << QByteArray("ftp://o.example/x") << "";
        QTest::newRow("refused: a mailto address") << dir << QByteArray("mailto:a@o.example") << "";
        QTest::newRow("refused: a file address") << dir << QByteArray("file:///etc/passwd") << "";
        QTest::newRow("refused: http without a host") << dir << QByteArray("http:x.txt") << "";
        QTest::newRow("refused: // with no host") << dir << QByteArray("//") << "";
        QTest::newRow("refused: // with a user") << dir << QByteArray("//me@o.example/") << "";
        QTest::newRow("refused: a control character") << dir << QByteArray("/a\rb") << "";
        QTest::newRow("refused: a NUL byte") << dir << QByteArray("/a\0b", 4) << "";
        QTest::newRow("refused: a user before the host")
            << dir << QByteArray("http://me@o.example/") << "";
        QTest::newRow("refused: a port above 65535")
            << dir << QByteArray("http://o.example:65536/") << "";
        QTest::newRow("refused: port 0") << dir << QByteArray("http://o.example:0/") << "";
        QTest::newRow("refused: a port with a sign")
            << dir << QByteArray("http://o.example:+8/") << "";
        QTest::newRow("refused: no host") << dir << QByteArray("http:///x") << "";
        QTest::newRow("refused: a host of other characters")
            << dir << QByteArray("http://a!b.example/") << "";
        QTest::newRow("refused: a host with a blank") << dir << QByteArray("http://a b/") << "";
        QTest::newRow("refused: brackets around no IPv6 address")
            << dir << QByteArray("http://[v1.x]/") << "";
        QTest::newRow("refused: an IPv6 address without brackets")
            << dir << QByteArray("http://::1/") << "";
        QTest::newRow("refused: the current address is not http")
            << "ftp://h.example/x" << QByteArray("/y") << "";
    }
    void relocationsResolve() {
        QFETCH(QString, current);
        QFETCH(QByteArray, location);
        QFETCH(QString, next);
        const quarvel::http::Relocation step = quarvel::http::relocation(QUrl(current), location);
        if (next.isEmpty()) {
            QVERIFY2(step.refused(), qPrintable(step.next.toString()));
            return;
        }
        QVERIFY2(!step.refused(), qPrintable(step.refusal));
        QCOMPARE(step.next.toString(QUrl::FullyEncoded), next);
    }

    void aRelocationToAnotherSchemeNamesIt() {
        QCOMPARE(quarvel::http::relocation(QUrl("http://h.example/x"), "FTP://o.example/x").refusal,
                 "the address is a \"ftp:\" address, not an http or https one");
    }
};

QUARVEL_TEST_MAIN(TestRelocation)
#include "tst_relocation.moc"
