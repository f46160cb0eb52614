#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/testing/TestLoop.h"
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
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Name, "initSdk");
    EXPECT_EQ(calls[0].Arguments["appToken"], "app-token-1234");
    EXPECT_EQ(calls[0].Arguments["logLevel"], "verbose");
    // Holds for a null member and an absent one alike, since indexing a mutable JSON object by a
    // missing key adds it as null.
    EXPECT_EQ(calls[0].Arguments["urlStrategy"], nullptr);
    // Comparing the dumped text checks the order of the members as well as their values. "started"
    // is true because InitSdk came before TrackEvent.
    EXPECT_EQ(calls[1].Arguments.dump(),
              "{\"eventToken\":\"w4tch3\",\"callbackParameters\":{\"placement\":\"menu\"},\"started\":true}");
}

TEST(AttributionSdk, ScriptedReportsComeFromItsOwnThreadAfterStart) {
    AttributionSdk sdk;
    sdk.ScriptAttributionReport(AttributionSdk::OrganicAttribution(), std::chrono::milliseconds(5));
    sdk.TrackEvent(AttributionEvent("early"));  // before start: recorded, not sent
    const auto main = std::this_thread::get_id();
    // Both are atomic because the callback writes them on another thread while this one reads
    // them.
    std::atomic<bool> fromOtherThread = false;
    std::atomic<int> reports = 0;
    AttributionConfig config("t", Environment::Sandbox);
    config.SetAttributionChangedCallback([&](const AttributionRecord& record) {
        fromOtherThread = std::this_thread::get_id() != main && record.network == "Organic";
        ++reports;
    });
    config.SetUrlStrategy({"eu.example"}, true, false);
    EXPECT_EQ(reports, 0);
    sdk.InitSdk(config);
    // The report is due 5 ms after the start, so without this wait the checks below could run
    // before it.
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
    // Read while the library is still alive and without a wait: each call must have reached the
    // file by the time it returns.
    auto text = fs->ReadAll("/data/sdk_outbox/attribution.jsonl");
    EXPECT_NE(text.find("\"appToken\":\"abcd...\""), std::string::npos);
    EXPECT_NE(text.find("\"externalDeviceId\":\"0190...\""), std::string::npos);
    EXPECT_NE(text.find("\"pushToken\":\"push...\""), std::string::npos);
    // The prefix checks above would still pass if a full value also appeared elsewhere in the
    // file, so its absence is checked separately.
    EXPECT_EQ(text.find("abcdef123456"), std::string::npos);
    EXPECT_EQ(text.find("push-secret"), std::string::npos);
}

namespace {
// One launch of the game's stand-in over `fs`, on the fixed clock: started, then run for a second of
// frames so that its scripted reports fall due. The attributions it reported, by network.
std::vector<std::string> Launch(const std::shared_ptr<engine::platform::FaultInjectingFileSystem>& fs,
                                const std::vector<AttributionRecord>& alsoScripted = {}) {
    // The loop and the library are new in each launch, so only `fs` carries anything over from one
    // launch to the next.
    engine::testkit::TestLoop loop;
    auto sdk = AttributionSdk::ForDataFolder(fs, "/data");
    sdk->FollowGameClock(true);
    // These come in addition to the organic report that ForDataFolder scripts by itself, which is
    // why a launch without extra records can still report "Organic".
    for (const auto& record : alsoScripted)
        sdk->ScriptAttributionReport(record, std::chrono::milliseconds(700));
    std::vector<std::string> reported;
    AttributionConfig config("t", Environment::Production);
    config.SetAttributionChangedCallback(
        [&](const AttributionRecord& record) { reported.push_back(record.network); });
    sdk->InitSdk(config);
    // 60 frames of 1/60 s make one second, which takes the clock past the 700 ms of the extra
    // records.
    loop.RunFrames(60);
    return reported;
}
}  // namespace

TEST(AttributionSdk, AnInstallationsAttributionIsReportedOnceAndLaterOnlyAChange) {
    auto fs = std::make_shared<engine::platform::FaultInjectingFileSystem>();
    EXPECT_EQ(Launch(fs), (std::vector<std::string>{"Organic"}));
    EXPECT_TRUE(fs->Exists("/data/sdk_state/attribution.json"));
    EXPECT_EQ(Launch(fs), std::vector<std::string>{}) << "the same attribution is no news";

    AttributionRecord campaign = AttributionSdk::OrganicAttribution();
    campaign.network = "Campaign";
    // The saved attribution is organic, so the built-in report is dropped; the campaign then
    // differs from it, is reported and becomes the saved one.
    EXPECT_EQ(Launch(fs, {campaign}), (std::vector<std::string>{"Campaign"})) << "organic is still no news";
    EXPECT_EQ(Launch(fs), (std::vector<std::string>{"Organic"})) << "back to organic is a change";
    EXPECT_EQ(Launch(fs), std::vector<std::string>{});

    fs->WriteAll("/data/sdk_state/attribution.json", "{not json");
    EXPECT_EQ(Launch(fs), (std::vector<std::string>{"Organic"})) << "an unreadable state counts as none";
    // Silence here shows that the launch before it replaced the unreadable file with a valid
    // state.
    EXPECT_EQ(Launch(fs), std::vector<std::string>{});
}

TEST(AttributionSdk, OnTheGamesClockAReportFallsDueWithTheFramesAndRunsOnItsOwnThread) {
    engine::testkit::TestLoop loop;
    AttributionSdk sdk;
    sdk.FollowGameClock(true);
    sdk.ScriptAttributionReport(AttributionSdk::OrganicAttribution(), std::chrono::milliseconds(500));
    const auto main = std::this_thread::get_id();
    // A plain id is enough here because the frame that makes the report waits for the callback to
    // finish before it goes on.
    std::thread::id reportedOn;
    AttributionConfig config("t", Environment::Production);
    config.SetAttributionChangedCallback(
        [&](const AttributionRecord&) { reportedOn = std::this_thread::get_id(); });
    sdk.InitSdk(config);
    loop.RunFrames(29);  // 29 / 60 s: not yet
    EXPECT_TRUE(sdk.Recorder().Calls("attributionChanged").empty());
    // 31 frames are about 0.517 s, past the 0.5 s delay, while 29 were about 0.483 s.
    loop.RunFrames(2);  // the frame whose clock passes 0.5 s makes it, before the frame goes on
    EXPECT_EQ(sdk.Recorder().Calls("attributionChanged").size(), 1u);
    // A default id belongs to no thread, so this proves that the callback ran; the comparison with
    // `main` alone would also pass if it never had.
    EXPECT_NE(reportedOn, std::thread::id());
    EXPECT_NE(reportedOn, main);
}
