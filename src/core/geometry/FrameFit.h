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

} // namespace quarvel::frame
