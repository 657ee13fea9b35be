// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>

namespace quarvel {

// The time of day in the user's long time format: `format` is a strftime format as the
// user's LC_TIME gives it (nl_langinfo(T_FMT)). Where there is no usable format, the
// fallback is a 12-hour clock without a leading zero, ":" between the parts and "am" or
// "pm" after a blank: "2:05:09 pm".
QString formatTimeOfDay(const std::tm& time, const QByteArray& format);

// The current local time in the user's long time format, the format read anew each time.
QString currentLongTime();

} // namespace quarvel
