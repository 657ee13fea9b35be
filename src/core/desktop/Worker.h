// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace quarvel {

// The program's one thread for file work. A disk can take seconds for one operation (a
// network home, a sleeping or busy disk), and the GUI thread must go on scrolling,
// repainting and answering the mouse meanwhile; so opening, locking, writing, syncing,
// renaming and reading the program's files run here, and the GUI thread waits for them in
// the same nested wait as for the network (QuitGate::runNested): timers tick, the menu works
// and a quit is held until the wait is over.
//
// Rules:
// - One per application, made by the application object before any window and ended after
//   the last: jobs run one at a time, in the order they were handed over, so that what one
//   handler writes is on disk before what a later one reads or writes.
// - A job never waits for the GUI thread, the network or another job: it does file work and
//   ends. A job handed over while another one waits (a check started inside another check's
//   wait) runs after it, and cannot be kept waiting by anything but the disk.
// - A job touches nothing of the GUI and nothing that another thread uses while it runs:
//   what it needs is given to it, what it gives back is read once the wait is over.
// - Without a worker (a program without the application object, as the publisher's
//   command) or on the worker's own thread, a job runs at once where it is called.
class Worker {
public:
    Worker();
    // Ends the thread once the jobs handed over have run.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    static Worker* instance();

    // Runs `job` on the worker and waits for it in a nested wait; an exception it throws is
    // thrown again here.
    static void run(const std::function<void()>& job);

    // The same for a job with a result.
    template <typename Job> static auto call(Job&& job) -> std::invoke_result_t<Job&> {
        using Result = std::invoke_result_t<Job&>;
        if constexpr (std::is_void_v<Result>) {
            run(std::forward<Job>(job));
        } else {
            std::optional<Result> result;
            run([&] { result.emplace(job()); });
            // NOLINTNEXTLINE(bugprone-unchecked-optional-access): run() ends once job() set it
            return std::move(*result);
        }
    }

    // Hands `job` to the worker without waiting: it runs after the jobs handed over before
    // it. Its exceptions are dropped; it reports through what it is given.
    static void post(std::function<void()> job);

    // For tests: runs before every job, on the worker's thread; empty: nothing. A disk that
    // answers slowly, or only when the test lets it.
    static void setBeforeEachJob(std::function<void()> hook);

private:
    void loop();
    void enqueue(std::function<void()> job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::function<void()> m_beforeEachJob;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quarvel
