// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QRect>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "TestMain.h"
#include "platform/WindowPlace.h"

// What Qt believes of where a framed window stands, on a real X server with no window
// manager but this test: it frames each window as a reparenting window manager does, and
// places the frame afterwards without a word to the window. A Qt that reads the place only
// when it hears of a change of the window itself is then left with the place the window had
// in the frame not yet placed. Told by the program where Qt is wrong, and only there, Qt is
// right in every case: also where this Qt finds the place itself.
//   run by on-display.sh, with QT_QPA_PLATFORM=xcb on a display of its own

namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> Owned<Reply> owned(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

xcb_connection_t* qtConnection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t idOf(const QWindow& window) {
    return static_cast<xcb_window_t>(window.winId());
}

// A round trip on `connection`: the server has carried out every request sent before it.
void sync(xcb_connection_t* connection) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

xcb_atom_t markAtom(xcb_connection_t* c) {
    static const char name[] = "QUARVEL_TEST_MARK";
    const auto reply =
        owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Sends `window` a mark numbered `number` on `connection`: it comes after every event the
// server made for the window before.
void sendMark(xcb_connection_t* connection, xcb_window_t window, uint32_t number) {
    xcb_client_message_event_t mark{};
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = window;
    mark.type = markAtom(connection);
    mark.data.data32[0] = number;
    xcb_send_event(connection, false, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&mark));
    xcb_flush(connection);
}
// Where the server has the window on the screen now.
QPoint onScreen(xcb_window_t window) {
    xcb_connection_t* c = qtConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto place = owned(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    return place ? QPoint(place->dst_x, place->dst_y) : QPoint(-1, -1);
}

// Counts the synthetic ConfigureNotify events that come to each window of Qt's connection
// (those a window manager sends, and those the program sends itself), and notes the marks.
class SyntheticConfigures : public QAbstractNativeEventFilter {
public:
    SyntheticConfigures() : m_mark(markAtom(qtConnection())) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~SyntheticConfigures() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (event->response_type == (XCB_CONFIGURE_NOTIFY | 0x80))
            ++count[reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window];
        const auto* mark = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && mark->type == m_mark) {
            lastMark = mark->data.data32[0];
            return true;
        }
        return false;
    }
    QHash<xcb_window_t, int> count;
    uint32_t lastMark = 0;

private:
    const xcb_atom_t m_mark;
};

// The window manager: a connection of its own that holds the root's redirection. It frames
// a window asked to be mapped: a frame of its own at the screen's corner, the window inside
// it at (4, 24), both mapped.
class Reparenter {
public:
    Reparenter() : m_c(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const uint32_t mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        m_ok = !owned(xcb_request_check(
            m_c, xcb_change_window_attributes_checked(m_c, m_root, XCB_CW_EVENT_MASK, &mask)));
    }
    ~Reparenter() { xcb_disconnect(m_c); }
    bool ok() const { return m_ok; }
    xcb_connection_t* connection() const { return m_c; }

    // Answers what has come: configure requests as asked, a map request with a frame.
    void serve() {
        while (auto event = owned(xcb_poll_for_event(m_c))) {
            switch (event->response_type & 0x7f) {
            case XCB_CONFIGURE_REQUEST: {
                const auto* asked = reinterpret_cast<xcb_configure_request_event_t*>(event.get());
                if (m_frames.contains(asked->window))
                    break; // framed: it stays where its frame puts it
                const int32_t values[] = {asked->x, asked->y, asked->width, asked->height};
                xcb_configure_window(m_c, asked->window,
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                     values);
                break;
            }
            case XCB_MAP_REQUEST:
                frame(reinterpret_cast<xcb_map_request_event_t*>(event.get())->window);
                break;
            default:
                break;
            }
        }
        xcb_flush(m_c);
    }
    bool framed(xcb_window_t window) {
        serve();
        return m_frames.contains(window);
    }

    // The frame placed, and the window not told.
    void placeFrame(xcb_window_t window, QPoint at) {
        const int32_t values[] = {at.x(), at.y()};
        xcb_configure_window(m_c, m_frames.value(window), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                             values);
        sync(m_c);
    }
    // The window moved inside its frame: the server tells it with a real ConfigureNotify.
    void moveInside(xcb_window_t window, QPoint at) {
        const int32_t values[] = {at.x(), at.y()};
        xcb_configure_window(m_c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        sync(m_c);
    }
    // Nothing moves, but the window hears of its WM_STATE.
    void markNormal(xcb_window_t window) {
        const xcb_atom_t wmState = atom("WM_STATE");
        const uint32_t normal[] = {1, XCB_WINDOW_NONE};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, normal);
        sync(m_c);
    }

private:
    xcb_atom_t atom(const char* name) {
        const auto reply = owned(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    void frame(xcb_window_t window) {
        const auto size =
            owned(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr));
        const xcb_window_t frame = xcb_generate_id(m_c);
        const uint16_t width = size ? size->width + 8 : 100,
                       height = size ? size->height + 28 : 100;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, frame, m_root, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_reparent_window(m_c, window, frame, 4, 24);
        xcb_map_window(m_c, window);
        xcb_map_window(m_c, frame);
        m_frames.insert(window, frame);
        markNormal(window);
    }

    xcb_connection_t* const m_c;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    bool m_ok = false;
    QHash<xcb_window_t, xcb_window_t> m_frames;
};

// A window shown at (100, 100) and framed, with the program keeping Qt's place true or not.
std::unique_ptr<QWindow> framedWindow(Reparenter& wm, bool kept) {
    auto window = std::make_unique<QWindow>();
    window->setGeometry(100, 100, 216, 40);
    window->create();
    if (kept)
        quarvel::keepPlaceTrue(window.get());
    window->show();
    const xcb_window_t id = idOf(*window);
    for (int round = 0; round < 200 && !wm.framed(id); ++round)
        QTest::qWait(10); // Qt's map request reaches the window manager
    return wm.framed(id) ? std::move(window) : nullptr;
}

// What was put off until the events at hand had been handled runs now.
void runWhatWasPutOff() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Waits until Qt has handled every event that the window manager's requests so far made
// for `window`, and what the program sent about them on Qt's own connection has come back
// and been handled in turn: the next request finds nothing of the last one under way.
bool settled(SyntheticConfigures& seen, xcb_connection_t* wm, xcb_window_t window) {
    static uint32_t marks = 0;
    const uint32_t first = ++marks, second = ++marks;
    sendMark(wm, window, first);
    if (!QTest::qWaitFor([&] { return seen.lastMark == first; }, 5000))
        return false;
    runWhatWasPutOff();
    sendMark(qtConnection(), window, second);
    if (!QTest::qWaitFor([&] { return seen.lastMark == second; }, 5000))
        return false;
    runWhatWasPutOff();
    return true;
}

} // namespace

class TestWindowPlace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs Qt's X11 platform on a display of its own (on-display.sh)");
    }

    void qtIsToldWhereTheFrameHasTheWindowOnlyWhereItIsWrong() {
        Reparenter wm;
        QVERIFY2(wm.ok(), "another window manager holds the display");
        SyntheticConfigures synthetic;

        // A window the program does not look after shows what this Qt makes of it alone.
        const auto alone = framedWindow(wm, false);
        QVERIFY(alone);
        QVERIFY(QTest::qWaitForWindowExposed(alone.get()));
        wm.placeFrame(idOf(*alone), QPoint(300, 200));
        QVERIFY(settled(synthetic, wm.connection(), idOf(*alone)));
        const bool qtFindsItAlone = alone->position() == onScreen(idOf(*alone));
        qInfo("This Qt %s the place of a window whose frame was placed after framing it",
              qtFindsItAlone ? "finds" : "does not find");

        const auto kept = framedWindow(wm, true);
        QVERIFY(kept);
        QVERIFY(QTest::qWaitForWindowExposed(kept.get()));
        const xcb_window_t id = idOf(*kept);
        QVERIFY(settled(synthetic, wm.connection(), id));
        QCOMPARE(onScreen(id), QPoint(4, 24));
        QTRY_COMPARE(kept->position(), QPoint(4, 24)); // framed: told, or found
        const int afterFraming = synthetic.count.value(id);

        // The frame placed without a word to the window.
        wm.placeFrame(id, QPoint(300, 200));
        QVERIFY(settled(synthetic, wm.connection(), id));
        QCOMPARE(onScreen(id), QPoint(304, 224));
        QTRY_COMPARE(kept->position(), QPoint(304, 224));
        QCOMPARE(synthetic.count.value(id) - afterFraming, qtFindsItAlone ? 0 : 1);

        // Moved inside the frame: the server tells the window, and Qt reads the place itself.
        const int beforeInside = synthetic.count.value(id);
        wm.moveInside(id, QPoint(6, 30));
        QVERIFY(settled(synthetic, wm.connection(), id));
        QTRY_COMPARE(kept->position(), QPoint(306, 230));
        QCOMPARE(synthetic.count.value(id), beforeInside);

        // Nothing moves: nothing to tell.
        wm.markNormal(id);
        QVERIFY(settled(synthetic, wm.connection(), id));
        QCOMPARE(kept->position(), QPoint(306, 230));
        QCOMPARE(synthetic.count.value(id), beforeInside);
    }
};

QUARVEL_TEST_MAIN(TestWindowPlace)
#include "tst_window_place.moc"
