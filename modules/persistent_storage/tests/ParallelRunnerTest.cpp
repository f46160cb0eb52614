/*
 * Runs batches of counting jobs through ParallelRunner and checks the counts as soon as RunAll
 * returns, so the call has to block until its whole batch is done. The batches cover jobs that
 * need each other to be running, more jobs than helpers, and a runner without helpers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "persistent_storage/implementation/ParallelRunner.h"

using qmodules::persistent_storage::ParallelRunner;

TEST(ParallelRunner, Hello) {
    ParallelRunner runner(3);
    std::atomic<int> ran = 0;
    runner.RunAll({[&] { ++ran; }, [&] { ++ran; }});
    EXPECT_EQ(ran, 2);
}

TEST(ParallelRunner, RunsTheJobsSideBySideAndEveryOneOnce) {
    // Each job waits until all have started: they only end if they run at the same time.
    for (std::size_t count : {2u, 4u, 8u}) {
        SCOPED_TRACE(count);
        // Seven helpers are enough for eight simultaneous jobs only if the calling thread runs one
        // as well.
        ParallelRunner runner(7);
        std::mutex mutex;
        std::condition_variable allStarted;
        std::size_t started = 0;
        std::vector<int> runs(count, 0);
        std::vector<std::function<void()>> jobs;
        for (std::size_t i = 0; i < count; ++i) {
            jobs.emplace_back([&, i] {
                std::unique_lock lock(mutex);
                ++runs[i];
                ++started;
                allStarted.notify_all();
                // Waiting releases the mutex so that other jobs can start. Run one after another,
                // the first job would sit out its 20 seconds and break the 10-second bound below
                // instead of hanging.
                allStarted.wait_for(lock, std::chrono::seconds(20), [&] { return started == count; });
            });
        }
        const auto start = std::chrono::steady_clock::now();
        runner.RunAll(jobs);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(runs, std::vector<int>(count, 1));
    }
}

TEST(ParallelRunner, MoreJobsThanHelpersWaitForAFreeOne) {
    ParallelRunner runner(2);
    std::atomic<int> ran = 0;
    std::vector<std::function<void()>> jobs(25, [&] { ++ran; });
    for (int round = 0; round < 3; ++round) runner.RunAll(jobs);
    // One runner serves three batches of 25, giving 75.
    EXPECT_EQ(ran, 75);
    ParallelRunner none(0);  // without helpers, the caller runs them all
    none.RunAll(jobs);
    EXPECT_EQ(ran, 100);
}
