// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMargins>

#include <optional>

class QWindow;

namespace quarvel {

// The frame the window manager has put around `window`, once it manages the window and
// has its frame ready (left, top, right and bottom widths); none while it has not got that
// far. Where the frame is drawn by the platform itself, the platform's frame.
std::optional<QMargins> finishedFrame(QWindow* window);

} // namespace quarvel
