// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

class QObject;
class QString;

namespace quarvel {

// Whether this build can ask assistive technology to announce a message: Qt has the request
// from 6.8 on (QAccessibleAnnouncementEvent); before it, announcePolitely tells nothing.
constexpr bool kCanAnnounce = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

// Asks assistive technology to tell the user `message` on behalf of `source` (a window or
// control with an accessible interface), politely: after what it is saying now, not cutting
// it short. Nothing is asked while no assistive technology listens, nor for an empty message.
void announcePolitely(QObject* source, const QString& message);

} // namespace quarvel
