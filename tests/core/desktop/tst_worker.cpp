// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "TestMain.h"
#include "desktop/Worker.h"

// The program's thread for file work: its jobs run off the caller's thread, one at a time
// in the order they were handed over, while the caller's events go on.
class TestWorker : public QObject {
    Q_OBJECT
private slots:
    void jobsRunOffTheCallersThreadInTheOrderHandedOver() {
        quarvel::Worker worker;
        std::vector<int> order;
        std::thread::id ranOn;
        quarvel::Worker::post([&] { order.push_back(1); });
        quarvel::Worker::post([&] { order.push_back(2); });
        const int three = quarvel::Worker::call([&] {
            ranOn = std::this_thread::get_id();
            order.push_back(3);
            return 3;
        });
        QCOMPARE(three, 3);
        QCOMPARE(order, (std::vector<int>{1, 2, 3}));
        QVERIFY(ranOn != std::this_thread::get_id());
    }

    void anErrorOfAJobReachesItsCaller() {
        quarvel::Worker worker;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, quarvel::Worker::run([] {
                                     throw std::runtime_error("the disk is gone");
                                 }));
        // A job posted without a wait drops its error, and the worker goes on.
        quarvel::Worker::post([] { throw std::runtime_error("dropped"); });
        QCOMPARE(quarvel::Worker::call([] { return 7; }), 7);
    }

    // A job that takes its time (here, until the caller's timer has ticked five times) is
    // waited for with the caller's events going on.
    void theCallersTimersTickWhileAJobRuns() {
        quarvel::Worker worker;
        std::mutex mutex;
        std::condition_variable changed;
        bool ticked = false;
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] {
            if (++ticks < 5)
                return;
            timer.stop();
            const std::lock_guard lock(mutex);
            ticked = true;
            changed.notify_all();
        });
        timer.start(5);
        quarvel::Worker::run([&] {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(30), [&] { return ticked; });
        });
        QCOMPARE(ticks, 5);
    }

    void withoutAWorkerAJobRunsWhereItIsCalled() {
        QVERIFY(quarvel::Worker::instance() == nullptr);
        std::thread::id ranOn;
        quarvel::Worker::run([&] { ranOn = std::this_thread::get_id(); });
        QCOMPARE(ranOn, std::this_thread::get_id());
        int posted = 0;
        quarvel::Worker::post([&] { posted = 1; });
        QCOMPARE(posted, 1);
    }

    // Ended with jobs handed over and not yet run, it runs them first.
    void endingRunsWhatWasHandedOver() {
        std::atomic<int> ran = 0;
        {
            quarvel::Worker worker;
            for (int i = 0; i < 100; ++i)
                quarvel::Worker::post([&] { ++ran; });
        }
        QCOMPARE(ran.load(), 100);
    }
};

QUARVEL_TEST_MAIN(TestWorker)
#include "tst_worker.moc"
