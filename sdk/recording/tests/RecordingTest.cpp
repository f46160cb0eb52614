#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/DebugLog.h"
#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/testing/TestLoop.h"
#include "sdk/recording/CallRecorder.h"
#include "sdk/recording/CallbackWorker.h"

using namespace sdk::recording;
using engine::platform::FaultInjectingFileSystem;
using Json = nlohmann::ordered_json;

TEST(Recording, Hello) {
    auto fs = std::make_shared<FaultInjectingFileSystem>();
    CallRecorder recorder(fs, CallRecorder::OutboxPath("/data", "attribution"));
    recorder.Record("initSdk", {{"appToken", "abcdef123456"}, {"environment", "production"}}, {"appToken"});
    // No secrets are named here, so the event token reaches the outbox whole, as the last check of
    // this test expects.
    recorder.Record("trackEvent", {{"eventToken", "w4tch3"}});

    ASSERT_EQ(recorder.Calls().size(), 2u);
    EXPECT_EQ(recorder.Calls("initSdk")[0].Arguments["appToken"], "abcdef123456");  // whole in memory
    auto lines = fs->ReadAllLines("/data/sdk_outbox/attribution.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    Json first = Json::parse(lines[0]);
    EXPECT_EQ(first["seq"], 1);
    EXPECT_EQ(first["call"], "initSdk");
    EXPECT_EQ(first["args"].dump(), "{\"appToken\":\"abcd...\",\"environment\":\"production\"}");
    // The clock is the real one in this test, so only the type of the time can be checked.
    EXPECT_TRUE(first["time"].is_number_integer());
    EXPECT_EQ(Json::parse(lines[1])["args"]["eventToken"], "w4tch3");
}

TEST(Recording, SecretsShowOnlyAShortPrefix) {
    struct Case {
        const char* secret;
        const char* shown;
    };
    // A short secret shows none of itself: its prefix would be all of it.
    for (const Case& c : {Case{"", ""}, Case{"a", "..."}, Case{"abcd", "..."}, Case{"abcde", "abcd..."},
                          Case{"0123456789abcdef", "0123..."}}) {
        EXPECT_EQ(CallRecorder::Redact(c.secret), c.shown) << c.secret;
    }
}

TEST(Recording, TheOutboxCutsSecretsAtEveryDepthAndKeepsThemWholeInMemory) {
    auto fs = std::make_shared<FaultInjectingFileSystem>();
    CallRecorder recorder(fs, CallRecorder::OutboxPath("/data", "attribution"));
    const Json arguments = {
        {"appToken", "abc"},
        {"config", {{"appToken", "abcdef123456"}, {"level", "info"}, {"ids", {{{"userId", 12345}}}}}},
        {"userId", {{"kind", "device"}, {"value", "d3v1c3"}}},
        {"pushToken", nullptr},
        {"eventToken", "w4tch3"}};
    recorder.Record("initSdk", arguments, {"appToken", "userId", "pushToken"});
    EXPECT_EQ(recorder.Calls("initSdk")[0].Arguments, arguments);
    const auto lines = fs->ReadAllLines("/data/sdk_outbox/attribution.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Json::parse(lines[0])["args"].dump(),
              R"({"appToken":"...","config":{"appToken":"abcd...","level":"info","ids":[{"userId":"..."}]},)"
              R"("userId":"...","pushToken":null,"eventToken":"w4tch3"})");
}

TEST(Recording, AnOutboxThatCannotBeWrittenIsReportedOnceAndCallsAreStillKept) {
    auto fs = std::make_shared<FaultInjectingFileSystem>();
    fs->SetHook([](const FaultInjectingFileSystem::Call& call) {
        // Only appends fail; creating the folder still works, so both calls get as far as the
        // write and fail there.
        if (call.op == "Append") throw engine::platform::FileSystemError("read-only");
    });
    engine::log::ScopedLogCapture log;
    CallRecorder recorder(fs, "/data/sdk_outbox/consent.jsonl");
    EXPECT_NO_THROW(recorder.Record("a"));
    EXPECT_NO_THROW(recorder.Record("b"));
    EXPECT_EQ(recorder.Calls().size(), 2u);
    int warnings = 0;
    for (const auto& e : log.Entries())
        warnings += e.message.find("cannot be written: read-only") != std::string::npos;
    // Two failed writes but one warning, since the recorder remembers that it has reported.
    EXPECT_EQ(warnings, 1);
}

TEST(Recording, TheWorkerRunsJobsOnItsOwnThreadInTheOrderTheyFallDue) {
    std::mutex mutex;
    std::vector<std::string> order;
    std::atomic<bool> onOtherThread = true;
    const auto main = std::this_thread::get_id();
    CallbackWorker worker;
    auto job = [&](std::string name) {
        // The name is captured by copy because the parameter is gone once the outer lambda
        // returns; the test's own variables outlive the worker and are captured by reference.
        return [&, name] {
            onOtherThread = onOtherThread && std::this_thread::get_id() != main;
            std::lock_guard lock(mutex);
            order.push_back(name);
        };
    };
    // Posted first but due 30 ms later, so it must run last: due time counts before posting order.
    worker.Post(job("late"), std::chrono::milliseconds(30));
    worker.Post(job("first"));
    worker.Post(job("second"));
    // The inner job is posted while this one runs, so it falls due after "second" yet well before
    // the delayed one.
    worker.Post([&] { worker.Post(job("from a job")); });
    worker.Post([] { throw std::runtime_error("reported, not fatal"); });
    // Also waits for the delayed job and the one posted from a job, so order can be read
    // afterwards without the lock.
    worker.WaitIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "from a job", "late"}));
    EXPECT_TRUE(onOtherThread);
}

TEST(Recording, DestroyingTheWorkerDropsWhatHasNotRun) {
    std::atomic<int> runs = 0;
    {
        CallbackWorker worker;
        worker.Post([&] { ++runs; });
        worker.WaitIdle();
        // Due in an hour, so it is still queued when the block ends; the destructor must discard
        // it without waiting, and the count stays at 1.
        worker.Post([&] { ++runs; }, std::chrono::hours(1));
    }
    EXPECT_EQ(runs, 1);
    // A job may drop the last owner of its own worker.
    auto owned = std::make_shared<std::unique_ptr<CallbackWorker>>(std::make_unique<CallbackWorker>());
    std::atomic<bool> done = false;
    (*owned)->Post([owned, &done] {
        // Runs the worker's destructor on the worker's own thread, which must detach instead of
        // join. Setting done afterwards shows that the job still runs to its end.
        owned->reset();
        done = true;
    });
    while (!done) std::this_thread::yield();
}

TEST(Recording, OnTheGamesClockJobsFallDueWithTheFramesAndTheFrameWaitsForThem) {
    engine::testkit::TestLoop loop;
    CallbackWorker worker;
    worker.SetFollowsGameClock(true);
    std::mutex mutex;
    std::vector<std::string> ran;  // "<name> at frame <n>", as the job saw the main thread's frame
    std::atomic<std::int64_t> frame = 0;
    auto note = [&](const std::string& name) {
        std::lock_guard lock(mutex);
        ran.push_back(name + " at frame " + std::to_string(frame.load()));
    };
    std::thread::id ranOn;
    worker.Post(
        [&] {
            ranOn = std::this_thread::get_id();
            note("first");
            worker.Post([&] { note("second"); }, std::chrono::milliseconds(100));  // counts from now
        },
        std::chrono::milliseconds(100));
    worker.Post([&] { note("at once"); });
    for (int i = 1; i <= 20; ++i) {
        frame = i;
        loop.RunFrames(1);
    }
    std::lock_guard lock(mutex);
    // Posted before the first frame: no delay is the next frame; 100 ms are 6 frames of 1/60 s, and a
    // job's own posts count their delay from the frame it ran in.
    EXPECT_EQ(ran,
              (std::vector<std::string>{"at once at frame 1", "first at frame 6", "second at frame 12"}));
    EXPECT_NE(ranOn, std::this_thread::get_id());
}
