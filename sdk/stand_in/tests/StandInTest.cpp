/*
 * Checks the recorder on a file system that can be made to fail, and the worker with real threads
 * and delays. Two recorder tests compare exact outbox text, so they also fix the order of the JSON
 * keys. The worker tests call WaitIdle or Stop before reading results, so no job is still changing
 * them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log/DebugLog.h"
#include "engine/platform/FaultInjectingFileSystem.h"
#include "stand_in/CallRecorder.h"
#include "stand_in/Worker.h"

using namespace std::chrono_literals;
using engine::platform::FaultInjectingFileSystem;
using sdk::stand_in::CallRecorder;
using sdk::stand_in::Worker;

TEST(StandIn, Hello) {
    auto fs = std::make_shared<FaultInjectingFileSystem>();
    CallRecorder recorder("ad_mediation", fs, "/data");
    // As the first record it gets seq 1, and its argument follows the three fixed keys because
    // ordered_json keeps insertion order.
    recorder.RecordCall("loadInterstitial", {{"adUnitId", "unit-1"}});
    EXPECT_EQ(recorder.CallCount("loadInterstitial"), 1);
    EXPECT_EQ(fs->ReadAll("/data/outbox/ad_mediation.jsonl"),
              "{\"seq\":1,\"kind\":\"call\",\"name\":\"loadInterstitial\",\"adUnitId\":\"unit-1\"}\n");
}

TEST(StandIn, OutboxKeepsEveryEntryInOrderAndOnlyAPrefixOfSecrets) {
    auto fs = std::make_shared<FaultInjectingFileSystem>();
    CallRecorder recorder("ad_quality", fs, "/data/");
    // Only appKey is listed as secret, so the file gets its first four characters and "...", while
    // testMode is written whole.
    recorder.RecordCall("initialize", {{"appKey", "abcdef123456"}, {"testMode", true}}, {"appKey"});
    recorder.RecordCallback("initSuccess");
    const auto lines = fs->ReadAllLines(recorder.OutboxPath());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[0],
        "{\"seq\":1,\"kind\":\"call\",\"name\":\"initialize\",\"appKey\":\"abcd...\",\"testMode\":true}");
    EXPECT_EQ(lines[1], "{\"seq\":2,\"kind\":\"callback\",\"name\":\"initSuccess\"}");
    // Tests see what the library was really given.
    EXPECT_EQ(recorder.Calls("initialize").at(0).arguments["appKey"], "abcdef123456");
    EXPECT_EQ(recorder.Callbacks("initSuccess").size(), 1u);
}

TEST(StandIn, AFailingOutboxIsReportedOnceAndRecordingGoesOn) {
    auto fs = std::make_shared<FaultInjectingFileSystem>();
    CallRecorder recorder("ad_mediation", fs, "/data");
    engine::log::ScopedLogCapture log;
    fs->InjectFault(1, FaultInjectingFileSystem::FaultKind::Crash);
    recorder.RecordCall("a");
    recorder.RecordCall("b");
    // Both entries are in memory because AppendLine catches the write error before Record stores
    // the entry.
    EXPECT_EQ(recorder.Entries().size(), 2u);
    int warnings = 0;
    for (const auto& e : log.Entries()) warnings += e.type == engine::log::LogType::Warning;
    EXPECT_EQ(warnings, 1);
}

TEST(StandIn, WorkerRunsJobsOnItsThreadByDueTimeThenSchedulingOrder) {
    Worker worker;
    std::mutex mutex;
    std::vector<int> order;
    // Atomic because the worker thread writes it and the test thread reads it.
    std::atomic<bool> offCaller{true};
    const auto caller = std::this_thread::get_id();
    auto job = [&](int n) {
        return [&, n] {
            if (std::this_thread::get_id() == caller) offCaller = false;
            std::lock_guard lock(mutex);
            order.push_back(n);
        };
    };
    // Scheduled first but due 50 ms later, so it runs last. The other three are due at the moment
    // of their own Schedule call, and if two of those times are equal the scheduling number
    // decides, which gives 1, 2, 0, 3.
    worker.Schedule(0.05, job(3));
    worker.Schedule(0, job(1));
    worker.Schedule(0, job(2));
    worker.Schedule(-1, job(0));  // late: counts as now, after the earlier ones due now
    ASSERT_TRUE(worker.WaitIdle(5s));
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 3}));
    EXPECT_TRUE(offCaller);
}

TEST(StandIn, WorkerStopDropsWaitingJobsAndIgnoresLaterOnes) {
    std::atomic<int> ran{0};
    Worker worker;
    EXPECT_EQ(worker.ThreadId(), std::thread::id()) << "no thread before the first job";
    // Starts the thread, which then waits for a due time 30 seconds away. Stop has to wake it
    // rather than wait that long, and the job is dropped without running.
    worker.Schedule(30, [&] { ++ran; });
    worker.Stop();
    // Schedule returns early once stopped, so nothing is queued and the worker stays idle.
    worker.Schedule(0, [&] { ++ran; });
    EXPECT_TRUE(worker.IsIdle());
    EXPECT_EQ(ran, 0);
}
