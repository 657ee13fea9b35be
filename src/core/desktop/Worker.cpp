// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Worker.h"

#include <QEventLoop>
#include <QMetaObject>

#include <memory>

#include "QuitGate.h"

namespace quarvel {
namespace {
Worker* g_worker = nullptr;
}

Worker::Worker() {
    Q_ASSERT(g_worker == nullptr);
    m_thread = std::thread([this] { loop(); });
    g_worker = this;
}

Worker::~Worker() {
    g_worker = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

Worker* Worker::instance() {
    return g_worker;
}

void Worker::enqueue(std::function<void()> job) {
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void Worker::loop() {
    for (;;) {
        std::function<void()> job;
        std::function<void()> before;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and nothing is left to do
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            before = m_beforeEachJob;
        }
        if (before)
            before();
        job();
    }
}

void Worker::run(const std::function<void()>& job) {
    Worker* worker = g_worker;
    if (!worker || std::this_thread::get_id() == worker->m_thread.get_id()) {
        job();
        return;
    }
    // What the job and the waiting thread share. The loop is known to the job only while it
    // runs, so that the job's "done" never reaches a loop that is gone.
    struct Wait {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        QEventLoop* loop = nullptr;
        std::exception_ptr error;
    };
    const auto wait = std::make_shared<Wait>();
    worker->enqueue([wait, &job] {
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(wait->mutex);
        wait->error = error;
        wait->done = true;
        if (wait->loop)
            QMetaObject::invokeMethod(wait->loop, "quit", Qt::QueuedConnection);
        wait->ended.notify_all();
    });
    QEventLoop loop;
    bool waiting = false;
    {
        const std::lock_guard lock(wait->mutex);
        if (!wait->done) {
            wait->loop = &loop;
            waiting = true;
        }
    }
    if (waiting)
        QuitGate::runNested(loop);
    std::unique_lock lock(wait->mutex);
    wait->loop = nullptr;
    // A loop ended from outside, as when the application is being torn down, still leaves
    // the job its caller's data until it is over.
    wait->ended.wait(lock, [&wait] { return wait->done; });
    if (wait->error)
        std::rethrow_exception(wait->error);
}

void Worker::post(std::function<void()> job) {
    Worker* worker = g_worker;
    const auto guarded = [job = std::move(job)] {
        try {
            job();
        } catch (...) { // NOLINT(bugprone-empty-catch): dropped, as post() promises
        }
    };
    if (!worker || std::this_thread::get_id() == worker->m_thread.get_id())
        return guarded();
    worker->enqueue(guarded);
}

void Worker::setBeforeEachJob(std::function<void()> hook) {
    Worker* worker = g_worker;
    if (!worker)
        return;
    const std::lock_guard lock(worker->m_mutex);
    worker->m_beforeEachJob = std::move(hook);
}

} // namespace quarvel
