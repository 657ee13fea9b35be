#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>

// A monitor's work area as desktops work it out on X11: the monitor less what docks and
// panels reserve along the edges of the whole desktop (EWMH struts). Everything here is in
// the display server's own pixels, root-window coordinates.
namespace quarvel::desktop {

// What one window reserves (EWMH _NET_WM_STRUT_PARTIAL): a band along each edge of the root
// window, `left` columns wide and so on, over the stretch from start to end (inclusive) of
// that edge. Zero width reserves nothing.
struct Strut {
    int left = 0, right = 0, top = 0, bottom = 0;
    int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
    friend bool operator==(const Strut&, const Strut&) = default;
};

// The strut a window reserves, from its _NET_WM_STRUT_PARTIAL values (12) or, where it has
// none, its _NET_WM_STRUT values (4: whole edges); nothing when neither is well formed.
std::optional<Strut> strutOf(const QList<uint32_t>& partial, const QList<uint32_t>& whole,
                             QSize root);

// The work area of `monitor`: each band that reaches into the monitor moves that edge of its
// work area in, to the band's inner edge. A band that would leave nothing of the monitor is
// taken as a mistake and left out.
QRect workArea(const QRect& monitor, QSize root, const QList<Strut>& struts);

// A monitor's work area `area` bounded further by the window manager's single work area
// `managers` (EWMH _NET_WORKAREA, one rectangle over all monitors) on each edge where that
// reserves more than the struts explain (`explained`: the root window less every strut, as
// window managers work out that rectangle). What is left over is reserved by something that
// is no managed window with a strut, a window manager's own panel (IceWM's taskbar); which
// monitor it stands on is not told, so it bounds this one where it reaches into it. An
// empty `managers`, or one that would leave nothing of the area, changes nothing.
QRect boundedByUnexplained(const QRect& area, const QRect& managers, const QRect& explained);

// The work area that a window manager lists for `monitor` among the work areas it gives per
// monitor (x, y, width, height each, as GNOME's window manager sets _GTK_WORKAREAS_D0 and
// on): the one that lies within the monitor, or nothing.
std::optional<QRect> listedWorkArea(const QRect& monitor, const QList<uint32_t>& listed);

} // namespace quarvel::desktop
