// A desktop quit is the end of the application's life: whether the frame limit is reached, the
// window is closed or SIGTERM arrives, the game pauses first and what the pause saves is on disk
// before the process ends: the session's time in the device record, the user properties. The next
// launch starts the next session and reports the last one's length, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Executable.h"
#include "GameHarness.h"
#include "RunFlow.h"
#include "analytics_core/api/AnalyticsService.h"
#include "analytics_core/api/IAnalyticsPreProcessor.h"
#include "device/DeviceData.h"
#include "engine/core/Time.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Gzip.h"
#include "engine/testing/TempFolder.h"
#include "engine/testing/WindowEvents.h"

using apptest::GameHarness;
using apptest::GameProcess;
using apptest::RunGame;

namespace {

struct Saved {
    game::DeviceData device;
    nlohmann::json session;  // the "Session" line of the user properties, or null
    bool deferredEvents = false;
};

// What a launch left in `folder`.
Saved SavedIn(const std::string& folder) {
    Saved saved;
    const std::string device = GameHarness::StoredRecord(folder, "DeviceData");
    if (device != "<none>") saved.device = game::ParseStoredForm(device);
    const std::string properties = GameHarness::StoredRecord(folder, "user_properties_data");
    if (const auto at = properties.find("Session:"); at != std::string::npos)
        saved.session = nlohmann::json::parse(properties.substr(at + 8, properties.find('\n', at) - at - 8));
    saved.deferredEvents = std::filesystem::exists(folder + "/deferred_events");
    return saved;
}

std::string PlayScript(const std::string& folder) {
    const std::string path = folder + "/play.txt";
    std::ofstream(path) << "# Play\n60 @PlayButton\n";
    return path;
}

// The analytics events delivered after the composition, as "NAME(k=v, ...)".
class DeliveredEvents final : public qmodules::analytics_core::IAnalyticsPreProcessor {
  public:
    void PreProcessEvent(qmodules::analytics_core::AnalyticsEventData& eventData) override {
        names.push_back(
            eventData.EventName() + "(" +
            qmodules::analytics_core::AnalyticsService::FormatParameters(eventData.GetParameters()) + ")");
    }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(names.begin(), names.end(), event));
    }
    std::vector<std::string> names;
};

}  // namespace

TEST(Quit, TwoLaunchesOfTwentySecondsKeepTheFirstSessionsTimeAndItsUserProperties) {
    engine::testkit::TempFolder folder;
    const std::string data = folder.Path() + "/data";
    const std::vector<std::string> args = {
        "--headless", "--fixed-step", "--frames", "1200", "--input", PlayScript(folder.Path()), "--data-dir",
        data};
    const auto first = RunGame(args, folder.Path() + "/first.log");
    ASSERT_EQ(first.status, 0) << first.output;
    const Saved afterFirst = SavedIn(data);
    EXPECT_EQ(afterFirst.device.SessionNumber, 1);
    EXPECT_FALSE(afterFirst.device.IsCompleted);
    EXPECT_NEAR(afterFirst.device.SessionDuration, 20.0, 0.05) << "1200 frames on the fixed clock";
    ASSERT_FALSE(afterFirst.session.is_null()) << "the user properties are saved at the quit";
    EXPECT_EQ(afterFirst.session["session"], 1);
    EXPECT_NEAR(afterFirst.session["timeSpentInGame"].get<double>(), 20.0, 0.05);
    EXPECT_FALSE(afterFirst.deferredEvents) << "composed in time: nothing waits for the next launch";

    const auto second = RunGame(args, folder.Path() + "/second.log");
    ASSERT_EQ(second.status, 0) << second.output;
    const Saved afterSecond = SavedIn(data);
    EXPECT_EQ(afterSecond.device.SessionNumber, 2);
    EXPECT_NEAR(afterSecond.device.SessionDuration, 20.0, 0.05);
    EXPECT_EQ(afterSecond.session["session"], 2);
    EXPECT_NEAR(afterSecond.session["timeSpentInGame"].get<double>(), 40.0, 0.1);
    EXPECT_EQ(second.output.find("quitting without waiting"), std::string::npos) << second.output;
}

TEST(Quit, SigtermQuitsInOrderWithThePauseAndItsWrites) {
    engine::testkit::TempFolder folder;
    const std::string data = folder.Path() + "/data";
    GameProcess game({"--headless", "--fixed-step", "--input", PlayScript(folder.Path()), "--data-dir", data},
                     folder.Path() + "/game.log");
    ASSERT_TRUE(game.Running());
    // Past the start-up: the ad-mediation stand-in answers a load a few frames after its start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string outbox = data + "/sdk_outbox/ad_mediation.jsonl";
    while (apptest::ReadFile(outbox).find("onRewardedLoaded") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(apptest::ReadFile(outbox).find("onRewardedLoaded"), std::string::npos);
    ASSERT_TRUE(game.Signal(SIGTERM));
    const auto run = game.Wait();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("signal 15 received: quitting"), std::string::npos) << run.output;

    const Saved saved = SavedIn(data);
    EXPECT_EQ(saved.device.SessionNumber, 1);
    EXPECT_GT(saved.device.SessionDuration, 0.1f) << "the time played up to the signal";
    ASSERT_FALSE(saved.session.is_null());
    EXPECT_GT(saved.session["timeSpentInGame"].get<double>(), 0.0);
}

TEST(Quit, AClosedWindowSavesAsAPauseDoes) {
    engine::testkit::TempFolder folder;
    {
        GameHarness h(folder.Path(), GameHarness::Display::Offscreen);
        ASSERT_TRUE(apptest::StartRun(h));
        h.RunFrames(600);
        ASSERT_TRUE(engine::testkit::PostWindowCloseRequest());
        h.Loop().Loop().Run();  // the next frame's platform events close the window: the loop ends
        EXPECT_TRUE(h.Loop().Loop().HasEnded());
    }
    const Saved saved = SavedIn(folder.Path());
    EXPECT_EQ(saved.device.SessionNumber, 1);
    EXPECT_GT(saved.device.SessionDuration, 10.0f);  // 600 frames of the run and the start before them
    ASSERT_FALSE(saved.session.is_null());
    EXPECT_GT(saved.session["timeSpentInGame"].get<double>(), 10.0);
}

TEST(Quit, TheNextLaunchReportsTheLastSessionsLengthOnce) {
    engine::testkit::TempFolder folder;
    {
        GameHarness first(folder.Path());
        ASSERT_TRUE(apptest::StartRun(first));
        first.RunFrames(1200 - static_cast<int>(engine::Time::FrameCount()));
    }  // the harness quits as the executable does
    EXPECT_NEAR(SavedIn(folder.Path()).device.SessionDuration, 20.0, 0.05);

    GameHarness second(folder.Path());
    second.Start();
    second.RunFrames(1);  // composed: the session's events wait for the analytics composition
    DeliveredEvents delivered;
    auto subscription =
        second.Service<qmodules::analytics_core::AnalyticsService>()->SubscribeAnalyticsPreProcessor(
            delivered);
    ASSERT_TRUE(second.RunUntil([&] { return apptest::InMenu(second); }));
    second.RunFrames(60);
    EXPECT_EQ(delivered.Count("LAUNCH_SESSION_COMPLETED(session_time=20, session_number=1)"), 1)
        << ::testing::PrintToString(delivered.names);
    EXPECT_EQ(delivered.Count("LAUNCH_SESSION_STARTED(none)"), 1);
    EXPECT_EQ(SavedIn(folder.Path()).device.SessionNumber, 2);
    subscription->Dispose();
}

TEST(Quit, TwoFixedStepRunsLeaveTheSameOutboxes) {
    // On the fixed clock the stand-ins answer in the same frames every time: what each would have
    // sent, call by call, is the same but for the clock's time of day and the installation's ids.
    engine::testkit::TempFolder folder;
    auto outboxes = [&](const std::string& name) {
        const std::string data = folder.Path() + "/" + name;
        const auto run = RunGame({"--headless", "--fixed-step", "--seed", "7", "--frames", "300", "--input",
                                  PlayScript(folder.Path()), "--data-dir", data},
                                 folder.Path() + "/" + name + ".log");
        EXPECT_EQ(run.status, 0) << run.output;
        std::map<std::string, std::vector<std::string>> calls;
        for (const auto& entry : std::filesystem::directory_iterator(data + "/sdk_outbox")) {
            for (const auto& line : engine::platform::PosixFileSystem().ReadAllLines(entry.path().string())) {
                auto call = nlohmann::json::parse(line);
                call.erase("time");
                for (const char* id : {"userId", "externalDeviceId"})
                    if (call["args"].contains(id)) call["args"][id] = "<id>";
                calls[entry.path().filename().string()].push_back(call.dump());
            }
        }
        return calls;
    };
    const auto first = outboxes("first");
    // The answers due within the run's 5 s of frames are there, however fast the frames ran.
    auto answered = [&](const std::string& outbox, const std::string& call) {
        const auto it = first.find(outbox);
        return it != first.end() &&
               std::any_of(it->second.begin(), it->second.end(), [&](const std::string& c) {
                   return c.find("\"call\":\"" + call + "\"") != std::string::npos;
               });
    };
    EXPECT_TRUE(answered("attribution.jsonl", "attributionChanged"));
    EXPECT_TRUE(answered("ad_quality.jsonl", "onInitSuccess"));
    EXPECT_TRUE(answered("ad_mediation.jsonl", "onRewardedLoaded"));
    EXPECT_EQ(outboxes("second"), first);
}
