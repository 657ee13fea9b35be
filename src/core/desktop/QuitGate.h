// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QEventLoop;

namespace quarvel {

// Qt's quit ends every running event loop, the nested ones included, so a quit taken
// while a download waits for its server would cut that request short. The gate watches
// the application's quit requests and holds any that arrives while a nested wait runs;
// once the outermost wait is over, the held request is posted again and carried out by
// the main loop.
class QuitGate : public QObject {
    Q_OBJECT
public:
    // Installs the gate on the running application; one per application.
    explicit QuitGate(QObject* parent = nullptr);
    ~QuitGate() override;

    static QuitGate* instance();

    // Marks a nested wait for as long as it lives.
    class NestedWait {
    public:
        NestedWait();
        ~NestedWait();
        NestedWait(const NestedWait&) = delete;
        NestedWait& operator=(const NestedWait&) = delete;
    };

    // Runs `loop` as a nested wait and returns its exit code.
    static int runNested(QEventLoop& loop);

    // Whether a quit is held until the nested waits are over: a wait that can give up
    // without losing anything (one for another program) ends early then.
    static bool quitHeld();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enter();
    void leave();

    int m_depth = 0;
    bool m_held = false;
    bool m_posted = false; // a held quit was posted again and is not taken yet
};

} // namespace quarvel
