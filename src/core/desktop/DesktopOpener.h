// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

namespace quarvel {

// What the desktop's default opener is given for a link target, or nothing when the target
// must not be opened. The info file comes over plain HTTP, so anyone on the way can change
// it: only web and mail addresses are opened, never a local file or another program's
// address handler.
// - Blanks and line breaks at both ends are dropped; a target that is then empty, or that
//   holds a control character, opens nothing.
// - An address whose scheme is http, https or mailto (in any case) opens as it is, its
//   scheme written in lower case; something must follow the colon.
// - A bare web address that starts with "www." (in any case) and names more than that
//   opens as http://, as the Windows shell opens it.
// - Anything else opens nothing.
std::optional<QString> desktopTarget(const QString& target);

// Hands what desktopTarget() makes of `target` to the desktop's default opener (xdg-open),
// as one argument and without a shell, and returns without waiting for it. A target that
// must not be opened is dropped without a trace; the outcome is not examined either way.
void openWithDesktop(const QString& target);

} // namespace quarvel
