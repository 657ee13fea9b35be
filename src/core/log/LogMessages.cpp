// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LogMessages.h"

#include <QCoreApplication>

namespace quarvel::logmessages {

namespace {
const QLatin1String kLead(" : ");
} // namespace

QString checkingForNewInfo() {
    //: A line of the Log window, after the time of day and " : ".
    return kLead + QCoreApplication::translate("LogMessages", "checking for new info");
}

QString displayingNewInfo() {
    //: A line of the Log window, after the time of day and " : ".
    return kLead + QCoreApplication::translate("LogMessages", "displaying new info");
}

} // namespace quarvel::logmessages
