// User properties over the whole game: the start-up after the analytics composition, the record
// "user_properties_data" that a pause leaves, and the next launch replaying it to the
// product-analytics stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "GameHarness.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "bootstrap/UserPropertiesStartup.h"
#include "engine/log/DebugLog.h"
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

constexpr std::int64_t kMay1st2024 = 1'714'521'600'000;
constexpr std::int64_t kDay = 24 * 3600 * 1000;

// The UTC wall clock stopped at a moment (the game's own clock then moves with the frames from there).
class FixedUtcClock {
  public:
    explicit FixedUtcClock(std::int64_t unixMilliseconds = kMay1st2024)
        : _scope([unixMilliseconds] {
              return UtcClock::UnixEpochTicks + unixMilliseconds * UtcClock::TicksPerMillisecond;
          }) {}

  private:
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

// Plays `seconds`: on the fixed clock the session counts the frames' time.
void Play(GameHarness& h, int seconds) {
    h.RunFrames(seconds * 60);
}

std::string StoredRecord(const std::string& folder) {
    return GameHarness::StoredRecord(folder, "user_properties_data");
}

// The stored "Session" line's JSON, or null.
nlohmann::json SessionLine(const std::string& folder) {
    const std::string record = StoredRecord(folder);
    const auto at = record.find("Session:");
    if (at == std::string::npos) return nullptr;
    const auto end = record.find('\n', at);
    return nlohmann::json::parse(record.substr(at + 8, end - at - 8));
}

// The number after `prefix` in "<prefix><number>".
double ValueOf(const std::string& property, const std::string& prefix) {
    EXPECT_EQ(property.rfind(prefix, 0), 0u) << property;
    return property.size() > prefix.size() ? std::stod(property.substr(prefix.size())) : -1;
}

}  // namespace

TEST(UserPropertiesLaunch, Hello) {
    // After the bootstrap the module is started: the session number reaches the stand-in.
    FixedUtcClock clock;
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
    FixedUtcClock clock;
    std::string timeSpent;
    {
        GameHarness first(folder.Path());
        first.Start();
        ASSERT_TRUE(Started(first));
        Play(first, 30);
        first.Loop().Loop().EndApplication();  // the quit pauses: the trackers publish and are saved
        const Names received = UserProperties(first);
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0], "session:int=1");
        timeSpent = received[1];
        EXPECT_NEAR(ValueOf(timeSpent, "time_spent_in_game:float="), 30.0, 0.1);
    }
    const nlohmann::json stored = SessionLine(folder.Path());
    EXPECT_EQ(stored["session"], 1);
    EXPECT_FLOAT_EQ(stored["timeSpentInGame"].get<float>(),
                    static_cast<float>(ValueOf(timeSpent, "time_spent_in_game:float=")));

    analyticstest::LogCapture log;
    GameHarness second(folder.Path());
    second.Start();
    ASSERT_TRUE(Started(second));
    // The first launch's values are replayed (the float before the int), then the new session.
    const Names received = UserProperties(second);
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(Names(received.begin(), received.begin() + 3),
              (Names{timeSpent, "session:int=1", "session:int=2"}));
    EXPECT_FALSE(log.Has("Skipped"));

    // Playing on adds to the first launch's time.
    Play(second, 10);
    second.PauseAndResume();
    EXPECT_NEAR(ValueOf(UserProperties(second).back(), "time_spent_in_game:float="),
                ValueOf(timeSpent, "time_spent_in_game:float=") + 10.0, 0.1);
    const nlohmann::json later = SessionLine(folder.Path());
    EXPECT_EQ(later["session"], 2);
    EXPECT_NEAR(later["timeSpentInGame"].get<double>(), stored["timeSpentInGame"].get<double>() + 10.0, 0.1);
}

TEST(UserPropertiesLaunch, APauseUploadsWhatItPublishes) {
    // The session tracker counts, the trackers publish, and only then does the client upload: the
    // time spent is in this pause's upload instead of waiting for the next one.
    GameHarness h;
    h.Start();
    ASSERT_TRUE(Started(h));
    Play(h, 10);
    auto& client = h.StandIns().ProductAnalytics();
    const std::size_t before = client.Recorder().Calls().size();
    h.Loop().Loop().SetApplicationPaused(true);
    Names atPause;
    const auto calls = client.Recorder().Calls();
    for (std::size_t i = before; i < calls.size(); ++i)
        atPause.push_back(calls[i].Name + (calls[i].Name == "setUserProperty"
                                               ? " " + calls[i].Arguments["key"].get<std::string>()
                                               : ""));
    EXPECT_EQ(atPause, (Names{"setUserProperty time_spent_in_game", "uploadEvents"}));
    EXPECT_EQ(client.QueuedCount(), 0u) << "nothing is left for the next pause";
    EXPECT_NEAR(ValueOf(UserProperties(h).back(), "time_spent_in_game:float="), 10.0, 0.1);
}

TEST(UserPropertiesLaunch, TheAttributionIsReportedOnceAndItsDateKeptByLaterLaunches) {
    engine::testkit::TempFolder folder;
    auto dates = [](GameHarness& h) {
        Names seen;
        for (const auto& call : h.StandIns().ProductAnalytics().Recorder().Calls("setUserProperty"))
            if (call.Arguments["key"] == "install_parameters_updated")
                seen.push_back(call.Arguments["value"]);
        return seen;
    };
    const std::string dated = "Common:{\"installParametersUpdated\":\"2024-05-01\"}\n";
    {
        FixedUtcClock may1st;
        GameHarness first(folder.Path());
        first.Start();
        ASSERT_TRUE(Started(first));
        first.RunFrames(60);  // the stand-in reports half a second of game time after its start
        EXPECT_EQ(dates(first), (Names{"2024-05-01"}));
    }  // the quit's pause stores it
    EXPECT_EQ(StoredRecord(folder.Path()).rfind(dated, 0), 0u);
    {
        FixedUtcClock may9th(kMay1st2024 + 8 * kDay);
        GameHarness second(folder.Path());
        second.Start();
        ASSERT_TRUE(Started(second));
        second.RunFrames(60);
        EXPECT_EQ(dates(second), (Names{"2024-05-01"})) << "only the replay of what the first launch stored";
    }
    EXPECT_EQ(StoredRecord(folder.Path()).rfind(dated, 0), 0u);

    engine::platform::PosixFileSystem fs;
    int starts = 0, reports = 0;
    for (const auto& line : fs.ReadAllLines(folder.Path() + "/sdk_outbox/attribution.jsonl")) {
        const auto call = nlohmann::json::parse(line)["call"];
        starts += call == "initSdk";
        reports += call == "attributionChanged";
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(reports, 1) << "one attribution for the installation";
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
