// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowState.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

#include "X11Properties.h"

namespace {

namespace x11 = quarvel::x11;

constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr uint32_t kStateRemove = 0;       // _NET_WM_STATE_REMOVE
constexpr uint32_t kStateAdd = 1;          // _NET_WM_STATE_ADD
constexpr uint32_t kSourceApplication = 1; // a normal application asks
constexpr uint32_t kWithdrawnState = 0;    // ICCCM WM_STATE
const char* const kKeeperName = "quarvel-desktop-keeper";

// Keeps one window on all desktops: its wishes are set as properties while the window is
// withdrawn and asked of the window manager once it manages the window (EWMH).
class DesktopKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    DesktopKeeper(QWindow* window, xcb_connection_t* connection)
        : QObject(window), m_window(window), m_connection(connection),
          m_desktop(x11::atom(connection, "_NET_WM_DESKTOP")),
          m_state(x11::atom(connection, "_NET_WM_STATE")),
          m_sticky(x11::atom(connection, "_NET_WM_STATE_STICKY")),
          m_attention(x11::atom(connection, "_NET_WM_STATE_DEMANDS_ATTENTION")),
          m_supported(x11::atom(connection, "_NET_SUPPORTED")),
          m_wmState(x11::atom(connection, "WM_STATE")) {
        setObjectName(QLatin1String(kKeeperName));
        // A change is looked at a little later: the window manager often changes both
        // properties in a row, and one look then settles both.
        m_recheck.setSingleShot(true);
        m_recheck.setInterval(200);
        QObject::connect(&m_recheck, &QTimer::timeout, this, [this] { keep(); });
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~DesktopKeeper() override {
        if (auto* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !m_window->handle())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == id() && (notify->atom == m_desktop || notify->atom == m_state))
            m_recheck.start();
        return false;
    }

    // Sets what is missing: as properties while the window is withdrawn, by request to the
    // window manager once it manages the window.
    void keep() {
        if (!m_window->handle())
            return;
        // Once the window manager manages the window, only what it supports can be had.
        const bool managed = isManaged();
        // The strip never asks for attention. KWin marks a window it maps without activating
        // as asking for it, when the window wants the keyboard and may not have it (a
        // taskbar then flashes it). The strip is mapped taking no input, which KWin does not
        // mark; where KWin does all the same (its focus stealing prevention set high), the
        // mark is taken off again.
        if (managed && x11::values(m_connection, id(), m_state).contains(m_attention)) {
            ask(m_state, {kStateRemove, m_attention, 0, kSourceApplication, 0});
            xcb_flush(m_connection);
        }
        const QList<uint32_t> supported =
            managed ? x11::values(m_connection, root(), m_supported) : QList<uint32_t>{};
        const bool moveToAll = (!managed || supported.contains(m_desktop)) &&
                               x11::values(m_connection, id(), m_desktop) != QList{kAllDesktops};
        const bool makeSticky = (!managed || supported.contains(m_sticky)) &&
                                !x11::values(m_connection, id(), m_state).contains(m_sticky);
        if (!moveToAll && !makeSticky)
            return;
        // A window manager that keeps taking it off is asked at most ten times a minute,
        // rather than without end.
        if (!m_since.isValid() || m_since.elapsed() > 60'000) {
            m_since.start();
            m_restores = 0;
        }
        if (++m_restores > 10)
            return;
        if (!managed) {
            setProperties(moveToAll, makeSticky);
        } else {
            if (moveToAll)
                ask(m_desktop, {kAllDesktops, kSourceApplication, 0, 0, 0});
            if (makeSticky)
                ask(m_state, {kStateAdd, m_sticky, 0, kSourceApplication, 0});
        }
        xcb_flush(m_connection);
    }

private:
    xcb_window_t id() const { return static_cast<xcb_window_t>(m_window->winId()); }

    xcb_window_t root() const {
        return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }

    // A window manager marks the windows it manages with WM_STATE (ICCCM).
    bool isManaged() const {
        const QList<uint32_t> state = x11::values(m_connection, id(), m_wmState);
        return !state.isEmpty() && state.first() != kWithdrawnState;
    }

    void setProperties(bool moveToAll, bool makeSticky) {
        if (moveToAll)
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id(), m_desktop,
                                XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
        if (makeSticky) // added to the states Qt and others have set; Qt merges its own in
            xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, id(), m_state, XCB_ATOM_ATOM,
                                32, 1, &m_sticky);
    }

    void ask(xcb_atom_t type, std::initializer_list<uint32_t> data) {
        x11::askWindowManager(m_connection, root(), id(), type, data);
    }

    QWindow* const m_window;
    xcb_connection_t* const m_connection;
    const xcb_atom_t m_desktop, m_state, m_sticky, m_attention, m_supported, m_wmState;
    QTimer m_recheck;
    QElapsedTimer m_since;
    int m_restores = 0;
};

// Keeps WM_TAKE_FOCUS out of a window's protocols until the window manager has taken the
// window in and shown it, then puts it back, calls its function and goes. The window manager
// marks a window it manages with WM_STATE (ICCCM), and shows it by mapping it, and its frame
// where it gives it one: the window is then viewable, which it hears of as a MapNotify of its
// own or, where the frame comes later, as the Expose that follows. Qt's windows hear of their
// own property changes, maps and exposures, so each step is seen as it comes.
class KeyboardHold : public QObject, public QAbstractNativeEventFilter {
public:
    KeyboardHold(QWindow* window, QObject* context, xcb_connection_t* connection,
                 std::function<void()> shown)
        : QObject(context), m_window(window), m_connection(connection),
          m_wmState(x11::atom(connection, "WM_STATE")),
          m_protocols(x11::atom(connection, "WM_PROTOCOLS")),
          m_takeFocus(x11::atom(connection, "WM_TAKE_FOCUS")), m_shown(std::move(shown)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~KeyboardHold() override {
        if (auto* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !m_window || !m_window->handle())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        bool mayBeShown = false;
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            mayBeShown = notify->window == id() && notify->atom == m_wmState;
            break;
        }
        case XCB_MAP_NOTIFY:
            mayBeShown = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == id();
            break;
        case XCB_EXPOSE:
            mayBeShown = reinterpret_cast<const xcb_expose_event_t*>(event)->window == id();
            break;
        default:
            break;
        }
        if (mayBeShown)
            // Looked at once this event has been handled: the function may change the window.
            QMetaObject::invokeMethod(
                this, [this] { lookAgain(); }, Qt::QueuedConnection);
        return false;
    }

    // A window that is not yet shown offers the protocol no longer; one that is (shown
    // before) is let go at once.
    void hold() {
        if (!isShown())
            setTakeFocus(false);
        lookAgain();
    }

private:
    xcb_window_t id() const { return static_cast<xcb_window_t>(m_window->winId()); }

    // Managed and on the screen. A window manager decides whether a new window takes the
    // keyboard as it shows it: mutter takes the window in (WM_STATE) some milliseconds
    // before it maps it, and gives a window that takes input by then the keyboard.
    bool isShown() const {
        const QList<uint32_t> state = x11::values(m_connection, id(), m_wmState);
        if (state.isEmpty() || state.first() == kWithdrawnState)
            return false;
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, id()), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    // Puts WM_TAKE_FOCUS into the window's WM_PROTOCOLS or takes it out, leaving the others.
    void setTakeFocus(bool offered) {
        QList<uint32_t> protocols = x11::values(m_connection, id(), m_protocols);
        if (protocols.contains(m_takeFocus) == offered)
            return;
        if (offered)
            protocols.append(m_takeFocus);
        else
            protocols.removeAll(m_takeFocus);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id(), m_protocols, XCB_ATOM_ATOM,
                            32, static_cast<uint32_t>(protocols.size()), protocols.constData());
        xcb_flush(m_connection);
    }

    void lookAgain() {
        if (m_done || !m_window || !m_window->handle() || !isShown())
            return;
        m_done = true;
        setTakeFocus(true);
        deleteLater();
        m_shown();
        askSwitcherToLookAgain();
    }

    // KWin lists in its window switcher only the windows that took input when it took them
    // in, and looks again when a window changes workspace. So a window on all of them is
    // asked onto the current one and back onto all: in between it stays where it is seen.
    // Other window managers make their lists as they switch, and lose nothing by it.
    void askSwitcherToLookAgain() {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_atom_t desktop = x11::atom(m_connection, "_NET_WM_DESKTOP");
        const QList<uint32_t> current =
            x11::values(m_connection, root, x11::atom(m_connection, "_NET_CURRENT_DESKTOP"));
        if (current.isEmpty() || x11::values(m_connection, id(), desktop) != QList{kAllDesktops} ||
            !x11::values(m_connection, root, x11::atom(m_connection, "_NET_SUPPORTED"))
                 .contains(desktop))
            return;
        x11::askWindowManager(m_connection, root, id(), desktop,
                              {current.first(), kSourceApplication, 0, 0, 0});
        x11::askWindowManager(m_connection, root, id(), desktop,
                              {kAllDesktops, kSourceApplication, 0, 0, 0});
        xcb_flush(m_connection);
    }

    QPointer<QWindow> m_window;
    xcb_connection_t* const m_connection;
    const xcb_atom_t m_wmState, m_protocols, m_takeFocus;
    std::function<void()> m_shown;
    bool m_done = false;
};

} // namespace

namespace quarvel {

void refuseKeyboardUntilShown(QWindow* window, QObject* context, std::function<void()> shown) {
    if (!window || !context)
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window->handle()) {
        shown();
        return;
    }
    (new KeyboardHold(window, context, x11->connection(), std::move(shown)))->hold();
}

void keepOnAllDesktops(QWindow* window) {
    // Other platforms may offer the X11 interface too (offscreen does), without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!window || !x11 || !x11->connection() || !window->handle())
        return;
    auto* keeper = static_cast<DesktopKeeper*>(
        window->findChild<QObject*>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new DesktopKeeper(window, x11->connection());
    keeper->keep();
}

} // namespace quarvel
