// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

// The program's lines on standard error, which the desktop session keeps in the user's
// journal. Each line belongs to one of Qt's logging categories, so that Qt's logging rules
// (QT_LOGGING_RULES, the qtlogging.ini files) turn each category and level on or off:
//
//   quarvel.check    how checks for new info went: a failure, and success again; and, at
//                    debug level, each check step by step (started, turned away, waiting for
//                    another ticker's check, deferred, what was stored where, its times)
//   quarvel.network  the connectivity watch: no route, and a route again; and, at debug
//                    level, each request step by step (the route and why, each proxy way
//                    tried, the name lookup, the connection, each relocation, the status
//                    line, the bytes, the desktop's proxy answer)
//   quarvel.desktop  the session around the program: one ticker per display, no display
//   quarvel.errors   an error a handler dropped (the error policy), each reason once
//
// Rules:
// - Info and warning lines are on by default; debug lines (the trace) are off unless asked
//   for: QT_LOGGING_RULES="quarvel.*.debug=true". QT_LOGGING_RULES="quarvel.*=false"
//   silences them all, "quarvel.network=false" one category.
// - A line is its message alone ("quarvel: ..."), the same in every journal, written whole
//   with its line end to standard error and flushed at once, in the order it is said. A
//   QT_MESSAGE_PATTERN that the user set formats it as Qt formats its own (%{time},
//   %{category}, %{type} ...).
// - The lines are written here, not handed to Qt's message handler: a handler installed
//   elsewhere (a test framework's, Qt's own journald or syslog output where it is built in)
//   would put them somewhere else or in other words.
// - No line holds credentials: addresses without their user information, proxies as
//   Proxy::display() names them, anything else that may hold an address through
//   withoutCredentials().
// - Safe from any thread.
namespace quarvel::journal {

Q_DECLARE_LOGGING_CATEGORY(checks)
Q_DECLARE_LOGGING_CATEGORY(network)
Q_DECLARE_LOGGING_CATEGORY(desktop)
Q_DECLARE_LOGGING_CATEGORY(errors)

// Says `line` (without a line end) in `category` at `level`, if the category is on for it.
void say(const QLoggingCategory& category, const QByteArray& line, QtMsgType level = QtInfoMsg);
void say(const QLoggingCategory& category, const QString& line, QtMsgType level = QtInfoMsg);

// One step of the trace, at debug level: `line()` gives its text, and is asked only while
// the category's debug level is on, so that a step costs nothing otherwise.
template <typename Line> void trace(const QLoggingCategory& category, Line&& line) {
    if (category.isDebugEnabled())
        say(category, line(), QtDebugMsg);
}

} // namespace quarvel::journal
