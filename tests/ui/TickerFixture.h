// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>
#include <QUrl>

#include "logwindow/log.h"
#include "net/InfoUrl.h"
#include "windows/client.h"

namespace testing {

// A ticker window on its own, for tests of its look and its handlers: no timer runs.
inline const quarvel::TickerDependencies kQuietTicker{.startTimers = false};

// The program's three windows as start-up makes them, with the ticker's outside world in
// the test's hands: no timer runs unless asked for, the connectivity test answers `online`,
// and the links the ticker opens are noted in `opened` instead of reaching the desktop.
struct TickerOptions {
    QUrl infoUrl = QUrl(QString::fromUtf8(builtInInfoUrl())); // a closed loopback port
    bool startTimers = false;
};

class TickerFixture {
public:
    explicit TickerFixture(TickerOptions options = {})
        : m_windows({.infoUrl = options.infoUrl,
                     .isConnected =
                         [this](const QUrl&) {
                             return quarvel::Reach{online, online ? QStringLiteral("a test's route")
                                                                  : QStringLiteral("a test's cut")};
                         },
                     .openTarget = [this](const QString& target) { opened.append(target); },
                     .startTimers = options.startTimers}) {}

    bool online = true;
    QStringList opened;

    TTickerForm& form() const { return m_windows.ticker(); }
    TForm1& settings() const { return m_windows.settings(); }
    TlogForm& log() const { return m_windows.log(); }

    // The log's messages in order, each without the time in front of it.
    QStringList logMessages() const {
        QStringList messages;
        for (const QString& line : log().Memo1->toPlainText().split(u'\n', Qt::SkipEmptyParts))
            messages.append(line.mid(line.indexOf(QLatin1String(" : "))));
        return messages;
    }

private:
    quarvel::Windows m_windows;
};

} // namespace testing
