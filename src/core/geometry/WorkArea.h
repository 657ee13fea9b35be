// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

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

// What the desktop tells of the parts of the screen that are reserved, for the current
// workspace.
struct Reservations {
    QSize root;
    QList<Strut> struts;    // what the docks and panels reserve
    QRect managers;         // the window manager's single work area (_NET_WORKAREA); empty: none
    QList<uint32_t> listed; // its work areas per monitor (_GTK_WORKAREAS_Dn); empty: none
};

// The work area of `monitor`, one of `monitorCount`, the primary one where `primary`:
// - the window manager's own word where it gives one for the monitor: the work area it lists
//   for it, or, with one monitor, what of its single work area lies on it;
// - else the monitor less the struts that reach into it, and on the primary monitor of
//   several, bounded further by what the struts do not explain of the window manager's
//   single work area (boundedByUnexplained);
// - and either way no larger than the struts leave of the monitor: where the window
//   manager's word gives more than they do (xfwm4's work area, left at the whole screen
//   after the screen turned and back), the struts are the truth. Where the two would leave
//   nothing between them, the window manager's word holds.
QRect monitorWorkArea(const QRect& monitor, int monitorCount, bool primary,
                      const Reservations& reserved);

} // namespace quarvel::desktop
