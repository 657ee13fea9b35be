// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowPlace.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "WindowState.h"
#include "X11Properties.h"

namespace {

namespace x11 = quarvel::x11;

const char* const kKeeperName = "quarvel-place-keeper";

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> Owned<Reply> owned(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

// Watches the window and the frame the window manager puts around it. After any change of
// either it reads where the window stands on the screen; where that is not what Qt was last
// told, it tells Qt the way a window manager does after a move (ICCCM: a synthetic
// ConfigureNotify in the root's coordinates, which Qt takes as it stands), and sends it to
// this program alone. Qt (6.4 and 6.8 alike) reads the place of a window of its own only when
// it hears of a change of that window, never of its frame.
class PlaceKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    PlaceKeeper(QWindow* window, xcb_connection_t* connection)
        : QObject(window), m_window(window), m_connection(connection),
          m_wmState(x11::atom(connection, "WM_STATE")) {
        setObjectName(QLatin1String(kKeeperName));
        // Once the events that came together have all been handled: one look settles them.
        m_look.setSingleShot(true);
        m_look.setInterval(0);
        QObject::connect(&m_look, &QTimer::timeout, this, [this] { look(); });
        QCoreApplication::instance()->installNativeEventFilter(this);
        watchFrame();
    }
    ~PlaceKeeper() override {
        if (auto* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !m_window->handle())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const bool synthetic = event->response_type & 0x80;
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (notify->window == id()) {
                // Qt takes a synthetic one as it stands, and reads the place anew for a
                // real one, at this moment; so does this.
                m_told =
                    synthetic
                        ? std::optional(QRect(notify->x, notify->y, notify->width, notify->height))
                        : reading();
                m_look.start();
            } else if (notify->window == m_frame) {
                m_look.start();
            }
            break;
        }
        case XCB_REPARENT_NOTIFY:
            if (reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == id()) {
                watchFrame();
                m_look.start();
            }
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == id() && notify->atom == m_wmState)
                m_look.start();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    xcb_window_t id() const { return static_cast<xcb_window_t>(m_window->winId()); }

    xcb_window_t root() const {
        return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }

    // Where the window stands on the screen now, and its size; none while it can't be read.
    std::optional<QRect> reading() const {
        const auto size = owned(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id()), nullptr));
        const auto place = owned(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, id(), root(), 0, 0), nullptr));
        if (!size || !place)
            return std::nullopt;
        return QRect(place->dst_x, place->dst_y, size->width, size->height);
    }

    // The window's topmost ancestor below the root: the frame that moves it. Its moves are
    // heard from here on; a window that is not framed watches nothing more.
    void watchFrame() {
        xcb_window_t window = id();
        for (int depth = 0; depth < 16; ++depth) {
            const auto tree = owned(
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
            if (!tree || tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root)
                break;
            window = tree->parent;
        }
        if (window == id() || window == m_frame)
            return;
        m_frame = window;
        // Events of this program's own choosing on that window: the window manager's own
        // selection there is its own and stays as it is.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_frame, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }

    void look() {
        if (!m_window || !m_window->handle())
            return;
        const std::optional<QRect> now = reading();
        if (!now || now == m_told)
            return;
        // A Qt that finds the place itself (none up to 6.8 does) has it already. Its own idea
        // is in the display's pixels only at a scale of 1.
        if (m_window->devicePixelRatio() == 1.0 && m_window->geometry() == *now) {
            m_told = now;
            return;
        }
        xcb_configure_notify_event_t notify{};
        notify.response_type = XCB_CONFIGURE_NOTIFY;
        notify.event = id();
        notify.window = id();
        notify.above_sibling = XCB_WINDOW_NONE;
        notify.x = static_cast<int16_t>(now->x());
        notify.y = static_cast<int16_t>(now->y());
        notify.width = static_cast<uint16_t>(now->width());
        notify.height = static_cast<uint16_t>(now->height());
        // Events go out as 32 bytes, whatever the structure's own size.
        char wire[32] = {};
        std::memcpy(wire, &notify, std::min(sizeof notify, sizeof wire));
        // No event mask: the event goes to the window's creator, this program, and no one else.
        xcb_send_event(m_connection, false, id(), XCB_EVENT_MASK_NO_EVENT, wire);
        xcb_flush(m_connection);
        m_told = now;
    }

    QPointer<QWindow> m_window;
    xcb_connection_t* const m_connection;
    const xcb_atom_t m_wmState;
    xcb_window_t m_frame = XCB_WINDOW_NONE;
    std::optional<QRect> m_told; // what Qt was last told, where known
    QTimer m_look;
};

} // namespace

namespace quarvel {

void keepPlaceTrue(QWindow* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!window || !x11 || !x11->connection() || !window->handle() ||
        window->findChild<QObject*>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly))
        return;
    new PlaceKeeper(window, x11->connection());
}

void standDocked(QWindow* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!window || !x11 || !x11->connection() || !window->handle())
        return;
    const qreal ratio = window->devicePixelRatio();
    if (ratio == std::floor(ratio))
        return;
    const std::optional<WorkAreas> areas = workAreasInDisplayPixels();
    if (!areas)
        return;
    // The window's size in the display's pixels, rounded as Qt rounds it.
    const QSize size = (QSizeF(window->size()) * ratio).toSize();
    const QRect& screen = areas->primaryScreen;
    const QRect& area = areas->primaryWorkArea;
    const int32_t place[] = {screen.x() + screen.width() - size.width(),
                             std::max(area.y() + area.height() - size.height(), area.y())};
    xcb_connection_t* connection = x11->connection();
    xcb_configure_window(connection, static_cast<xcb_window_t>(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_flush(connection);
}

} // namespace quarvel
