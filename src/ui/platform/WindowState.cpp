// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowState.h"

#include <QGuiApplication>
#include <QScreen>

namespace quarvel {

WorkAreas screenWorkAreas() {
    WorkAreas areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return areas;
    areas.primaryScreen = primary->geometry();
    areas.primaryWorkArea = primary->availableGeometry();
    areas.all.append(areas.primaryWorkArea);
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            areas.all.append(screen->availableGeometry());
    return areas;
}

} // namespace quarvel
