// User properties over the whole game: the start-up after the analytics composition, the record
// "user_properties_data" that a pause leaves, and the next launch replaying it to the
// product-analytics stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "GameHarness.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "bootstrap/UserPropertiesStartup.h"
#include "engine/log/DebugLog.h"
#include "engine/platform/Gzip.h"
#include "engine/platform/UtcClock.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "main_menu/MainMenuState.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "sdk/recording/RecordedCalls.h"
#include "user_properties/api/UserPropertiesService.h"
#include "user_properties/api/UserPropertiesStorageHandler.h"
#include "user_properties/contextprocessor/UserPropertiesCoreContextProcessorScriptable.h"
#include "user_properties_trackers/contextprocessor/CommonUserPropertiesContextProcessorScriptable.h"
#include "user_properties_trackers/contextprocessor/SessionUserPropertiesTrackerContextProcessorScriptable.h"

using apptest::GameHarness;
using engine::platform::UtcClock;
using Names = std::vector<std::string>;

namespace {

// A UTC wall clock that moves only when told to, from 1 May 2024.
class ManualUtcClock {
  public:
    ManualUtcClock()
        : _scope([this] { return UtcClock::UnixEpochTicks + _now * UtcClock::TicksPerMillisecond; }) {}
    void Advance(double seconds) { _now += static_cast<std::int64_t>(seconds * 1000); }

  private:
    std::int64_t _now = 1'714'521'600'000;
    engine::platform::ScopedUtcClockSource _scope;
};

bool InMenu(GameHarness& h) {
    auto* menu = h.CurrentState<game::MainMenuState>();
    return menu && menu->Screen();
}

// Runs frames until the start-up has handed the properties over.
bool Started(GameHarness& h) {
    return h.RunUntil([&] {
        auto service = h.Entry() && h.Entry()->Context()
                           ? h.Service<qmodules::user_properties::UserPropertiesService>()
                           : nullptr;
        return InMenu(h) && service && service->IsInitialized();
    });
}

// "<key>:<type>=<value>" of each user property the product-analytics stand-in received; without
// the install date, which comes whenever the attribution stand-in reports (half a second of real
// time after its start), unless `withDate`.
Names UserProperties(GameHarness& h, bool withDate = false) {
    Names seen;
    for (const auto& call : h.StandIns().ProductAnalytics().Recorder().Calls("setUserProperty")) {
        const auto key = call.Arguments["key"].get<std::string>();
        if (key == "install_parameters_updated" && !withDate) continue;
        seen.push_back(key + ":" + call.Arguments["type"].get<std::string>() + "=" +
                       call.Arguments["value"].dump());
    }
    return seen;
}

// Plays `seconds` in frames of 2 s of wall time each (under the per-frame cap).
void Play(GameHarness& h, ManualUtcClock& clock, int seconds) {
    for (int i = 0; i < seconds / 2; ++i) {
        clock.Advance(2);
        h.RunFrames(1);
    }
}

void PauseAndResume(GameHarness& h) {
    h.Scene().BroadcastApplicationPause(true);
    h.RunFrames(30);  // the store's thread writes meanwhile
    h.Scene().BroadcastApplicationPause(false);
    h.RunFrames(2);
}

std::string StoredRecord(const std::string& folder) {
    engine::platform::PosixFileSystem fs;
    const std::string path = folder + "/user_properties_data";
    return fs.Exists(path) ? engine::platform::GzipDecompress(fs.ReadAll(path)) : "<none>";
}

}  // namespace

TEST(UserPropertiesLaunch, Hello) {
    // After the bootstrap the module is started: the session number reaches the stand-in.
    ManualUtcClock clock;
    GameHarness h;
    h.Start();
    ASSERT_TRUE(Started(h));
    EXPECT_EQ(UserProperties(h), (Names{"session:int=1"}));
    EXPECT_EQ(sdk::recording::ArgumentsOf(h.StandIns().ProductAnalytics().Recorder(), "initialize"),
              "{\"apiKey\":\"peghero-local-product-analytics\",\"userId\":\"" +
                  h.Service<qmodules::installation_token::InstallationTokenProvider>()->GetToken().Token() +
                  "\"}");
}

TEST(UserPropertiesLaunch, TheNextLaunchReplaysTheStoredSessionCountAndTimeSpent) {
    engine::testkit::TempFolder folder;
    ManualUtcClock clock;
    {
        GameHarness first(folder.Path());
        first.Start();
        ASSERT_TRUE(Started(first));
        Play(first, clock, 30);
        PauseAndResume(first);  // the pause saves the trackers
        EXPECT_EQ(UserProperties(first), (Names{"session:int=1", "time_spent_in_game:float=30.0"}));
    }
    const std::string record = StoredRecord(folder.Path());
    EXPECT_NE(record.find("Session:{\"session\":1,\"timeSpentInGame\":30.0}\n"), std::string::npos) << record;

    analyticstest::LogCapture log;
    GameHarness second(folder.Path());
    second.Start();
    ASSERT_TRUE(Started(second));
    // The first launch's values are replayed (the float before the int), then the new session.
    const Names received = UserProperties(second);
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(Names(received.begin(), received.begin() + 3),
              (Names{"time_spent_in_game:float=30.0", "session:int=1", "session:int=2"}));
    EXPECT_FALSE(log.Has("Skipped"));

    // Playing on adds to the first launch's time.
    Play(second, clock, 10);
    PauseAndResume(second);
    EXPECT_EQ(UserProperties(second).back(), "time_spent_in_game:float=40.0");
    EXPECT_NE(StoredRecord(folder.Path()).find("Session:{\"session\":2,\"timeSpentInGame\":40.0}\n"),
              std::string::npos);
}

TEST(UserPropertiesLaunch, TheAttributionReportDatesTheInstallParametersAndIsStored) {
    engine::testkit::TempFolder folder;
    ManualUtcClock clock;
    GameHarness h(folder.Path());
    h.Start();
    ASSERT_TRUE(Started(h));
    // The attribution stand-in reports from its own thread after half a second of real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto dated = [&] {
        const Names all = UserProperties(h, true);
        return std::find(all.begin(), all.end(), "install_parameters_updated:string=\"2024-05-01\"") !=
               all.end();
    };
    while (!dated() && std::chrono::steady_clock::now() < deadline) {
        h.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(dated());
    PauseAndResume(h);
    EXPECT_EQ(StoredRecord(folder.Path()).rfind("Common:{\"installParametersUpdated\":\"2024-05-01\"}\n", 0),
              0u);
}

TEST(UserPropertiesLaunch, AFailingStepIsLoggedWithItsNameAndTheGameGoesOn) {
    engine::log::ScopedLogCapture debugLog;
    GameHarness h;
    h.StandIns().ProductAnalytics().Failures().FailNext("initialize", 1, "no service");
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    h.RunFrames(10);
    EXPECT_TRUE(debugLog.Contains(engine::log::LogType::Error,
                                  "User properties start-up step ProductAnalyticsProxy.Initialize failed: "
                                  "product_analytics.initialize: no service"));
    EXPECT_FALSE(h.Service<qmodules::user_properties::UserPropertiesService>()->IsInitialized());
    EXPECT_TRUE(InMenu(h));
}

TEST(UserPropertiesLaunch, WithoutTheModuleTheStartUpStartsNothing) {
    GameHarness h;
    auto processors = GameHarness::ShippedProcessors();
    std::erase_if(processors, [](const auto& p) {
        return std::dynamic_pointer_cast<
                   qmodules::user_properties::UserPropertiesCoreContextProcessorScriptable>(p) ||
               std::dynamic_pointer_cast<
                   qmodules::user_properties_trackers::CommonUserPropertiesContextProcessorScriptable>(p) ||
               std::dynamic_pointer_cast<qmodules::user_properties_trackers::
                                             SessionUserPropertiesTrackerContextProcessorScriptable>(p);
    });
    h.Start(processors);
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    h.RunFrames(10);
    EXPECT_TRUE(UserProperties(h, true).empty());
    EXPECT_TRUE(h.StandIns().ProductAnalytics().Recorder().Calls("initialize").empty());
}
