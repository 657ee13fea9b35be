// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "desktop/Worker.h"

namespace testing {

// A disk that answers only when the test lets it: while it is held, every job of the
// program's worker waits before it starts, as on a disk that takes its time for each
// operation. Released, and no longer in the way, when it goes.
class HeldDisk {
public:
    HeldDisk() {
        quarvel::Worker::setBeforeEachJob([this] {
            std::unique_lock lock(m_mutex);
            ++m_waiting;
            m_changed.wait(lock, [this] { return !m_held; });
            --m_waiting;
        });
    }
    ~HeldDisk() {
        release();
        quarvel::Worker::setBeforeEachJob({});
    }

    void hold() {
        const std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release() {
        {
            const std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    // Whether a job waits for the disk now.
    bool jobWaiting() const {
        const std::lock_guard lock(m_mutex);
        return m_waiting > 0;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    int m_waiting = 0;
};

// Runs `then` once `condition` holds, asked every 10 ms from the event loop, whatever wait
// it runs in; after `timeoutMs` without it, runs `then` all the same, for the test to find
// out. The poll is over before `then` runs, so `then` may wait itself.
inline void whenTrue(std::function<bool()> condition, std::function<void()> then,
                     int timeoutMs = 10000) {
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [=] {
        *waited += poll->interval();
        if (!condition() && *waited < timeoutMs)
            return;
        poll->stop();
        poll->deleteLater();
        then();
    });
    poll->start(10);
}

} // namespace testing
