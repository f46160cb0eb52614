// The bootstrap's whole sequence over the shipped composition: every step runs once, in its order,
// and reaches the main menu; the analytics that the launch produces reach the stand-ins' outboxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "GameHarness.h"
#include "analytics_core/api/AnalyticsService.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "analytics_session_consent/api/SessionAnalytics.h"
#include "application_flow_tracker/api/FlowTracker.h"
#include "attribution_proxy/api/AttributionProxy.h"
#include "attribution_proxy/contextprocessor/AttributionAnalyticsProxyContextProcessorScriptable.h"
#include "bootstrap/BootstrapState.h"
#include "device/DeviceDataProvider.h"
#include "engine/log/DebugLog.h"
#include "engine/platform/Gzip.h"
#include "engine/tasks/Scheduler.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "main_menu/MainMenuState.h"
#include "secure_storage/api/AbstractSecureStorage.h"
#include "session_tracker/api/SessionTracker.h"
#include "timer/TimerHandler.h"
#include "value_logger/implementation/LoggerManager.h"

using apptest::GameHarness;
using namespace qmodules;
using Names = std::vector<std::string>;

namespace {

using ModuleLog = analyticstest::LogCapture;

// The context's service, or null before the context exists.
template <class T>
std::shared_ptr<T> Get(GameHarness& h) {
    // The step checks below run from the first log line and frame on, when there may be no entry
    // point or context to ask yet.
    return h.Entry() && h.Entry()->Context() ? h.Service<T>() : nullptr;
}

bool InMenu(GameHarness& h) {
    auto* menu = h.CurrentState<game::MainMenuState>();
    return menu && menu->Screen();
}

// A missing file gives an empty list, which is how a service that was never called reads. Each
// line is parsed as a JSON document of its own, and a malformed one throws and so fails the test.
std::vector<nlohmann::json> Outbox(GameHarness& h, const std::string& service) {
    std::vector<nlohmann::json> lines;
    engine::platform::PosixFileSystem fs;
    const std::string path = h.DataDir() + "/sdk_outbox/" + service + ".jsonl";
    if (!fs.Exists(path)) return lines;
    for (const auto& line : fs.ReadAllLines(path)) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

}  // namespace

TEST(BootstrapSequence, Hello) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    EXPECT_TRUE(h.Service<analytics_core::AnalyticsService>()->IsInitialized());
    EXPECT_TRUE(h.Service<session_tracker::SessionTracker>()->IsSessionActive());
}

// Each step leaves a trace that can be read at any moment; at every main-thread log line and after
// every frame, the steps done so far must be exactly a prefix of the sequence. Dropping a step or
// swapping two of them breaks that.
TEST(BootstrapSequence, EveryStepRunsOnceInItsOrderAndThenTheMenuOpens) {
    GameHarness h;
    // Guards only `seen`, which the log observer fills from any thread.
    std::mutex mutex;
    Names seen;  // every module log line so far, from any thread
    // Takes the lock itself, and std::mutex is not recursive, so it must never be called with the
    // lock already held.
    auto saw = [&](const std::string& fragment) {
        std::lock_guard lock(mutex);
        return std::any_of(seen.begin(), seen.end(),
                           [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    };
    // The order of this list is the order the test demands. A new bootstrap step needs its probe
    // at the matching place, and the probe has to read something that appears only once the step
    // has run.
    const std::vector<std::pair<std::string, std::function<bool()>>> steps = {
        {"TimerHandler.Initialize",
         [&] {
             auto s = Get<game::TimerHandler>(h);
             return s && s->IsInitialized();
         }},
        {"TimerHandler.Run",
         [&] {
             // A separate probe from the one above: being initialized does not show that the
             // handler has started to run, but a completed pass does.
             auto s = Get<game::TimerHandler>(h);
             return s && s->PassCount() > 0;
         }},
        {"FlowTracker.Initialize",
         [&] {
             auto s = Get<application_flow_tracker::FlowTracker>(h);
             return s && static_cast<bool>(s->FlowTrackerObject());
         }},
        {"PersistentStorage.Initialize",
         [&] { return saw("PersistentStorage: Initializing PersistentStorage..."); }},
        {"AbstractSecureStorage.Initialize", [&] { return saw("Initializing Android SecureStorage..."); }},
        {"InstallationTokenProvider.Initialize",
         [&] {
             auto s = Get<installation_token::InstallationTokenProvider>(h);
             return s && s->IsInitialized();
         }},
        {"DeviceDataProvider.InitializeAsync",
         [&] { return saw("Main file not found for key: DeviceData."); }},
        {"AnalyticsService.Initialize",
         [&] {
             auto s = Get<analytics_core::AnalyticsService>(h);
             // Deferred events show that Initialize has run while the service is not yet fully
             // initialized. The second condition keeps the step done even if it is first looked at
             // after composition.
             return s && (s->DeferredEvents() || s->IsInitialized());
         }},
        {"SessionAnalytics.Initialize",
         [&] {
             auto s = Get<session_tracker::SessionTracker>(h);
             // The log line alone would not show that the analytics listen. The event must have a
             // subscriber before SessionTracker starts the session, or that start would go
             // unheard.
             return saw("SessionAnalytics: SessionAnalytics initialized") && s && !s->SessionStarted.Empty();
         }},
        {"SessionTracker.Initialize",
         [&] {
             auto s = Get<session_tracker::SessionTracker>(h);
             return s && s->IsSessionActive();
         }},
        {"AttributionProxy.Initialize",
         [&] {
             auto s = Get<attribution_proxy::AttributionProxy>(h);
             return s && static_cast<bool>(s->AttributionSceneObject());
         }},
        {"AnalyticsService.CompleteCompositionAsync",
         [&] {
             auto s = Get<analytics_core::AnalyticsService>(h);
             // The same service as three steps earlier, told apart by IsInitialized, which must
             // not turn true before the attribution proxy has its scene object.
             return s && s->IsInitialized();
         }},
        {"MoveToMainMenu", [&] { return h.CurrentState<game::MainMenuState>() != nullptr; }},
    };
    Names violations;
    std::size_t furthest = 0;
    std::vector<bool> happened(steps.size(), false);  // a step once seen stays done
    auto check = [&](const std::string& where) {
        std::string pattern;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (!happened[i]) happened[i] = steps[i].second();
            pattern += happened[i] ? '1' : '0';
        }
        // A 1 anywhere after the first 0 means that a step ran ahead of an earlier one:
        // "1110000000000" is a clean prefix, while "1101000000000" has its first 0 at index 2 and
        // a 1 at index 3 and is recorded.
        const auto firstUndone = pattern.find('0');
        if (firstUndone != std::string::npos && pattern.find('1', firstUndone) != std::string::npos) {
            violations.push_back(where + ": " + pattern);
        }
        // The longest run of finished steps from the start, 3 for "1110000000000" and 13 when all
        // are done. Without it, a bootstrap that did nothing would also leave the violations
        // empty.
        furthest = std::max(furthest, pattern.find('0') == std::string::npos ? steps.size() : firstUndone);
    };
    value_logger::LoggerManager::SetEntryObserver(
        [&](value_logger::LogLevel, const value_logger::LogEntry& e) {
            const std::string marker = e.Context + " - ";
            // Cuts off everything up to and including "Context - ", so a line always reads
            // "Context: message" whatever prefix the logger put in front.
            const std::string line = e.Context + ": " + e.Log.substr(e.Log.find(marker) + marker.size());
            {
                std::lock_guard lock(mutex);
                // The lock is released before `check` is called, because its probes lock the same
                // mutex through `saw`.
                seen.push_back(line);
            }
            auto* scheduler = engine::tasks::Scheduler::Current();
            // Lines from other threads are only recorded. The probes read live services, and the
            // results that `check` updates have no lock, so it stays on the main thread.
            if (scheduler && scheduler->IsMainThread()) check(line);
        });

    h.Start();
    const bool reached = h.RunUntil([&] {
        check("after a frame");
        return InMenu(h);
    });
    // Removed before the ASSERT below, which may return early: the observer refers to locals of
    // this test.
    value_logger::LoggerManager::SetEntryObserver(nullptr);
    ASSERT_TRUE(reached);
    EXPECT_EQ(violations, Names{});
    EXPECT_EQ(furthest, steps.size());
    // The store's thread may still be inside the observer it took before it was removed.
    Names logged;
    {
        std::lock_guard lock(mutex);
        logged = seen;
    }
    for (const auto* once :
         {"FlowTracker: FlowTracker initialized", "PersistentStorage: Initializing PersistentStorage...",
          "InstallationTokenProvider: InstallationToken initialized.",
          "AnalyticsService: Core AnalyticsService initialization completed",
          "SessionTracker: Initializing session tracker", "AttributionProxy: Attribution Proxy initialized",
          "AnalyticsService: Registered 1 analytics proxies",
          "AnalyticsService: AnalyticsService composition completed"}) {
        // Compares whole lines, not fragments as `saw` does. A count of 1 catches a repeated step,
        // which the prefix check cannot see because a step once done stays done.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), std::string(once)), 1) << once;
    }
}

// A service missing from the context reaches the bootstrap as null: the steps before its first use
// run, that step fails with its name, and the game stays.
TEST(BootstrapSequence, AMissingServiceFailsTheStepThatFirstUsesItAndTheGameStaysInTheBootstrap) {
    const struct {
        const char* droppedProcessor;
        const char* error;
        bool sessionStarted;  // step 4.3 ran
    } cases[] = {
        {"AttributionAnalyticsProxyContextProcessorScriptable",
         "Bootstrap step 4.4 (AttributionProxy.Initialize) failed: AttributionProxy is null", true},
        {"SessionAnalyticsContextProcessorScriptable",
         "Bootstrap step 4.2 (SessionAnalytics.Initialize) failed: SessionAnalytics is null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.droppedProcessor);
        GameHarness h;
        engine::log::ScopedLogCapture debugLog;
        auto keys = GameHarness::ShippedProcessorKeys();
        // std::erase returns how many entries it removed. Demanding 1 stops a renamed processor
        // from turning this into a normal launch with nothing dropped.
        ASSERT_EQ(std::erase(keys, std::string(c.droppedProcessor)), 1u);
        h.Start(keys);
        ASSERT_TRUE(
            h.RunUntil([&] { return debugLog.Contains(engine::log::LogType::Error, "Bootstrap step"); }));
        // Time for a later step to run or for a second error to be logged; the checks below allow
        // neither.
        h.RunFrames(30);
        EXPECT_TRUE(debugLog.Contains(engine::log::LogType::Error, c.error));
        const auto entries = debugLog.Entries();
        EXPECT_EQ(std::count_if(
                      entries.begin(), entries.end(),
                      [](const auto& e) { return e.message.find("Bootstrap step") != std::string::npos; }),
                  1);
        // The steps before it ran.
        EXPECT_TRUE(h.Service<installation_token::InstallationTokenProvider>()->IsInitialized());
        EXPECT_TRUE(h.Service<analytics_core::AnalyticsService>()->DeferredEvents());
        auto tracker = h.Service<session_tracker::SessionTracker>();
        // The tracker may be null, which counts as no session. A failure at step 4.2 comes before
        // the session starts in 4.3, and one at 4.4 comes after it, hence the differing
        // expectations.
        EXPECT_EQ(tracker && tracker->IsSessionActive(), c.sessionStarted);
        EXPECT_NE(h.CurrentState<game::BootstrapState>(), nullptr);
        EXPECT_FALSE(InMenu(h));
    }
}

TEST(BootstrapSequence, TheLaunchSavesTheDeviceRecordAndTheNextLaunchCountsOn) {
    // Both launches use this folder, so the second starts from the files the first one left.
    engine::testkit::TempFolder folder;
    {
        GameHarness first(folder.Path());
        first.Start();
        ASSERT_TRUE(first.RunUntil([&] { return InMenu(first); }));
        // A few frames for the record to be written. The end of the block then destroys the first
        // game before its file is read.
        first.RunFrames(5);
    }
    engine::platform::PosixFileSystem fs;
    // The record is stored as gzip-compressed JSON, so it has to be unpacked before it can be
    // compared as text.
    const std::string stored = engine::platform::GzipDecompress(fs.ReadAll(folder.Path() + "/DeviceData"));
    // rfind from position 0 returns 0 only if the text starts with this prefix. The check stops at
    // SessionDuration because its value varies from run to run, and the fields after it are
    // checked next.
    EXPECT_EQ(stored.rfind("{\"SessionNumber\":1,\"IsCompleted\":false,\"SessionDuration\":", 0), 0u)
        << stored;
    EXPECT_NE(stored.find(",\"EndTimeUtc\":0,\"HighScore\":0,\"CoinsAmount\":0,"
                          "\"MergeGameplayFirstSessionInitialized\":false}"),
              std::string::npos)
        << stored;

    // Made before the second game so that it also catches the lines logged while that game starts.
    ModuleLog log;
    GameHarness second(folder.Path());
    second.Start();
    ASSERT_TRUE(second.RunUntil([&] { return InMenu(second); }));
    // The stored session 1 is counted on to 2. As the record was saved with IsCompleted false, the
    // second launch also has to close session 1, which the next check looks for.
    EXPECT_EQ(second.Service<game::DeviceDataProvider>()->GetSessionNumber(), 2);
    EXPECT_EQ(log.Count("SessionTracker: Found incomplete session 1, marking it as completed"), 1);
    // The first session's end and the second's start; nothing of the first launch again.
    EXPECT_EQ(log.Count("AnalyticsService: Processed 2 deferred events (0 successful tracking)"), 1);
    EXPECT_EQ(log.Count("SessionAnalytics: First time launch detected"), 0);
}

TEST(BootstrapSequence, APauseAtCompositionNeitherDuplicatesTheLaunchsEventsNorKeepsThemForTheNext) {
    engine::testkit::TempFolder folder;
    {
        GameHarness first(folder.Path());
        // The application is paused just as the composition begins: the pause saves the queue
        // while the restore is about to read the record. (Straight to the flow tracker, as its
        // scene object passes the notification on: the object may be too new for the scene to
        // notify it in this frame.)
        auto pause = [&first](bool paused) {
            // The handler returns a task that nobody here awaits; Forget lets it run on beside the
            // start-up, so the save and the restore can overlap.
            engine::tasks::Forget(
                Get<application_flow_tracker::FlowTracker>(first)->HandlePauseInterruption(paused));
        };
        ModuleLog log([&](const std::string& line) {
            // The pause is raised from inside the logging of this very line, which fixes its
            // moment in the sequence without counting frames.
            if (line == "INFO AnalyticsService: Registered 1 analytics proxies") pause(true);
        });
        first.Start();
        ASSERT_TRUE(first.RunUntil([&] { return InMenu(first); }));
        // The resume comes only after the menu is open, so the whole composition runs while the
        // application counts as paused.
        pause(false);
        first.RunFrames(5);
        // Proves that the pause really wrote the queue; without a write, the checks that follow
        // would pass with nothing tested.
        EXPECT_EQ(
            log.Count("PersistentStorage: Write operation for key: deferred_events completed successfully."),
            1);
        // Restoring the saved copy on top of the queue in memory would give 4 events here instead
        // of 2.
        EXPECT_EQ(log.Count("AnalyticsService: Processed 2 deferred events (0 successful tracking)"), 1);
    }
    engine::platform::PosixFileSystem fs;
    // A file left behind would be restored by the next launch, which would then send the first
    // launch's events again.
    EXPECT_FALSE(fs.Exists(folder.Path() + "/deferred_events"));

    ModuleLog log;
    GameHarness second(folder.Path());
    second.Start();
    ASSERT_TRUE(second.RunUntil([&] { return InMenu(second); }));
    EXPECT_EQ(second.Service<game::DeviceDataProvider>()->GetSessionNumber(), 2);
    // These two are the second launch's own: the end of session 1 and the start of session 2.
    EXPECT_EQ(log.Count("AnalyticsService: Processed 2 deferred events (0 successful tracking)"), 1);
    EXPECT_EQ(log.Count("DeferredEventsStorage: Successfully restored"), 0);
}

TEST(BootstrapSequence, OnlyMappedEventsReachTheAttributionOutbox) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    // A copy of the file as it stands now; it has to be read again after the events are tracked.
    auto lines = Outbox(h, "attribution");
    ASSERT_EQ(lines.size(), 1u);  // the launch's events aim at product analytics only
    EXPECT_EQ(lines[0]["call"], "initSdk");
    EXPECT_EQ(lines[0]["args"]["appToken"], "pgh4...");  // a key shows only its prefix
    const std::string token = h.Service<installation_token::InstallationTokenProvider>()->GetToken().Token();
    // The device id is shortened like the key: a token "abcdefgh" would be recorded as "abcd...".
    EXPECT_EQ(lines[0]["args"]["externalDeviceId"], token.substr(0, 4) + "...");

    auto service = h.Service<analytics_core::AnalyticsService>();
    analytics_core::AnalyticsEventData watched("ADS_AD_WATCHED");
    watched.AddParameter("placement", "menu");
    watched.AddParameter("revenue", 0.5);
    // The consumer types are flags joined with a bitwise or, so one event can go to several
    // consumers. Only the attribution side is read back here.
    service->TrackEvent(
        watched, analytics_core::ConsumerType::Attribution | analytics_core::ConsumerType::ProductAnalytics);
    // Aimed at every consumer but with no mapping, so it must leave no line: the outbox grows from
    // 1 to 2, not to 3.
    service->TrackEvent(analytics_core::AnalyticsEventData("UNMAPPED"), analytics_core::ConsumerType::All);
    lines = Outbox(h, "attribution");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["call"], "trackEvent");
    // The JSON library keeps object keys in alphabetical order, so the whole text can be compared
    // whatever order the parameters were added in. The number 0.5 arrives as the string "0.5".
    EXPECT_EQ(
        lines[1]["args"].dump(),
        "{\"callbackParameters\":{\"placement\":\"menu\",\"revenue\":\"0.5\"},\"eventToken\":\"w4tch3\","
        "\"started\":true}");
    EXPECT_TRUE(Outbox(h, "consent").empty());  // nothing starts the consent flow
}
