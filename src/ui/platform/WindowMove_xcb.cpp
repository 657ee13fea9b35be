// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowMove.h"

#include <QGuiApplication>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

#include "X11Properties.h"
#include "desktop/SwayIpc.h"

namespace {

namespace sway = quarvel::sway;

// sway and i3 answer a local command at once; this only bounds one that hangs.
constexpr int kCompositorWaitMs = 2000;

// How often sway is asked whether it has mapped a window, and for how long.
constexpr int kMapLookInterval = 50;
constexpr int kMapLookLimit = 5000;

// Asks sway for its layout, on one connection kept open, until the layout holds the window;
// then calls its function, once, and goes. Goes too when sway cannot be asked, after the
// time limit, and with the window.
class MapWatch : public QObject {
public:
    MapWatch(QWindow* window, QObject* context, const QString& socketPath,
             std::function<void()> mapped)
        : QObject(context), m_window(window), m_mapped(std::move(mapped)) {
        connect(&m_socket, &QLocalSocket::connected, this, [this] { ask(); });
        connect(&m_socket, &QLocalSocket::readyRead, this, [this] { read(); });
        connect(&m_socket, &QLocalSocket::errorOccurred, this, [this] { deleteLater(); });
        m_again.setSingleShot(true);
        m_again.setInterval(kMapLookInterval);
        connect(&m_again, &QTimer::timeout, this, [this] { ask(); });
        QTimer::singleShot(kMapLookLimit, this, [this] { deleteLater(); });
        m_socket.connectToServer(socketPath);
    }

private:
    void ask() {
        if (!m_window || !m_window->handle()) {
            deleteLater();
            return;
        }
        m_received.clear();
        m_socket.write(sway::message(sway::kGetTree, {}));
    }

    void read() {
        m_received += m_socket.readAll();
        const sway::Reply answer = sway::reply(m_received, sway::kGetTree);
        if (!answer.complete)
            return;
        if (!answer.payload || !m_window) {
            deleteLater();
            return;
        }
        if (!sway::treeHoldsWindow(*answer.payload, static_cast<uint32_t>(m_window->winId()))) {
            m_again.start();
            return;
        }
        deleteLater();
        m_mapped();
    }

    QPointer<QWindow> m_window;
    std::function<void()> m_mapped;
    QLocalSocket m_socket;
    QTimer m_again;
    QByteArray m_received;
};

uint32_t x11Button(Qt::MouseButton button) {
    switch (button) {
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 1;
    }
}

} // namespace

namespace quarvel {

bool startWindowManagerMove(QWindow* window, const QPoint& pressGlobal, Qt::MouseButton button) {
    if (!window)
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return window->startSystemMove();

    // Qt's own system move takes the pointer's position at the time of the call, which is
    // already past the first motion; the window manager would then lag behind the pointer
    // by that motion. The press position keeps window and pointer together.
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return false;
    const xcb_window_t root = geometry->root;
    std::free(geometry);

    const xcb_atom_t moveResize = x11::atom(connection, "_NET_WM_MOVERESIZE");
    if (moveResize == XCB_ATOM_NONE ||
        !x11::values(connection, root, x11::atom(connection, "_NET_SUPPORTED"))
             .contains(moveResize))
        return false;

    constexpr uint32_t kMove = 8;              // _NET_WM_MOVERESIZE_MOVE
    constexpr uint32_t kSourceApplication = 1; // a normal application asks
    const qreal ratio = window->devicePixelRatio();
    // The press grabbed the pointer for this window; the window manager needs it now.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    x11::askWindowManager(connection, root, id, moveResize,
                          {static_cast<uint32_t>(qRound(pressGlobal.x() * ratio)),
                           static_cast<uint32_t>(qRound(pressGlobal.y() * ratio)), kMove,
                           x11Button(button), kSourceApplication});
    xcb_flush(connection);
    return true;
}

bool pointerButtonHeld() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) // offscreen offers the interface without a connection
        return QGuiApplication::mouseButtons() != Qt::NoButton;
    // Qt's own idea of the buttons stands still while the window manager holds the pointer.
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    const bool held =
        pointer && (pointer->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3));
    std::free(pointer);
    return held;
}

bool placeThroughCompositor(QWindow* window, const QPoint& topLeft, QObject* context,
                            std::function<void(bool)> done) {
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!window || !context || !native || !native->connection())
        return false;
    xcb_connection_t* connection = native->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const QString socket =
        sway::socketPath(qEnvironmentVariable("SWAYSOCK"), qEnvironmentVariable("I3SOCK"),
                         x11::text(connection, root, x11::atom(connection, "I3_SOCKET_PATH")));
    if (socket.isEmpty())
        return false;
    // What the program asked of the X server before goes first, so that the compositor does
    // not take it after the move (sway would centre the window again).
    xcb_flush(connection);
    // The compositor's layout is the X11 root at scale 1 (for sway, for a window of
    // XWayland's).
    const qreal ratio = window->devicePixelRatio();
    sway::runCommand(socket,
                     sway::moveCommand(static_cast<uint32_t>(window->winId()),
                                       qRound(topLeft.x() * ratio), qRound(topLeft.y() * ratio)),
                     kCompositorWaitMs, context, std::move(done));
    return true;
}

void redrawOnceMapped(QWindow* window, QObject* context, std::function<void()> redraw) {
    const QString swaySocket = qEnvironmentVariable("SWAYSOCK");
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (swaySocket.isEmpty() || !window || !context || !x11 || !x11->connection())
        return;
    // sway (1.10) takes a window's size from the surface commits it hears of after mapping
    // it, and hears none of the one that mapped it: until the window draws again, sway
    // centres an empty size in the window's place. Drawn once more after that, it stands
    // where sway has it.
    new MapWatch(window, context, swaySocket, std::move(redraw));
}

} // namespace quarvel
