// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "NetFixtures.h"
#include "ScriptedServer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "net/Download.h"
#include "net/HttpClient.h"

using quarvel::http::HttpClient;
using quarvel::http::Outcome;
using quarvel::http::Result;
using testing::kPrevious;
using testing::ok;
using testing::quickClient;
using testing::relocate;

// The client on the wire: the request it sends, how it reads every kind of answer and
// follows relocations, and that every request ends.
class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void sendsExactlyTheRequestBytes() {
        ScriptedServer server({ok("x")});
        HttpClient client;
        QTemporaryDir dir;
        quarvel::downloadFile(client, server.url("/info.txt"), dir.filePath("info.txt"));
        QCOMPARE(server.requests().size(), 1);
        // The server listens on a port other than 80, so Host names it.
        QCOMPARE(server.requests().first(),
                 QByteArray("GET /info.txt HTTP/1.0\r\n"
                            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                            "User-Agent: Mozilla/3.0 (compatible)\r\n"
                            "Host: 127.0.0.1:" +
                            QByteArray::number(server.port()) +
                            "\r\n"
                            "Pragma: no-cache\r\n"
                            "\r\n"));
    }

    // RFC 9112: Host = uri-host [ ":" port ]; the port only when it is not the scheme's
    // default. The built-in address (port 80) keeps its request exactly.
    void theHostLineNamesAPortOtherThanTheDefault_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("host");
        QTest::newRow("the built-in kind of address")
            << "http://www.quarvel.example/info.txt" << QByteArray("www.quarvel.example");
        QTest::newRow("http, port 80 written")
            << "http://h.example:80/x" << QByteArray("h.example");
        QTest::newRow("http, port 8080")
            << "http://h.example:8080/x" << QByteArray("h.example:8080");
        QTest::newRow("http, port 443") << "http://h.example:443/x" << QByteArray("h.example:443");
        QTest::newRow("https, port 443 written")
            << "https://h.example:443/x" << QByteArray("h.example");
        QTest::newRow("https, port 8443")
            << "https://h.example:8443/x" << QByteArray("h.example:8443");
        QTest::newRow("https, port 80") << "https://h.example:80/x" << QByteArray("h.example:80");
        QTest::newRow("IPv6, default port") << "http://[::1]/x" << QByteArray("[::1]");
        QTest::newRow("IPv6, port 8080") << "http://[::1]:8080/x" << QByteArray("[::1]:8080");
        QTest::newRow("IPv4, port 8080")
            << "http://127.0.0.1:8080/x" << QByteArray("127.0.0.1:8080");
    }
    void theHostLineNamesAPortOtherThanTheDefault() {
        QFETCH(QString, url);
        QFETCH(QByteArray, host);
        const HttpClient client;
        const QByteArray request = client.requestFor(QUrl(url));
        QVERIFY2(request.contains("\r\nHost: " + host + "\r\n"), request.constData());
        if (url == "http://www.quarvel.example/info.txt")
            QCOMPARE(
                request,
                QByteArray("GET /info.txt HTTP/1.0\r\n"
                           "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                           "User-Agent: Mozilla/3.0 (compatible)\r\n"
                           "Host: www.quarvel.example\r\n"
                           "Pragma: no-cache\r\n"
                           "\r\n"));
    }

    void answersAndWhatIsKept_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<Reply>>("script");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("stored"); // the file afterwards
        QTest::addColumn<QList<QByteArray>>("requested");

        const QByteArray body = "[Main]\r\nContent1=new\nPrice1=1\r\n\x00\xFF";
        const QList<QByteArray> once{"GET /info.txt HTTP/1.0"};
        QTest::newRow("200 with a body: stored byte for byte")
            << "/info.txt" << QList<Reply>{ok(QByteArray(body.constData(), body.size() + 1))}
            << int(Outcome::Success) << QByteArray(body.constData(), body.size() + 1) << once;
        QTest::newRow("404: failure, previous file kept")
            << "/info.txt" << QList<Reply>{{"HTTP/1.0 404 Not Found\r\n\r\nnot here"}}
            << int(Outcome::HttpError) << kPrevious << once;
        QTest::newRow("Content-Length 0: an empty file")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n",
                             Reply::End::StaySilent}}
            << int(Outcome::Success) << QByteArray() << once;
        QTest::newRow("relocation to a path")
            << "/info.txt" << QList<Reply>{relocate("/moved/info.txt"), ok("second")}
            << int(Outcome::Success) << QByteArray("second")
            << QList<QByteArray>{"GET /info.txt HTTP/1.0", "GET /moved/info.txt HTTP/1.0"};
        QTest::newRow("relocation to an absolute address")
            << "/info.txt"
            << QList<Reply>{relocate("http://127.0.0.1:{PORT}/abs.txt?v=2"), ok("absolute")}
            << int(Outcome::Success) << QByteArray("absolute")
            << QList<QByteArray>{"GET /info.txt HTTP/1.0", "GET /abs.txt?v=2 HTTP/1.0"};
        QTest::newRow("relocation relative to the current path")
            << "/dir/info.txt" << QList<Reply>{relocate("sub/rel.txt"), ok("relative")}
            << int(Outcome::Success) << QByteArray("relative")
            << QList<QByteArray>{"GET /dir/info.txt HTTP/1.0", "GET /dir/sub/rel.txt HTTP/1.0"};
        QTest::newRow("relative relocation with a fragment: the fragment is not sent")
            << "/dir/info.txt" << QList<Reply>{relocate("next.txt#part"), ok("next")}
            << int(Outcome::Success) << QByteArray("next")
            << QList<QByteArray>{"GET /dir/info.txt HTTP/1.0", "GET /dir/next.txt HTTP/1.0"};
        QTest::newRow("a relocation that cannot be followed ends the request")
            << "/info.txt" << QList<Reply>{relocate("http://me@127.0.0.1:{PORT}/x"), ok("no")}
            << int(Outcome::BadAddress) << kPrevious << once;
        QTest::newRow("Location with status 200 relocates too")
            << "/info.txt" << QList<Reply>{relocate("/b.txt", "200 OK"), ok("b")}
            << int(Outcome::Success) << QByteArray("b")
            << QList<QByteArray>{"GET /info.txt HTTP/1.0", "GET /b.txt HTTP/1.0"};
        QTest::newRow("a relocation loop ends after ten")
            << "/info.txt" << QList<Reply>{relocate("/info.txt")}
            << int(Outcome::TooManyRelocations) << kPrevious
            << QList<QByteArray>(11, "GET /info.txt HTTP/1.0");
        QTest::newRow("body longer than Content-Length: all kept")
            << "/info.txt" << QList<Reply>{ok("0123456789", "Content-Length: 4\r\n")}
            << int(Outcome::Success) << QByteArray("0123456789") << once;
        const auto open = Reply::End::StaySilent;
        QTest::newRow("all of Content-Length, then the connection stays open: stored")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody", open}}
            << int(Outcome::Success) << QByteArray("body") << once;
        QTest::newRow("more than Content-Length, then open: all kept")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n0123456789", open}}
            << int(Outcome::Success) << QByteArray("0123456789") << once;
        QTest::newRow("more than Content-Length after a short pause, then open: all kept")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n0123456789", open, 42,
                             100}}
            << int(Outcome::Success) << QByteArray("0123456789") << once;
        QTest::newRow("part of Content-Length, then open: timed out")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123", open}}
            << int(Outcome::TimedOut) << kPrevious << once;
        QTest::newRow("body shorter than Content-Length: broken")
            << "/info.txt" << QList<Reply>{ok("0123", "Content-Length: 10\r\n")}
            << int(Outcome::BrokenBody) << kPrevious << once;
        QTest::newRow("header line over 8192 bytes")
            << "/info.txt" << QList<Reply>{ok("x", "X-Long: " + QByteArray(8200, 'a') + "\r\n")}
            << int(Outcome::BadResponse) << kPrevious << once;
        QTest::newRow("header line of 8191 bytes and its LF is fine")
            << "/info.txt" << QList<Reply>{ok("fits", "X: " + QByteArray(8191 - 3, 'a') + "\n")}
            << int(Outcome::Success) << QByteArray("fits") << once;
        QTest::newRow("no status line")
            << "/info.txt" << QList<Reply>{{"<html>hello</html>\r\n\r\n"}}
            << int(Outcome::BadResponse) << kPrevious << once;
        QTest::newRow("status code not a number")
            << "/info.txt" << QList<Reply>{{"HTTP/1.0 2x0 OK\r\n\r\nbody"}}
            << int(Outcome::BadResponse) << kPrevious << once;
        QTest::newRow("Content-Length not a number")
            << "/info.txt" << QList<Reply>{ok("body", "Content-Length: -4\r\n")}
            << int(Outcome::BadResponse) << kPrevious << once;
        QTest::newRow("closed before the header ends")
            << "/info.txt" << QList<Reply>{{"HTTP/1.0 200 OK\r\nContent-"}}
            << int(Outcome::ConnectionFailed) << kPrevious << once;
        QTest::newRow("CR and LF in separate reads, bare LF lines")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.1 200 OK\r\nContent-Length: 2\n\nok", Reply::End::Close, 16,
                             50}}
            << int(Outcome::Success) << QByteArray("ok") << once;
        QTest::newRow("silent server: timed out")
            << "/info.txt" << QList<Reply>{{"", Reply::End::StaySilent}} << int(Outcome::TimedOut)
            << kPrevious << once;
        QTest::newRow("silent after part of the body: timed out")
            << "/info.txt" << QList<Reply>{{"HTTP/1.0 200 OK\r\n\r\npart", Reply::End::StaySilent}}
            << int(Outcome::TimedOut) << kPrevious << once;
        QTest::newRow("reset in the middle of the body")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nhalf",
                             Reply::End::Reset, 30, 50}}
            << int(Outcome::BrokenBody) << kPrevious << once;
        QTest::newRow("relocation to //host:port/path: that host")
            << "/info.txt" << QList<Reply>{relocate("//127.0.0.1:{PORT}/net.txt"), ok("net")}
            << int(Outcome::Success) << QByteArray("net")
            << QList<QByteArray>{"GET /info.txt HTTP/1.0", "GET /net.txt HTTP/1.0"};

        // Chunked, though the request was HTTP/1.0: only the chunks' bytes are stored.
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        const QByteArray chunks = "8\r\n[Main]\r\n\r\n11;ext=1\r\nContent1=chunked\n\r\n0\r\n\r\n";
        const QByteArray decoded = "[Main]\r\nContent1=chunked\n";
        QTest::newRow("chunked: decoded") << "/info.txt" << QList<Reply>{{chunked + chunks}}
                                          << int(Outcome::Success) << decoded << once;
        QTest::newRow("chunked a byte at a time, with a trailer, then open: decoded")
            << "/info.txt"
            << QList<Reply>{{chunked + chunks.chopped(2) + "X-Sum: 1\r\n\r\n", open, -1, 0, 1}}
            << int(Outcome::Success) << decoded << once;
        QTest::newRow("chunked with bare LF, capitals and Content-Length: decoded, length ignored")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.1 200 OK\nContent-Length: 3\nTransfer-Encoding: Chunked\n\n"
                             "A\n0123456789\n0\n\n"}}
            << int(Outcome::Success) << QByteArray("0123456789") << once;
        QTest::newRow("chunked, closed before the last chunk: broken")
            << "/info.txt" << QList<Reply>{{chunked + "8\r\n[Main]\r\n\r\n"}}
            << int(Outcome::BrokenBody) << kPrevious << once;
        QTest::newRow("chunked, a size that is no number: failed")
            << "/info.txt" << QList<Reply>{{chunked + "zz\r\nbody\r\n0\r\n\r\n"}}
            << int(Outcome::BadResponse) << kPrevious << once;
        QTest::newRow("chunked, a chunk longer than its size: failed")
            << "/info.txt" << QList<Reply>{{chunked + "2\r\nbody\r\n0\r\n\r\n"}}
            << int(Outcome::BadResponse) << kPrevious << once;
        QTest::newRow("another transfer coding: failed")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
                             "1\r\nx\r\n0\r\n\r\n"}}
            << int(Outcome::BadResponse) << kPrevious << once;

        // RFC 9112, 6.3: 204 and 304 have no body, whatever the header says; the server may
        // keep the connection open. Nothing came, so the file stays as it was.
        QTest::newRow("304 on a connection kept open: ends at its header, file kept")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.1 304 Not Modified\r\nETag: \"1\"\r\n\r\n", open}}
            << int(Outcome::NoBody) << kPrevious << once;
        QTest::newRow("304 with a Content-Length, kept open")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.1 304 Not Modified\r\nContent-Length: 20\r\n\r\n", open}}
            << int(Outcome::NoBody) << kPrevious << once;
        QTest::newRow("204 with a Content-Length and bytes after it: no body")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.0 204 No Content\r\nContent-Length: 18\r\n\r\n"
                             "[Main]\r\nContent1=x",
                             open}}
            << int(Outcome::NoBody) << kPrevious << once;
        QTest::newRow("204 chunked, closed: no body")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.1 204 No Content\r\nTransfer-Encoding: chunked\r\n\r\n"}}
            << int(Outcome::NoBody) << kPrevious << once;
        // RFC 9110, 15.2: any number of interim answers may come before the final one.
        QTest::newRow("100 Continue, then the answer")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.0 200 OK\r\n\r\nbody"}}
            << int(Outcome::Success) << QByteArray("body") << once;
        QTest::newRow("two interim answers in parts, then the answer, kept open")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\n"
                             "Link: </a.css>; rel=preload\r\n\r\n"
                             "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody",
                             open, 30, 50}}
            << int(Outcome::Success) << QByteArray("body") << once;
        QTest::newRow("an interim answer's header is not the answer's")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.1 103 Early Hints\r\nLocation: /elsewhere\r\n"
                             "Content-Length: 0\r\n\r\nHTTP/1.0 200 OK\r\n\r\nkept"}}
            << int(Outcome::Success) << QByteArray("kept") << once;
        QTest::newRow("an interim answer, then 304 kept open")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 304 Not Modified\r\n\r\n",
                             open}}
            << int(Outcome::NoBody) << kPrevious << once;
        QTest::newRow("only an interim answer, then closed")
            << "/info.txt" << QList<Reply>{{"HTTP/1.1 100 Continue\r\n\r\n"}}
            << int(Outcome::ConnectionFailed) << kPrevious << once;
        QTest::newRow("101 Switching Protocols: not asked for, failed")
            << "/info.txt"
            << QList<Reply>{{"HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n\r\nxx", open}}
            << int(Outcome::BadResponse) << kPrevious << once;
        QTest::newRow("relocation to https on a plain server")
            << "/info.txt"
            << QList<Reply>{relocate("https://127.0.0.1:{PORT}/secure.txt"), ok("plain")}
            << int(Outcome::TlsFailed) << kPrevious
            << QList<QByteArray>{once.first(), "<TLS handshake>"};
    }
    void answersAndWhatIsKept() {
        QFETCH(QString, path);
        QFETCH(QList<Reply>, script);
        QFETCH(int, outcome);
        QFETCH(QByteArray, stored);
        QFETCH(QList<QByteArray>, requested);
        ScriptedServer server(script);
        QTemporaryDir dir;
        const QString file = dir.filePath("info.txt");
        QFile previous(file);
        QVERIFY(previous.open(QIODevice::WriteOnly) &&
                previous.write(kPrevious) == kPrevious.size());
        previous.close();
        HttpClient client;
        const Result result = quarvel::downloadFile(quickClient(client), server.url(path), file);
        QVERIFY2(int(result.outcome) == outcome, qPrintable(result.message));
        QVERIFY(!result.message.isEmpty());
        if (result.outcome == Outcome::BadAddress)
            QVERIFY2(
                result.message.contains("relocation cannot be followed: the address names a user"),
                qPrintable(result.message));
        QCOMPARE(testing::readFile(file), stored);
        QList<QByteArray> lines = server.requestLines();
        for (QByteArray& line : lines)
            if (line.startsWith('\x16'))
                line = "<TLS handshake>";
        QCOMPARE(lines, requested);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"info.txt"}); // no leftovers
        QVERIFY(!client.isBusy());
    }

    // An answer without a body says what it was, makes no file where there was none, and
    // ends at once rather than when the connection has been quiet for the idle limit.
    void anAnswerWithoutABodySaysWhatItWas_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("304") << QByteArray("HTTP/1.1 304 Not Modified\r\n\r\n")
                             << "the server answered HTTP 304 Not Modified: such an answer has "
                                "no body, so no file came";
        QTest::newRow("204") << QByteArray("HTTP/1.0 204 No Content\r\nContent-Length: 5\r\n\r\n")
                             << "the server answered HTTP 204 No Content: such an answer has no "
                                "body, so no file came";
    }
    void anAnswerWithoutABodySaysWhatItWas() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        ScriptedServer server({{answer, Reply::End::StaySilent}});
        QTemporaryDir dir;
        const QString file = dir.filePath("info.txt");
        HttpClient client;
        client.limits.idleMs = 10000;
        client.limits.totalMs = 6000; // strikes first if the header does not end the request
        const quarvel::DownloadResult result = quarvel::downloadFile(client, server.url(), file);
        QCOMPARE(result.outcome, Outcome::NoBody);
        QCOMPARE(result.message, message);
        QCOMPARE(result.stored, quarvel::Stored::Nothing);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void refusedConnectionAndBadAddress() {
        QTemporaryDir dir;
        HttpClient client;
        quint16 closedPort = 0;
        {
            ScriptedServer gone;
            closedPort = gone.port();
        }
        Result result =
            client.get(QUrl(QString("http://127.0.0.1:%1/info.txt").arg(closedPort)), nullptr);
        QCOMPARE(result.outcome, Outcome::ConnectionRefused);
        QVERIFY(result.message.contains("refused"));
        result = client.get(QUrl("ftp://127.0.0.1/info.txt"), nullptr);
        QCOMPARE(result.outcome, Outcome::BadAddress);
    }

    void everyRequestEndsWithinItsBound() {
        // A server that sends a byte of header now and then, never finishing.
        ScriptedServer server({{"HTTP/1.0 200 OK\r\nX: a", Reply::End::StaySilent}});
        HttpClient client;
        client.limits.idleMs = 10000;
        client.limits.totalMs = 800;
        QElapsedTimer clock;
        clock.start();
        const Result result = client.get(server.url(), nullptr);
        QCOMPARE(result.outcome, Outcome::TimedOut);
        QVERIFY(result.message.contains("in all"));
        QVERIFY(clock.elapsed() < 5000);
    }

    // A server that keeps the connection open after the body it announced: the request
    // ends well before the no-data limit would strike.
    void aQuietConnectionAfterTheWholeBodyEndsTheRequestSoon() {
        ScriptedServer server(
            {{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nwhole", Reply::End::StaySilent}});
        HttpClient client;
        client.limits.idleMs = 10000;
        client.limits.totalMs = 6000; // strikes first unless the quiet time is shorter
        QBuffer body;
        body.open(QIODevice::WriteOnly);
        const Result result = client.get(server.url(), &body);
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(body.data(), QByteArray("whole"));
    }

    void aSecondRequestWhileOneRunsIsTurnedAway() {
        ScriptedServer server({{"HTTP/1.0 200 OK\r\n\r\nslow", Reply::End::Close, 0, 300}});
        HttpClient client;
        QBuffer first;
        first.open(QIODevice::WriteOnly);
        Result second;
        QTimer::singleShot(50, [&] { second = client.get(server.url(), nullptr); });
        const Result result = client.get(server.url(), &first);
        QCOMPARE(second.outcome, Outcome::Busy);
        QVERIFY(result.ok());
        QCOMPARE(first.data(), QByteArray("slow"));
        QCOMPARE(server.requests().size(), 1);
    }
};

QUARVEL_TEST_MAIN(TestHttpClient)
#include "tst_http_client.moc"
