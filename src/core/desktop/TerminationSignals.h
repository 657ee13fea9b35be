// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QSocketNotifier;

namespace quarvel {

// SIGTERM (the session ending, `kill`), SIGINT (Ctrl-C in a terminal) and SIGHUP (the
// terminal it was started from closed, or the login that started it ended) as an ordinary
// event: received() is emitted from the event loop, where the program can end the way its
// Exit command does, with exit code 0, instead of dying mid-step. A SIGINT or SIGHUP that
// the starting process ignores (a job started in the background, `nohup`) stays ignored.
// One per process; the default actions come back when it is destroyed.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
    bool m_handlesInterrupt = false;
    bool m_handlesHangUp = false;
};

} // namespace quarvel
