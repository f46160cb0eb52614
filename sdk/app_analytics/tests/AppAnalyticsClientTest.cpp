/*
 * Runs the client against a test frame loop, because a check completes on the worker but its
 * awaiter resumes on the loop. The tests compare recorded call names and argument text, the outbox
 * contents and the threads involved. The loop is created before the client and driven by the test
 * thread, which therefore counts as the main thread.
 */
#include <gtest/gtest.h>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/testing/TestLoop.h"
#include "sdk/app_analytics/AppAnalyticsClient.h"
#include "sdk/recording/RecordedCalls.h"

using namespace sdk::app_analytics;
using Names = std::vector<std::string>;
using sdk::recording::ArgumentsOf;
using sdk::recording::CallNames;

namespace {
// Turns the loop until the task is done; blocking on it instead would stall, as nothing would run
// the resumption. EXPECT is used because ASSERT cannot return from a function with a result.
DependencyStatus Check(engine::testkit::TestLoop& loop, AppAnalyticsClient& client) {
    auto check = client.CheckAndFixDependenciesAsync();
    EXPECT_TRUE(loop.RunUntil([&] { return check.IsCompleted(); }));
    return check.GetResult();
}
// Awaits the check and notes the thread it resumes on.
engine::tasks::Task<DependencyStatus> AwaitCheck(AppAnalyticsClient& client, std::thread::id& resumedOn) {
    DependencyStatus status = co_await client.CheckAndFixDependenciesAsync();
    resumedOn = std::this_thread::get_id();
    co_return status;
}
}  // namespace

TEST(AppAnalyticsClient, Hello) {
    // The dependency check reports from the library's worker; then the client is configured and logs.
    engine::testkit::TestLoop loop;
    auto fs = std::make_shared<engine::platform::FaultInjectingFileSystem>();
    AppAnalyticsClient client(fs, "/data");
    // Has to succeed before the logging below, or the event would carry a "dropped" entry.
    ASSERT_EQ(Check(loop, client), DependencyStatus::Available);
    client.SetAnalyticsCollectionEnabled(true);
    client.SetUserId("0123456789abcdef");
    // The integer is spelled as std::int64_t because a plain 2 converts equally well to the
    // integer and double constructors and would not compile.
    client.LogEvent("ad_impression", {Parameter("value", 0.25), Parameter("count", std::int64_t{2}),
                                      Parameter("network", std::string("local"))});

    EXPECT_EQ(CallNames(client.Recorder()),
              (Names{"checkAndFixDependencies", "dependencyStatus", "setAnalyticsCollectionEnabled",
                     "setUserId", "logEvent"}));
    EXPECT_EQ(ArgumentsOf(client.Recorder(), "logEvent"),
              "{\"name\":\"ad_impression\",\"parameters\":[{\"name\":\"value\",\"double\":0.25},"
              "{\"name\":\"count\",\"long\":2},{\"name\":\"network\",\"string\":\"local\"}]}");
    const std::string outbox = fs->ReadAll("/data/sdk_outbox/app_analytics.jsonl");
    // Checked as a pair: the prefix must be there and the full id must appear nowhere in the file.
    EXPECT_NE(outbox.find("\"userId\":\"0123...\""), std::string::npos);
    EXPECT_EQ(outbox.find("0123456789abcdef"), std::string::npos);
}

TEST(AppAnalyticsClient, TheCheckReportsFromAWorkerAndItsAwaiterResumesOnTheMainThread) {
    engine::testkit::TestLoop loop;
    AppAnalyticsClient client;
    // The delay makes the coroutine really suspend, so the resumption goes through the loop.
    client.ScriptDependencyCheck(DependencyStatus::UnavailableMissing, std::chrono::milliseconds(20));
    std::thread::id resumedOn;
    auto awaiting = AwaitCheck(client, resumedOn);
    ASSERT_TRUE(loop.RunUntil([&] { return awaiting.IsCompleted(); }));
    EXPECT_EQ(awaiting.GetResult(), DependencyStatus::UnavailableMissing);
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_NE(client.LastCheckThread(), std::this_thread::get_id());

    // Without its dependencies the library drops what it is given.
    client.LogEvent("LAUNCH");
    EXPECT_EQ(ArgumentsOf(client.Recorder(), "logEvent"),
              "{\"name\":\"LAUNCH\",\"dropped\":\"dependencies not available\"}");
}

TEST(AppAnalyticsClient, AScriptedFailureOfTheCheckFaultsItsTask) {
    engine::testkit::TestLoop loop;
    AppAnalyticsClient client;
    client.Failures().FailNext("checkAndFixDependencies", 1, "play services gone");
    auto check = client.CheckAndFixDependenciesAsync();
    // The failure is thrown before the first suspension, so the task is complete without a single
    // turn of the loop.
    ASSERT_TRUE(check.IsCompleted());
    EXPECT_THROW(check.GetResult(), sdk::recording::ServiceError);
    // The failure was scripted for one call, so the same client's next check works again.
    EXPECT_EQ(Check(loop, client), DependencyStatus::Available);
}

TEST(AppAnalyticsClient, StatusesPrintByName) {
    EXPECT_EQ(EnumName(DependencyStatus::Available), "Available");
    EXPECT_EQ(EnumName(DependencyStatus::UnavailableUpdateRequired), "UnavailableUpdateRequired");
    // The enum has a fixed underlying type, so 42 is a valid value without a name and falls past
    // the switch.
    EXPECT_EQ(EnumName(static_cast<DependencyStatus>(42)), "");
}
