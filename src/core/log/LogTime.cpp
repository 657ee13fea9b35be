// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LogTime.h"

#include <langinfo.h>

namespace quarvel {

QString formatTimeOfDay(const std::tm& time, const QByteArray& format) {
    if (!format.isEmpty()) {
        char buffer[128];
        const size_t length = std::strftime(buffer, sizeof buffer, format.constData(), &time);
        if (length > 0)
            return QString::fromLocal8Bit(buffer, static_cast<qsizetype>(length));
    }
    const int hour = time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(hour)
        .arg(time.tm_min, 2, 10, QLatin1Char('0'))
        .arg(time.tm_sec, 2, 10, QLatin1Char('0'))
        .arg(time.tm_hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString currentLongTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return formatTimeOfDay(local, QByteArray(nl_langinfo(T_FMT)));
}

} // namespace quarvel
