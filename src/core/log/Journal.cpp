// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Journal.h"

#include <QtGlobal>

#include <cstdio>

namespace quarvel::journal {

// Info and above by default; Qt's own default would turn debug on too.
Q_LOGGING_CATEGORY(checks, "quarvel.check", QtInfoMsg)
Q_LOGGING_CATEGORY(network, "quarvel.network", QtInfoMsg)
Q_LOGGING_CATEGORY(desktop, "quarvel.desktop", QtInfoMsg)
Q_LOGGING_CATEGORY(errors, "quarvel.errors", QtInfoMsg)

namespace {

void write(const QLoggingCategory& category, QByteArray line, QtMsgType level) {
    // A pattern the user set is theirs: the line is formatted as Qt formats its own. Without
    // one, the line alone, as the journal has always had it.
    if (qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN")) {
        const QMessageLogContext context(nullptr, 0, nullptr, category.categoryName());
        line = qFormatLogMessage(level, context, QString::fromUtf8(line)).toUtf8();
    }
    line += '\n';
    // One write of the whole line, so that lines from two threads never mix.
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void say(const QLoggingCategory& category, const QByteArray& line, QtMsgType level) {
    if (category.isEnabled(level))
        write(category, line, level);
}

void say(const QLoggingCategory& category, const QString& line, QtMsgType level) {
    if (category.isEnabled(level))
        write(category, line.toUtf8(), level);
}

} // namespace quarvel::journal
