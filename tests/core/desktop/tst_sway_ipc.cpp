// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <thread>

#include "TestMain.h"
#include "desktop/SwayIpc.h"

namespace sway = quarvel::sway;

namespace {

// The four bytes are copied as they lie in memory, so the number keeps the byte order of the
// machine, which is what i3's IPC protocol uses on the wire. QByteArray makes a deep copy here, so
// pointing at the parameter is fine.
QByteArray native(std::uint32_t value) {
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// Builds the bytes by hand rather than through sway::message(), so that the tests have something
// independent to compare with. The header is 14 bytes: 6 of magic, 4 of length, 4 of type. The
// length counts the payload alone: framed(0, "[]") says 2 and is 16 bytes long.
QByteArray framed(std::uint32_t type, const QByteArray& payload) {
    return "i3-ipc" + native(std::uint32_t(payload.size())) + native(type) + payload;
}

// A stand-in for sway on a local socket: takes one connection, reads one message and
// answers with `answer` (nothing at all if it is empty), then waits for the other end to
// go. It runs on a thread of its own, since the command waits for its reply.
class ScriptedSway {
public:
    // The socket is bound and listening before the constructor returns. A client may therefore
    // connect at once: the backlog holds it until the thread gets to accept().
    ScriptedSway(const QString& path, QByteArray answer) : m_answer(std::move(answer)) {
        m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        // One byte less than the array is copied, and the address was zeroed above, so the path
        // always ends in a NUL.
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, 1) != 0)
            qFatal("the scripted sway cannot listen on %s", name.constData());
        // Started last, since serve() uses m_listener and m_answer from its first moments.
        m_thread = std::thread([this] { serve(); });
    }
    // If no client ever came, the thread still sits in accept(); shutting the listener down makes
    // that call fail, so that the join can end. The descriptor is closed only after the join, when
    // serve() can no longer be using it.
    ~ScriptedSway() {
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    // The bytes of the one message it got.
    QByteArray received() {
        // Joining is what makes m_received safe to read, as serve() fills it without a lock. It
        // also blocks until the client has closed its end, so call this only once the command is
        // over.
        m_thread.join();
        // A thread can be joined only once. This empty one gives the destructor, or another call
        // of received(), something to join.
        m_thread = std::thread([] {});
        return m_received;
    }

private:
    void serve() {
        const int connection = accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(connection, buffer, sizeof buffer);
            if (got <= 0)
                break;
            m_received.append(buffer, got);
            // Commands and replies are framed alike, so the reader for replies can also tell when
            // the command is whole. A stream may deliver it in pieces, hence the test after each
            // read.
            const sway::Reply whole = sway::reply(m_received, sway::kRunCommand);
            if (whole.complete) {
                if (!m_answer.isEmpty() &&
                    write(connection, m_answer.constData(), size_t(m_answer.size())) < 0)
                    break;
                // Keeps the connection open until the client goes. Closing it right after the
                // answer would show the client an end of file, and the rows with half a reply or
                // none would no longer test its time limit.
                while (read(connection, buffer, sizeof buffer) > 0) {
                }
                break;
            }
        }
        close(connection);
    }

    QByteArray m_answer;
    // Written by the serving thread; other threads may read it only after joining that one.
    QByteArray m_received;
    int m_listener = -1;
    std::thread m_thread;
};

} // namespace

class TestSwayIpc : public QObject {
    Q_OBJECT
private slots:
    void framesACommand() {
        // The window id goes into the command in decimal: 0x600004 is 6 * 1048576 + 4 = 6291460.
        const QByteArray command = sway::moveCommand(0x600004, 808, 728);
        QCOMPARE(command, QByteArray("[id=6291460] move absolute position 808 728"));
        QCOMPARE(sway::message(sway::kRunCommand, command), framed(0, command));
    }

    void findsAWindowInTheLayout_data() {
        QTest::addColumn<QByteArray>("tree");
        QTest::addColumn<bool>("holds");
        // The shape of sway's own reply, cut down: root, outputs, workspaces, windows.
        const QByteArray floating =
            R"({"type":"root","nodes":[{"type":"output","name":"HEADLESS-1","nodes":[
                {"type":"workspace","nodes":[{"type":"con","window":4194340,"nodes":[]}],
                 "floating_nodes":[{"type":"floating_con","name":"Quarvel",
                                    "window":6291463,"nodes":[]}]}]}]})";
        // This window hangs under "floating_nodes", not "nodes", so a search that followed only
        // the latter would miss it.
        QTest::newRow("floating, on a workspace") << floating << true;
        QTest::newRow("tiled, deep in a split")
            << QByteArray(R"({"type":"root","nodes":[{"type":"output","nodes":[
                   {"type":"workspace","nodes":[{"type":"con","layout":"splith","nodes":[
                       {"type":"con","window":4194340},{"type":"con","window":6291463}]}]}]}]})")
            << true;
        QTest::newRow("not mapped yet: another window only")
            << QByteArray(R"({"type":"root","nodes":[{"type":"con","window":4194340}]})") << false;
        QTest::newRow("a Wayland window has no X11 id")
            << QByteArray(R"({"type":"root","nodes":[{"type":"con","window":null,"pid":7}]})")
            << false;
        QTest::newRow("the id as text is no id")
            << QByteArray(R"({"type":"root","nodes":[{"type":"con","window":"6291463"}]})")
            << false;
        QTest::newRow("an empty layout") << QByteArray(R"({"type":"root","nodes":[]})") << false;
        QTest::newRow("not JSON") << QByteArray("window 6291463") << false;
        // The id is there, but the outermost value is an array: only an object counts as a layout.
        QTest::newRow("a list, not a layout") << QByteArray(R"([{"window":6291463}])") << false;
    }
    void findsAWindowInTheLayout() {
        QFETCH(QByteArray, tree);
        QFETCH(bool, holds);
        QCOMPARE(sway::treeHoldsWindow(tree, 6291463), holds);
    }

    void readsReplies_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QByteArray>("payload"); // null: no reply of this type
        const QByteArray whole = framed(0, "[{\"success\":true}]");
        QTest::newRow("a whole reply") << whole << true << QByteArray("[{\"success\":true}]");
        QTest::newRow("a reply and the start of another")
            << whole + "i3-" << true << QByteArray("[{\"success\":true}]");
        QTest::newRow("nothing yet") << QByteArray() << false << QByteArray();
        QTest::newRow("part of the magic") << QByteArray("i3-i") << false << QByteArray();
        // The header announces 18 bytes of payload and none has come, so the reader has to wait
        // for more.
        QTest::newRow("the header only") << whole.left(14) << false << QByteArray();
        QTest::newRow("all but the last byte") << whole.chopped(1) << false << QByteArray();
        QTest::newRow("an empty payload") << framed(0, "") << true << QByteArray("");
        // Complete yet without a payload: no further bytes could turn this into the reply awaited,
        // so waiting on would be pointless.
        QTest::newRow("another magic") << "i3-ipx" + whole.mid(6) << true << QByteArray();
        QTest::newRow("a reply of another type") << framed(3, "[]") << true << QByteArray();
        // Only 14 bytes are given, but the header alone decides: the reader must not wait for the
        // 2147483647 bytes it announces.
        QTest::newRow("a length beyond any reply")
            << "i3-ipc" + native(0x7fffffff) + native(0) << true << QByteArray();
    }
    void readsReplies() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        QFETCH(QByteArray, payload);
        const sway::Reply got = sway::reply(bytes, sway::kRunCommand);
        QCOMPARE(got.complete, complete);
        // Null and empty differ here: QByteArray() in a row stands for no payload, QByteArray("")
        // for a payload of no bytes, which must be present.
        QCOMPARE(got.payload.has_value(), !payload.isNull());
        if (got.payload)
            QCOMPARE(*got.payload, payload);
    }

    void runsACommand_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("done");
        QTest::newRow("carried out") << framed(0, "[{\"success\":true}]") << true;
        QTest::newRow("two commands, both carried out")
            << framed(0, "[{\"success\":true},{\"success\":true}]") << true;
        QTest::newRow("no window matched")
            << framed(0, "[{\"success\":false,\"error\":\"No matching node.\"}]") << false;
        // One failure spoils the whole: success is reported only if each command in the list was
        // carried out.
        QTest::newRow("one of two failed")
            << framed(0, "[{\"success\":true},{\"success\":false}]") << false;
        QTest::newRow("an empty list") << framed(0, "[]") << false;
        QTest::newRow("not JSON") << framed(0, "success") << false;
        QTest::newRow("a reply of another type") << framed(1, "[{\"success\":true}]") << false;
        // The 14 bytes of header and 6 of the 18 of payload; the rest never comes, so only the
        // time limit can end the wait.
        QTest::newRow("half a reply, then silence")
            << framed(0, "[{\"success\":true}]").left(20) << false;
        QTest::newRow("no reply") << QByteArray() << false;
    }
    void runsACommand() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, done);
        const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/tst-sway-ipc.sock";
        ::unlink(path.toLocal8Bit().constData());
        ScriptedSway sway(path, answer);
        // The local variable does not hide the namespace here: before "::" only namespaces, types
        // and templates are looked up.
        const QByteArray command = sway::moveCommand(42, 1, 2);
        QObject context;
        std::optional<bool> outcome;
        // Counted because outcome alone would not show a second report.
        int answers = 0;
        sway::runCommand(path, command, 300, &context, [&](bool carriedOut) {
            outcome = carriedOut;
            ++answers;
        });
        // Nothing waits: the answer comes in a later turn of the event loop.
        QVERIFY(!outcome);
        // Runs the event loop while it waits. Rows whose reply never becomes whole get here only
        // after the 300 ms are over.
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, done);
        QCOMPARE(sway.received(), framed(0, command));
        QCOMPARE(answers, 1);
        ::unlink(path.toLocal8Bit().constData());
    }

    void givesUpWhereNoSwayListens() {
        const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/tst-sway-none.sock";
        ::unlink(path.toLocal8Bit().constData());
        QObject context;
        std::optional<bool> outcome;
        sway::runCommand(path, sway::moveCommand(42, 1, 2), 300, &context,
                         [&](bool carriedOut) { outcome = carriedOut; });
        QVERIFY(!outcome); // not even a failure is told inside the call
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, false);
    }

    void tellsNoOneOnceTheContextIsGone() {
        const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/tst-sway-gone.sock";
        ::unlink(path.toLocal8Bit().constData());
        ScriptedSway sway(path, framed(0, "[{\"success\":true}]"));
        bool told = false;
        {
            // The context dies before the event loop has had a turn, so no answer can have been
            // handled by then. The flag lives outside the block, to be watched afterwards.
            QObject context;
            sway::runCommand(path, sway::moveCommand(42, 1, 2), 300, &context,
                             [&](bool) { told = true; });
        }
        // Its time to answer (300 ms) runs out with nothing told: the command went with it.
        // Timers fire in the order they come due, and what one tells comes in a later turn
        // of the event loop: once a timer of the test's own, due after that time, has fired
        // and a call it posted has been made, anything told would have been told.
        bool over = false;
        QTimer::singleShot(300 + 100, Qt::PreciseTimer, [&] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&] { over = true; }, Qt::QueuedConnection);
        });
        QTRY_VERIFY_WITH_TIMEOUT(over, 10000);
        QVERIFY(!told);
        ::unlink(path.toLocal8Bit().constData());
    }

    void findsTheSocket_data() {
        QTest::addColumn<QString>("swaySock");
        QTest::addColumn<QString>("i3Sock");
        QTest::addColumn<QByteArray>("rootNamed");
        QTest::addColumn<QString>("expected");
        // All three sources name a socket, which fixes the order: sway's own first, then i3's,
        // then the name on the root window.
        QTest::newRow("sway's") << "/run/user/1000/sway-ipc.sock"
                                << "/run/user/1000/i3/ipc" << QByteArray("/tmp/i3")
                                << "/run/user/1000/sway-ipc.sock";
        QTest::newRow("i3's, to what it starts")
            << ""
            << "/run/user/1000/i3/ipc-socket.805" << QByteArray("/tmp/other")
            << "/run/user/1000/i3/ipc-socket.805";
        QTest::newRow("i3's, named on the root window")
            << ""
            << "" << QByteArray("/run/user/1000/i3/ipc-socket.805")
            << "/run/user/1000/i3/ipc-socket.805";
        // Eleven characters and the NUL make 12. The length is given because QByteArray would
        // otherwise stop at the NUL and the row would test nothing.
        QTest::newRow("named with the NUL its writer counted")
            << ""
            << "" << QByteArray("/tmp/i3/ipc\0", 12) << "/tmp/i3/ipc";
        // Cutting at this NUL would yield "/tmp/i3", a different path, so the whole name is
        // refused; only a NUL at the end is dropped.
        QTest::newRow("a name with a NUL inside is none")
            << ""
            << "" << QByteArray("/tmp/i3\0/ipc", 12) << "";
        QTest::newRow("none named") << ""
                                    << "" << QByteArray() << "";
    }
    void findsTheSocket() {
        QFETCH(QString, swaySock);
        QFETCH(QString, i3Sock);
        QFETCH(QByteArray, rootNamed);
        QFETCH(QString, expected);
        // QString's comparison takes null and empty as equal, so either form of "no socket"
        // passes.
        QCOMPARE(sway::socketPath(swaySock, i3Sock, rootNamed), expected);
    }
};

QUARVEL_TEST_MAIN(TestSwayIpc)
#include "tst_sway_ipc.moc"
