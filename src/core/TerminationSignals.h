#pragma once

#include <QObject>

class QSocketNotifier;

namespace quarvel {

// SIGTERM (the session ending, `kill`) and SIGINT (Ctrl-C in a terminal) as an ordinary
// event: received() is emitted from the event loop, where the program can end the way its
// Exit command does, with exit code 0, instead of dying mid-step. A SIGINT that the
// starting process ignores (a job started in the background) stays ignored. One per
// process; the default actions come back when it is destroyed.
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
};

} // namespace quarvel
