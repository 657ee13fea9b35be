// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

// Fitting a framed window's inside so that the whole window, frame included, fills a given
// box. The frame is what the window manager reports; while it is still making the frame
// (some managers first reparent the window into a 1 × 1 frame and size it later) what it
// reports can be nonsense, and a window fitted to that comes out far too large.
namespace quarvel::frame {

// The inside that makes a window framed by `frame` fill `outer`, or none when `frame`
// cannot be the finished frame of such a window: a side below zero, or a frame that would
// leave less than half of the box each way for the inside. No frame at all fits: the
// inside is then the whole box.
std::optional<QRect> insideOf(const QRect& outer, const QMargins& frame);

// Where to put the inside (of `size`) of a window that will be framed by `frame` when it
// first shows: at `wanted` when the window with its frame lies within `area`; else with its
// frame centred in `area`, and where it is larger, with the frame's top-left corner at the
// area's, so that its title bar and the buttons on it are on the screen.
QPoint placeWithin(QPoint wanted, QSize size, const QMargins& frame, const QRect& area);

// The outer box, frame included, for a window that wants `wanted` and must lie within `area`
// (a work area) and leave `inSight` (a piece of another window that must stay seen and
// reachable: the strip's title strip with its menu button) uncovered. Where `wanted` does,
// `wanted`. Else it keeps as much of its size as it can: no larger than the area, and beside
// `inSight` (above, below, left or right of it within the area) where it would cover it,
// on the side that leaves it the most, each time moved no further from `wanted` than it
// must. An empty `inSight`, or one outside the area, asks nothing.
QRect fitBeside(const QRect& wanted, const QRect& area, const QRect& inSight);

} // namespace quarvel::frame
