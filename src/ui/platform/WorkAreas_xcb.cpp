// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The work areas on X11, worked out as desktops do: the monitors RandR lists, each less the
// struts (EWMH _NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT) that the managed windows reserve,
// or the window manager's own: per monitor where it gives them (_GTK_WORKAREAS_Dn), its
// _NET_WORKAREA where there is one monitor, and with several, what of its _NET_WORKAREA the
// struts do not explain, on the primary monitor; never more than the struts leave. Where the
// window manager sets no work area, every client window on the screen may reserve a strut
// (i3 lists none of its docks).
#include "WindowState.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTimer>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "X11Properties.h"
#include "geometry/WorkArea.h"

namespace {

namespace x11 = quarvel::x11;
using quarvel::desktop::Strut;

xcb_connection_t* connection() {
    // Other platforms may offer the X11 interface too (offscreen does), without a connection.
    auto* native =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

xcb_screen_t* rootScreen(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

struct Monitor {
    QRect geometry; // in the server's pixels
    bool primary = false;
};

// The monitors as RandR (1.5) lists them; the whole root window where it lists none.
QList<Monitor> monitors(xcb_connection_t* c, xcb_window_t root, QSize rootSize) {
    QList<Monitor> result;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        auto* version = xcb_randr_query_version_reply(
            c, xcb_randr_query_version(c, XCB_RANDR_MAJOR_VERSION, XCB_RANDR_MINOR_VERSION),
            nullptr);
        const bool hasMonitors =
            version && (version->major_version > 1 ||
                        (version->major_version == 1 && version->minor_version >= 5));
        std::free(version);
        if (hasMonitors) {
            auto* reply =
                xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr);
            if (reply) {
                for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem;
                     xcb_randr_monitor_info_next(&it))
                    result.append({QRect(it.data->x, it.data->y, it.data->width, it.data->height),
                                   it.data->primary != 0});
                std::free(reply);
            }
        }
    }
    if (result.isEmpty())
        result.append({QRect(QPoint(0, 0), rootSize), true});
    return result;
}

uint32_t currentDesktop(xcb_connection_t* c, xcb_window_t root) {
    const QList<uint32_t> current = x11::values(c, root, x11::atom(c, "_NET_CURRENT_DESKTOP"));
    return current.isEmpty() ? 0 : current.first();
}

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> Owned<Reply> owned(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

// The client windows on the screen as ICCCM finds them: each viewable child of the root
// that carries WM_STATE, or else the child of it (the frame a window manager put around the
// window) that does. The requests of each step go out together.
QList<xcb_window_t> shownClients(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t wmState = x11::atom(c, "WM_STATE");
    const auto childrenOf = [c](const QList<xcb_window_t>& parents) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        for (const xcb_window_t parent : parents)
            cookies.push_back(xcb_query_tree(c, parent));
        QList<xcb_window_t> children;
        for (const auto cookie : cookies)
            if (const auto tree = owned(xcb_query_tree_reply(c, cookie, nullptr))) {
                const xcb_window_t* first = xcb_query_tree_children(tree.get());
                children.append(
                    QList<xcb_window_t>(first, first + xcb_query_tree_children_length(tree.get())));
            }
        return children;
    };
    const auto viewable = [c](const QList<xcb_window_t>& windows) {
        std::vector<xcb_get_window_attributes_cookie_t> cookies;
        for (const xcb_window_t window : windows)
            cookies.push_back(xcb_get_window_attributes(c, window));
        QList<xcb_window_t> shown;
        for (qsizetype i = 0; i < windows.size(); ++i)
            if (const auto attributes =
                    owned(xcb_get_window_attributes_reply(c, cookies[size_t(i)], nullptr));
                attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                shown.append(windows[i]);
        return shown;
    };
    // Splits `windows` into those that carry WM_STATE and those that do not.
    const auto withState = [c, wmState](const QList<xcb_window_t>& windows,
                                        QList<xcb_window_t>* without) {
        std::vector<xcb_get_property_cookie_t> cookies;
        for (const xcb_window_t window : windows)
            cookies.push_back(
                xcb_get_property(c, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 1));
        QList<xcb_window_t> with;
        for (qsizetype i = 0; i < windows.size(); ++i) {
            const auto reply = owned(xcb_get_property_reply(c, cookies[size_t(i)], nullptr));
            if (reply && reply->type != XCB_ATOM_NONE)
                with.append(windows[i]);
            else if (without)
                without->append(windows[i]);
        }
        return with;
    };
    QList<xcb_window_t> frames;
    QList<xcb_window_t> clients = withState(viewable(childrenOf({root})), &frames);
    clients.append(withState(viewable(childrenOf(frames)), nullptr));
    return clients;
}

// The windows whose struts count: the managed windows the window manager lists and, with
// `alsoUnlisted`, every client window on the screen (i3 lists no docks, i3bar among them).
QList<xcb_window_t> strutWindows(xcb_connection_t* c, xcb_window_t root, bool alsoUnlisted) {
    QList<xcb_window_t> windows;
    for (const uint32_t client : x11::values(c, root, x11::atom(c, "_NET_CLIENT_LIST")))
        windows.append(client);
    if (alsoUnlisted)
        for (const xcb_window_t client : shownClients(c, root))
            if (!windows.contains(client))
                windows.append(client);
    return windows;
}

// What `windows` reserve on the current workspace: a window that the window manager keeps on
// another one reserves nothing here.
QList<Strut> struts(xcb_connection_t* c, xcb_window_t root, QSize rootSize,
                    const QList<xcb_window_t>& windows) {
    constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
    const xcb_atom_t partialName = x11::atom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t wholeName = x11::atom(c, "_NET_WM_STRUT");
    const xcb_atom_t desktopName = x11::atom(c, "_NET_WM_DESKTOP");
    const uint32_t current = currentDesktop(c, root);
    QList<Strut> result;
    for (const xcb_window_t window : windows) {
        const auto strut = quarvel::desktop::strutOf(x11::values(c, window, partialName),
                                                     x11::values(c, window, wholeName), rootSize);
        if (!strut)
            continue;
        const QList<uint32_t> desktop = x11::values(c, window, desktopName);
        if (!desktop.isEmpty() && desktop.first() != kAllDesktops && desktop.first() != current)
            continue;
        result.append(*strut);
    }
    return result;
}

// The window manager's work area of the current desktop, if it sets one.
QRect managersWorkArea(xcb_connection_t* c, xcb_window_t root) {
    const QList<uint32_t> all = x11::values(c, root, x11::atom(c, "_NET_WORKAREA"));
    const qsizetype at = 4 * qsizetype(currentDesktop(c, root));
    if (all.size() < at + 4)
        return {};
    return QRect(int(all[at]), int(all[at + 1]), int(all[at + 2]), int(all[at + 3]));
}

// The work areas the window manager gives per monitor for the current desktop, where it
// says it does (GNOME's does, as _GTK_WORKAREAS_D0 and on; its top bar is no window and
// reserves no strut).
xcb_atom_t perMonitorName(xcb_connection_t* c, xcb_window_t root) {
    const QByteArray name = "_GTK_WORKAREAS_D" + QByteArray::number(currentDesktop(c, root));
    return x11::atom(c, name.constData());
}
QList<uint32_t> managersWorkAreasPerMonitor(xcb_connection_t* c, xcb_window_t root) {
    const QList<uint32_t> supported = x11::values(c, root, x11::atom(c, "_NET_SUPPORTED"));
    if (!supported.contains(x11::atom(c, "_GTK_WORKAREAS")))
        return {};
    return x11::values(c, root, perMonitorName(c, root));
}

// From the server's pixels to Qt's: a screen's top-left corner is the same in both, its
// size is divided by the screen's device pixel ratio and rounded, as Qt rounds the screen's
// own size, so that an edge shared with the screen comes out where Qt has the screen's.
QRect toQt(const QRect& native, const QRect& monitor) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().topLeft() != monitor.topLeft())
            continue;
        const qreal ratio = screen->devicePixelRatio();
        if (ratio == 1.0)
            return native;
        const QPoint offset = (QPointF(native.topLeft() - monitor.topLeft()) / ratio).toPoint();
        return QRect(monitor.topLeft() + offset, (QSizeF(native.size()) / ratio).toSize());
    }
    return native;
}

// Follows what changes the work areas beyond Qt's screens: the struts of every managed
// window, and of every client window on the screen where the window manager sets no work
// area, the list of managed windows, the windows that come onto the screen and go, the
// window manager's work areas and the current desktop. A change is looked at a moment later, once a
// burst of them has passed, and reported only when the work areas came out different.
class WorkAreaWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit WorkAreaWatch(xcb_connection_t* c)
        : QObject(qGuiApp), m_connection(c), m_root(rootScreen(c)->root),
          m_clientList(x11::atom(c, "_NET_CLIENT_LIST")), m_workArea(x11::atom(c, "_NET_WORKAREA")),
          m_currentDesktop(x11::atom(c, "_NET_CURRENT_DESKTOP")),
          m_partial(x11::atom(c, "_NET_WM_STRUT_PARTIAL")), m_whole(x11::atom(c, "_NET_WM_STRUT")) {
        m_settle.setSingleShot(true);
        m_settle.setInterval(50);
        connect(&m_settle, &QTimer::timeout, this, [this] { look(); });
        selectPropertyChanges(m_root);
        watchClients();
        m_perMonitor = perMonitorName(c, m_root);
        m_last = quarvel::workAreas();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~WorkAreaWatch() override {
        if (auto* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    void add(QObject* context, std::function<void()> changed) {
        m_watchers.push_back({context, std::move(changed)});
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_PROPERTY_NOTIFY)
            return m_screenWindowsWatched && screenWindowChanged(kind, event);
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == m_root) {
            // Whether the window manager sets a work area tells which windows' struts count.
            if (notify->atom == m_clientList || notify->atom == m_workArea)
                clientsMayHaveChanged();
            else if (notify->atom == m_currentDesktop || notify->atom == m_perMonitor) {
                m_settle.start();
            }
        } else if (notify->atom == m_partial || notify->atom == m_whole) {
            m_settle.start();
        }
        return false;
    }

private:
    // What is heard of the root's children while they are watched: a window that comes onto
    // the screen or goes is looked at. The rest was heard only for this watch, and is kept
    // from Qt, which takes any ConfigureNotify heard on the root as one of the root's own
    // and reads the screens anew.
    bool screenWindowChanged(uint8_t kind, const xcb_generic_event_t* event) {
        const auto onRoot = [this](xcb_window_t heardOn, xcb_window_t window) {
            return heardOn == m_root && window != m_root;
        };
        switch (kind) {
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (onRoot(e->event, e->window))
                clientsMayHaveChanged();
            return false;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            if (onRoot(e->event, e->window))
                clientsMayHaveChanged();
            return false;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (onRoot(e->event, e->window))
                clientsMayHaveChanged();
            return false;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            return onRoot(e->event, e->window);
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            return onRoot(e->event, e->window);
        }
        case XCB_GRAVITY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_gravity_notify_event_t*>(event);
            return onRoot(e->event, e->window);
        }
        case XCB_CIRCULATE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_circulate_notify_event_t*>(event);
            return onRoot(e->event, e->window);
        }
        default:
            return false;
        }
    }

    void clientsMayHaveChanged() {
        m_clientsChanged = true;
        m_settle.start();
    }

    // Where the window manager sets no work area, every client window on the screen may
    // reserve a strut, and those come and go unlisted: the root's children are watched then.
    void watchScreenWindows(bool watched) {
        if (watched == m_screenWindowsWatched)
            return;
        auto* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr);
        if (!attributes)
            return;
        uint32_t mask = attributes->your_event_mask;
        std::free(attributes);
        if (watched)
            mask |= XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        else
            mask &= ~uint32_t(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_screenWindowsWatched = watched;
    }

    // Adds property changes to what this program hears of a window, keeping what it hears
    // already (Qt listens to the root window too).
    void selectPropertyChanges(xcb_window_t window) {
        auto* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        if (!attributes)
            return; // gone already
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(attributes);
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    }

    // Any window whose struts count may reserve a strut at any time: listen to each new one.
    void watchClients() {
        const bool unlisted = managersWorkArea(m_connection, m_root).isEmpty();
        watchScreenWindows(unlisted);
        const QList<xcb_window_t> clients = strutWindows(m_connection, m_root, unlisted);
        QSet<uint32_t> now(clients.begin(), clients.end());
        for (const uint32_t client : clients)
            if (!m_clients.contains(client))
                selectPropertyChanges(client);
        m_clients = std::move(now);
        xcb_flush(m_connection);
    }

    void look() {
        if (std::exchange(m_clientsChanged, false))
            watchClients();
        m_perMonitor = perMonitorName(m_connection, m_root); // the current desktop's
        const quarvel::WorkAreas now = quarvel::workAreas();
        if (now.primaryScreen == m_last.primaryScreen &&
            now.primaryWorkArea == m_last.primaryWorkArea && now.all == m_last.all)
            return;
        m_last = now;
        std::erase_if(m_watchers, [](const Watcher& w) { return w.context.isNull(); });
        const auto watchers = m_watchers; // a watcher may add another
        for (const Watcher& watcher : watchers)
            if (watcher.context)
                watcher.changed();
    }

    struct Watcher {
        QPointer<QObject> context;
        std::function<void()> changed;
    };

    xcb_connection_t* const m_connection;
    const xcb_window_t m_root;
    const xcb_atom_t m_clientList, m_workArea, m_currentDesktop, m_partial, m_whole;
    xcb_atom_t m_perMonitor = XCB_ATOM_NONE;
    QTimer m_settle;
    QSet<uint32_t> m_clients;
    bool m_clientsChanged = false;
    bool m_screenWindowsWatched = false;
    quarvel::WorkAreas m_last;
    std::vector<Watcher> m_watchers;
};

const char* const kWatchName = "quarvel-work-area-watch";

} // namespace

namespace quarvel {

namespace {
WorkAreas readWorkAreas(bool inQtPixels) {
    xcb_connection_t* c = connection();
    if (!c)
        return screenWorkAreas();
    const xcb_window_t root = rootScreen(c)->root;
    // The root's size now: the one the connection began with is out of date once RandR has
    // changed the screen, and struts count from the root's edges.
    QSize rootSize(rootScreen(c)->width_in_pixels, rootScreen(c)->height_in_pixels);
    if (const auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr)))
        rootSize = QSize(geometry->width, geometry->height);

    const QList<Monitor> all = monitors(c, root, rootSize);
    // The primary monitor is the one Qt takes for its primary screen; RandR's own mark, or
    // the first, where Qt's cannot be matched.
    qsizetype primary = -1;
    if (const QScreen* qtPrimary = QGuiApplication::primaryScreen())
        for (qsizetype i = 0; i < all.size() && primary < 0; ++i)
            if (all[i].geometry.topLeft() == qtPrimary->geometry().topLeft())
                primary = i;
    for (qsizetype i = 0; i < all.size() && primary < 0; ++i)
        if (all[i].primary)
            primary = i;
    if (primary < 0)
        primary = 0;

    // The window manager knows of reservations that are no window's struts (a shell's own
    // bars): its work area per monitor is taken where it gives one, and with one monitor its
    // work area is that monitor's. With several, that is one rectangle over all of them,
    // which says nothing about each: only what the struts do not explain of it bounds the
    // primary monitor's work area, where the strip docks (IceWM's taskbar is no managed
    // window and sets no strut; only its _NET_WORKAREA tells of it). Where it sets no work
    // area at all, the struts of every window on the screen tell (i3's bar).
    desktop::Reservations reserved;
    reserved.root = rootSize;
    reserved.managers = managersWorkArea(c, root);
    reserved.listed = managersWorkAreasPerMonitor(c, root);
    reserved.struts = struts(c, root, rootSize, strutWindows(c, root, reserved.managers.isEmpty()));

    WorkAreas areas;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QRect monitor = all[i].geometry;
        const QRect area =
            desktop::monitorWorkArea(monitor, int(all.size()), i == primary, reserved);
        const auto inPixels = [&](const QRect& rect) {
            return inQtPixels ? toQt(rect, monitor) : rect;
        };
        if (i == primary) {
            areas.primaryScreen = inPixels(monitor);
            areas.primaryWorkArea = inPixels(area);
            areas.all.prepend(areas.primaryWorkArea);
        } else {
            areas.all.append(inPixels(area));
        }
    }
    return areas;
}
} // namespace

WorkAreas workAreas() {
    return readWorkAreas(true);
}

std::optional<WorkAreas> workAreasInDisplayPixels() {
    if (!connection())
        return std::nullopt;
    return readWorkAreas(false);
}

void watchWorkAreas(QObject* context, std::function<void()> changed) {
    xcb_connection_t* c = connection();
    if (!c || !context)
        return;
    auto* watch = static_cast<WorkAreaWatch*>(
        qGuiApp->findChild<QObject*>(QLatin1String(kWatchName), Qt::FindDirectChildrenOnly));
    if (!watch) {
        watch = new WorkAreaWatch(c);
        watch->setObjectName(QLatin1String(kWatchName));
    }
    watch->add(context, std::move(changed));
}

} // namespace quarvel
