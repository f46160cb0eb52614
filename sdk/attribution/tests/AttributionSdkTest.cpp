#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "sdk/attribution/AttributionSdk.h"

using namespace sdk::attribution;

TEST(AttributionSdk, Hello) {
    AttributionSdk sdk;
    AttributionConfig config("app-token-1234", Environment::Production);
    config.SetLogLevel(LogLevel::Verbose);
    config.SetExternalDeviceId("0190abcd");
    sdk.InitSdk(config);
    AttributionEvent event("w4tch3");
    event.AddCallbackParameter("placement", "menu");
    sdk.TrackEvent(event);

    auto calls = sdk.Recorder().Calls();
    // Exactly two, because a directly constructed AttributionSdk has no scripted report;
    // ForDataFolder is what adds the organic one.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Name, "initSdk");
    // Calls held in memory keep the full token; the shortening tested further down concerns the
    // outbox text.
    EXPECT_EQ(calls[0].Arguments["appToken"], "app-token-1234");
    EXPECT_EQ(calls[0].Arguments["logLevel"], "verbose");
    EXPECT_EQ(calls[0].Arguments["urlStrategy"], nullptr);
    // Comparing the dumped text also pins the member order, so reordering the fields in TrackEvent
    // breaks this check.
    EXPECT_EQ(calls[1].Arguments.dump(),
              "{\"eventToken\":\"w4tch3\",\"callbackParameters\":{\"placement\":\"menu\"},\"started\":true}");
}

TEST(AttributionSdk, ScriptedReportsComeFromItsOwnThreadAfterStart) {
    AttributionSdk sdk;
    sdk.ScriptAttributionReport(AttributionSdk::OrganicAttribution(), std::chrono::milliseconds(5));
    sdk.TrackEvent(AttributionEvent("early"));  // before start: recorded, not sent
    const auto main = std::this_thread::get_id();
    // Atomic because the callback writes these on the worker thread while the test thread reads
    // them.
    std::atomic<bool> fromOtherThread = false;
    std::atomic<int> reports = 0;
    AttributionConfig config("t", Environment::Sandbox);
    config.SetAttributionChangedCallback([&](const AttributionRecord& record) {
        fromOtherThread = std::this_thread::get_id() != main && record.network == "Organic";
        ++reports;
    });
    config.SetUrlStrategy({"eu.example"}, true, false);
    // Not a race with the 5 ms delay: the report isn't scheduled until InitSdk.
    EXPECT_EQ(reports, 0);
    sdk.InitSdk(config);
    // Without this wait the checks could run before the delayed report arrives.
    sdk.WaitForCallbacks();
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(fromOtherThread);
    EXPECT_EQ(sdk.Recorder().Calls("trackEvent")[0].Arguments["started"], false);
    EXPECT_EQ(sdk.Recorder().Calls("initSdk")[0].Arguments["urlStrategy"].dump(),
              "{\"domains\":[\"eu.example\"],\"useSubdomains\":true,\"isDataResidency\":false}");
    EXPECT_EQ(sdk.Recorder().Calls("attributionChanged")[0].Arguments["trackerName"], "Organic");
}

TEST(AttributionSdk, TheGamesStandInWritesItsOutboxInTheDataFolderWithSecretsCut) {
    auto fs = std::make_shared<engine::platform::FaultInjectingFileSystem>();
    auto sdk = AttributionSdk::ForDataFolder(fs, "/data");
    AttributionConfig config("abcdef123456", Environment::Production);
    config.SetExternalDeviceId("0190f00dcafe");
    sdk->InitSdk(config);
    sdk->SetPushToken("push-secret");
    auto text = fs->ReadAll("/data/sdk_outbox/attribution.jsonl");
    // Four characters survive: "abcdef123456" becomes "abcd...".
    EXPECT_NE(text.find("\"appToken\":\"abcd...\""), std::string::npos);
    EXPECT_NE(text.find("\"externalDeviceId\":\"0190...\""), std::string::npos);
    EXPECT_NE(text.find("\"pushToken\":\"push...\""), std::string::npos);
    // Searching for the whole value also catches a copy written under some other key.
    EXPECT_EQ(text.find("abcdef123456"), std::string::npos);
    EXPECT_EQ(text.find("push-secret"), std::string::npos);
}
