/*
 * Checks the recorder that is built from a service name, with or without a file system and folder.
 * Each test makes calls and compares two results: the list in memory, and the outbox text read
 * back from a FaultInjectingFileSystem. They cover redaction, scripted failures, a failing outbox
 * and calls from several threads at once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/platform/UtcClock.h"
#include "recording/CallRecorder.h"

using engine::platform::FaultInjectingFileSystem;
using sdk::recording::CallRecorder;
using sdk::recording::ServiceError;

TEST(CallRecorder, Hello) {
    // A stand-in library records each call; with a folder, each call is also one outbox line.
    engine::platform::ScopedUtcClockSource clock([] {
        // Pins the clock to 1000 ms after the Unix epoch, which makes the time member below
        // exactly 1000 and lets the whole line be compared as text.
        return engine::platform::UtcClock::UnixEpochTicks +
               1000 * engine::platform::UtcClock::TicksPerMillisecond;
    });
    auto fs = std::make_shared<FaultInjectingFileSystem>();
    CallRecorder recorder("product_analytics", fs, "/data");
    recorder.Record("initialize", {{"apiKey", "secret-key"}, {"userId", "0123456789"}}, {"apiKey", "userId"});

    ASSERT_EQ(recorder.CallNames(), (std::vector<std::string>{"initialize"}));
    EXPECT_EQ(recorder.Calls()[0].args["apiKey"], "secret-key");  // whole in memory
    EXPECT_EQ(recorder.OutboxPath(), "/data/outbox/product_analytics.jsonl");
    // An exact text match works because ordered_json keeps members in insertion order.
    EXPECT_EQ(fs->ReadAll(recorder.OutboxPath()),
              "{\"time\":1000,\"service\":\"product_analytics\",\"call\":\"initialize\","
              "\"args\":{\"apiKey\":\"secr...\",\"userId\":\"0123...\"}}\n");
}

TEST(CallRecorder, RedactsToAShortPrefix) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""}, {"ab", "ab..."}, {"abcd", "abcd..."}, {"abcdefgh", "abcd..."}};
    // The streamed secret names the failing case, as the loop shares one expectation.
    for (const auto& [secret, shown] : cases) EXPECT_EQ(sdk::recording::Redact(secret), shown) << secret;
}

TEST(CallRecorder, ScriptedFailuresThrowBeforeRecordingAndRunOut) {
    CallRecorder recorder("app_analytics");
    recorder.FailNext("logEvent", 2, "offline");
    // Uses up both scripted failures; the logEvent after the loop must then succeed.
    for (int i = 0; i < 2; ++i) {
        try {
            recorder.Record("logEvent");
            ADD_FAILURE() << "no failure";
        } catch (const ServiceError& e) {
            EXPECT_STREQ(e.what(), "app_analytics.logEvent: offline");
        }
    }
    recorder.Record("setUserId");
    recorder.Record("logEvent");
    // The two calls that threw are absent, so a scripted failure leaves no record.
    EXPECT_EQ(recorder.CallNames(), (std::vector<std::string>{"setUserId", "logEvent"}));
    recorder.FailNext("setUserId", 1);
    // A count of 0 cancels the failure scripted just above, so the next call does not throw.
    recorder.FailNext("setUserId", 0);  // withdrawn
    EXPECT_NO_THROW(recorder.Record("setUserId"));
}

TEST(CallRecorder, AFailingOutboxIsCountedAndTheCallStillRecorded) {
    auto fs = std::make_shared<FaultInjectingFileSystem>();
    CallRecorder recorder("product_analytics", fs, "/data");
    fs->InjectFault(1, FaultInjectingFileSystem::FaultKind::Fail);  // the folder's creation
    recorder.Record("uploadEvents");
    recorder.Record("uploadEvents");
    // The first call fails on creating the folder and the second tries again and succeeds, which
    // gives one failure. Both calls stay in memory, but the file holds one line, because the lost
    // line is not written later.
    EXPECT_EQ(recorder.OutboxFailures(), 1);
    EXPECT_EQ(recorder.CallsOf("uploadEvents").size(), 2u);
    EXPECT_EQ(engine::platform::SplitLines(fs->ReadAll(recorder.OutboxPath())).size(), 1u);
}

TEST(CallRecorder, RecordsCallsFromSeveralThreads) {
    auto fs = std::make_shared<FaultInjectingFileSystem>();
    CallRecorder recorder("app_analytics", fs, "/data");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&recorder, t] {
            // The recorder is shared by reference, while t is copied because the loop variable
            // changes as the threads run.
            for (int i = 0; i < 50; ++i) recorder.Record("logEvent", {{"thread", t}, {"i", i}});
        });
    }
    // The join must come before the checks, or calls could still be arriving.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(recorder.Calls().size(), 200u);
    // 4 threads with 50 calls each give 200 lines; writes that overlapped or got lost would change
    // the count.
    EXPECT_EQ(engine::platform::SplitLines(fs->ReadAll(recorder.OutboxPath())).size(), 200u);
}
