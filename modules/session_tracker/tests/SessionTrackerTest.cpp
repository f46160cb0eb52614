/*
 * Drives a session tracker through starts, frames, pauses, focus changes and disposal, and checks
 * what it reports, logs and saves. Time comes from two hand-moved clocks: Frame moves both and
 * runs the loop once, Sleep moves both without a frame. The tracker writes into a shared in-memory
 * record, while its events and log lines collect in lists that the tests compare. In fixture tests
 * the tracker exists only after Start or an explicit Create, so Pause and Focus must come later.
 * One test leaves the clocks out to cover the engine's own.
 */
#include <gtest/gtest.h>

#include "application_flow_tracker/api/FlowTrackerFactory.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/platform/UtcClock.h"
#include "engine/testing/TestLoop.h"
#include "service_locator/api/ServiceLocatorContext.h"
#include "session_data/testing/MemorySessionData.h"
#include "session_tracker/api/SessionTrackerFactory.h"
#include "session_tracker/contextprocessor/SessionTrackerContextProcessorScriptable.h"
#include "value_logger/implementation/LoggerManager.h"

using namespace qmodules::session_tracker;
using Names = std::vector<std::string>;

namespace {

using MemoryRecord = qmodules::session_data::testing::MemorySessionData;

constexpr std::int64_t kT0 = 1'710'408'413'000;  // 2024-03-14 09:26:53 UTC

class SessionTrackerTest : public ::testing::Test {
  protected:
    SessionTrackerTest() {
        qmodules::value_logger::LoggerManager::SetEntryObserver(
            [this](qmodules::value_logger::LogLevel, const qmodules::value_logger::LogEntry& e) {
                // The 17 is the length of "SessionTracker - ", so the list holds bare messages and
                // Logged can compare whole lines.
                if (e.Context == "SessionTracker")
                    log.push_back(e.Log.substr(e.Log.find("SessionTracker - ") + 17));
            });
    }
    // The observer captures this fixture, so it has to be removed before the fixture's lists are
    // destroyed.
    ~SessionTrackerTest() override { qmodules::value_logger::LoggerManager::SetEntryObserver(nullptr); }

    void Start() {
        SessionTrackerConfiguration configuration;
        configuration.isLoggingEnabled = true;
        // Both lambdas read the fixture's fields at each call, so moving wall or real later is
        // seen by the running tracker.
        tracker = SessionTrackerFactory::Create(
            flowTracker, configuration, SessionClocks{[this] { return wall; }, [this] { return real; }});
        // Both handlers are attached before Initialize, which already reports the end of a session
        // left open and the start of the new one.
        started = tracker->SessionStarted.Add([this](const SessionDataSnapshot& s) {
            events.push_back("started " + std::to_string(s.SessionNumber));
        });
        ended = tracker->SessionEnded.Add([this](const SessionDataSnapshot& s) {
            // std::to_string prints six decimals, hence expectations such as "ended 4 120.000000".
            events.push_back("ended " + std::to_string(s.SessionNumber) + " " +
                             std::to_string(s.SessionDuration));
            lastEnded = s;
        });
        // Uses whatever record is current, so a test can prepare or swap the record and then call
        // Start.
        tracker->Initialize(record);
    }
    // One frame `seconds` of wall and real time after the previous one.
    void Frame(double seconds) {
        wall += static_cast<std::int64_t>(seconds * 1000);
        real += seconds;
        // The clocks move first, so this frame already sees the new time.
        loop.RunFrames(1);
    }
    // Time passing with no frame (the application is stopped in the background).
    void Sleep(double seconds) {
        wall += static_cast<std::int64_t>(seconds * 1000);
        real += seconds;
    }
    // Calls the tracker's handler directly; only the importance test goes through flowTracker's
    // fan-out.
    void Pause(bool paused) { tracker->HandlePauseAsync(paused).GetResult(); }
    void Focus(bool hasFocus) { tracker->HandleFocusAsync(hasFocus).GetResult(); }
    bool Logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    // Declared first and so destroyed last, after the tracker that runs on its frames.
    engine::testkit::TestLoop loop;
    std::shared_ptr<qmodules::application_flow_tracker::FlowTracker> flowTracker =
        qmodules::application_flow_tracker::FlowTrackerFactory::Create(false);
    std::shared_ptr<MemoryRecord> record = std::make_shared<MemoryRecord>();
    std::shared_ptr<SessionTracker> tracker;
    // Declared after the tracker, so they are destroyed before it.
    engine::events::Subscription started, ended;
    // Milliseconds here, seconds in real; the two advance together except where a test moves wall
    // alone.
    std::int64_t wall = kT0;
    double real = 10;
    Names events;
    SessionDataSnapshot lastEnded;
    Names log;
};

// A flow-tracker subscriber that notes, when it is called, whether the tracker counts itself
// interrupted: subscribed at Normal before the tracker, it finds the tracker's handler done only
// when that one runs at a higher level.
class OrderProbe final : public qmodules::application_flow_tracker::IPauseSubscription,
                         public qmodules::application_flow_tracker::IFocusSubscription {
  public:
    // Takes the fixture's pointer by reference: the probe is built before Start, while the pointer
    // is still null, and must not keep the tracker alive afterwards.
    explicit OrderProbe(std::shared_ptr<SessionTracker>& tracker) : _tracker(tracker) {}
    engine::tasks::Task<void> HandlePauseAsync(bool paused) override {
        Note(paused ? "paused" : "resumed");
        return engine::tasks::CompletedTask();
    }
    engine::tasks::Task<void> HandleFocusAsync(bool hasFocus) override {
        Note(hasFocus ? "focused" : "unfocused");
        return engine::tasks::CompletedTask();
    }
    Names seen;

  private:
    void Note(const std::string& change) {
        // Needs a live tracker, so a probe may be notified only between Start and the tracker's
        // reset.
        seen.push_back(change + ", tracker " + (_tracker->IsInterrupted() ? "interrupted" : "counting"));
    }
    std::shared_ptr<SessionTracker>& _tracker;
};

}  // namespace

TEST_F(SessionTrackerTest, Hello) {
    Start();  // first run: record number 0
    EXPECT_EQ(events, (Names{"started 1"}));
    EXPECT_EQ(record->number, 1);
    EXPECT_EQ(record->start, kT0);
    EXPECT_FALSE(record->completed);
    Frame(1.0);
    Frame(0.5);
    EXPECT_FLOAT_EQ(tracker->GetSessionData().SessionDuration, 1.5f);
    EXPECT_EQ(record->saves, 1);  // the start; frames never save
    EXPECT_EQ(tracker->GetSessionData().ToString(),
              "Session 1 - Duration: 1.50s, Status: Active, Started: 2024-03-14 09:26:53");
}

TEST_F(SessionTrackerTest, ASessionLeftOpenByTheLastRunIsClosedFirst) {
    record->number = 4;
    // The 120 s are counted play time, unlike the 500 s between start and closing; closing reports
    // them unchanged.
    record->duration = 120;
    record->start = kT0 - 500'000;
    Start();
    EXPECT_EQ(events, (Names{"ended 4 120.000000", "started 5"}));
    EXPECT_TRUE(Logged("Found incomplete session 4, marking it as completed"));
    EXPECT_EQ(record->saves, 2);  // the closing, then the start
    EXPECT_TRUE(lastEnded.IsCompleted);
    EXPECT_EQ(lastEnded.EndTimeUtc, kT0) << "closed now, at this start";
    EXPECT_EQ(lastEnded.StartTimeUtc, kT0 - 500'000);

    // An open record that already has an end time keeps it.
    auto ended = std::make_shared<MemoryRecord>();
    ended->number = 6;
    ended->start = kT0 - 9000;
    ended->end = kT0 - 4000;
    record = ended;
    events.clear();
    // Events were cleared just before, so the exact list below also shows that dropping a tracker
    // without Dispose reports no end.
    tracker.reset();
    Start();
    // The duration is 0 because this record never had one set, although its start and end lie 5 s
    // apart.
    EXPECT_EQ(events, (Names{"ended 6 0.000000", "started 7"}));
    EXPECT_EQ(lastEnded.EndTimeUtc, kT0 - 4000);

    // A completed record is not closed again, and its end time is kept.
    auto completed = std::make_shared<MemoryRecord>();
    completed->number = 7;
    completed->completed = true;
    completed->end = 42;
    record = completed;
    events.clear();
    tracker.reset();
    Start();
    EXPECT_EQ(events, (Names{"started 8"}));
}

TEST_F(SessionTrackerTest, EachFrameAddsItsWallTimeUpToTheCap) {
    Start();
    Frame(12);  // capped at maxDeltaMs
    // The 12 s step exceeds the 5000 ms cap, so only 5 s are added.
    EXPECT_FLOAT_EQ(record->duration, 5.f);
    wall -= 60'000;  // the device clock moved back: nothing is added, and counting resumes from there
    loop.RunFrames(1);
    EXPECT_FLOAT_EQ(record->duration, 5.f);
    // Measured from the set-back clock: 5 + 0.25 = 5.25. Measured from the earlier reading, the
    // step would still be negative and add nothing.
    Frame(0.25);
    EXPECT_FLOAT_EQ(record->duration, 5.25f);
    {
        auto natural = tracker->StartNaturalInterruption();
        Frame(12);  // no cap while a natural interruption is held
        // The whole step counts: 5.25 + 12 = 17.25.
        EXPECT_FLOAT_EQ(record->duration, 17.25f);
        Pause(true);  // and time counts through an interruption
        Frame(2);
        EXPECT_FLOAT_EQ(record->duration, 19.25f);
        Pause(false);
        natural.Dispose();
    }
    // With the natural interruption disposed the cap applies again: 19.25 + 5 = 24.25.
    Frame(12);
    EXPECT_FLOAT_EQ(record->duration, 24.25f);
}

TEST_F(SessionTrackerTest, AShortPauseKeepsTheSessionAndALongOneStartsTheNext) {
    Start();
    Frame(1);
    Pause(true);
    EXPECT_TRUE(Logged("Application paused, session timer paused"));
    // One save from the start and one from the pause.
    EXPECT_EQ(record->saves, 2);  // the record on disk holds the second counted so far
    Sleep(100);
    Pause(false);
    EXPECT_TRUE(Logged("Application resumed with active session"));
    Frame(1);
    EXPECT_FLOAT_EQ(record->duration, 2.f);  // the 100 s are not play time
    EXPECT_EQ(events, (Names{"started 1"}));

    Pause(true);
    // 400 s is beyond the 300 s limit, but with no frames running the session can only be ended on
    // the return.
    Sleep(400);
    Pause(false);
    EXPECT_TRUE(Logged(
        "Pause duration exceeded maximum allowed time (300 seconds), ending session and starting a new one"));
    EXPECT_EQ(events, (Names{"started 1", "ended 1 2.000000", "started 2"}));
    // The same record now describes session 2, so the end time of session 1 has been cleared from
    // it.
    EXPECT_EQ(record->end, 0);
    // The new session starts at the moment of the return, not when the pause began.
    EXPECT_EQ(record->start, wall);
}

TEST_F(SessionTrackerTest, AFocusLossOutlastingTheLimitWhileFramesRunEndsTheSession) {
    Start();
    Focus(false);
    EXPECT_TRUE(Logged("Application lost focus, session timer paused"));
    // Exactly 300 s keeps the session open because the limit must be exceeded; the next frame
    // makes it 310 s.
    for (int i = 0; i < 30; ++i) Frame(10);  // 300 s: not yet beyond the limit
    EXPECT_TRUE(tracker->IsSessionActive());
    Frame(10);
    EXPECT_TRUE(Logged("Interruption exceeded maximum allowed time, ending session"));
    EXPECT_FALSE(tracker->IsSessionActive());
    // Frames during the interruption add no play time, so the session ends with 0.
    EXPECT_EQ(record->duration, 0.f);
    Frame(10);
    Focus(true);
    EXPECT_TRUE(Logged("Application resumed, starting a new session"));
    // Session 1 is reported ended once, by the frame step; the returning focus only starts session
    // 2.
    EXPECT_EQ(events, (Names{"started 1", "ended 1 0.000000", "started 2"}));
}

TEST_F(SessionTrackerTest, PauseAndFocusShareOneInterruption) {
    Start();
    Focus(false);
    Pause(true);  // ignored: already interrupted
    EXPECT_EQ(std::count(log.begin(), log.end(), "Application paused, session timer paused"), 0);
    Sleep(50);
    Pause(false);  // whichever return comes first ends it
    EXPECT_FALSE(tracker->IsInterrupted());
    EXPECT_TRUE(Logged("Application resumed with active session"));
    // A second return must not log a resume again, so the count stays at 1.
    Focus(true);  // nothing left to end
    EXPECT_EQ(std::count(log.begin(), log.end(), "Application resumed with active session"), 1);
}

TEST_F(SessionTrackerTest, APauseWithNoActiveSessionRecordsNoStartAndTheReturnStartsOne) {
    Start();
    tracker->Dispose();  // ends session 1
    // The started and ended handlers stay with the disposed tracker; this one is checked through
    // its own state and the record.
    tracker = SessionTrackerFactory::Create(flowTracker, SessionTrackerConfiguration{},
                                            SessionClocks{[this] { return wall; }, [this] { return real; }});
    tracker->Initialize(record);  // session 2
    Focus(false);
    // 31 frames of 10 s make 310 s, just past the 300 s limit.
    for (int i = 0; i < 31; ++i) Frame(10);  // ended by the frame step
    events.clear();
    Pause(true);  // still interrupted (focus): ignored
    Focus(true);
    EXPECT_TRUE(tracker->IsSessionActive());
    // The ignored pause neither started a session nor used up a number, so the return goes from 2
    // to 3.
    EXPECT_EQ(record->number, 3);
}

TEST_F(SessionTrackerTest, DisposeEndsTheActiveSessionAndStopsCounting) {
    Start();
    Frame(2);
    const int savesBefore = record->saves;
    tracker->Dispose();
    EXPECT_EQ(events, (Names{"started 1", "ended 1 2.000000"}));
    EXPECT_TRUE(record->completed);
    EXPECT_EQ(record->end, wall);
    // Ending the session on disposal costs exactly one save.
    EXPECT_EQ(record->saves, savesBefore + 1);
    Frame(2);
    // A tracker still counting frames would have brought this to 4.
    EXPECT_FLOAT_EQ(record->duration, 2.f);
    tracker->Dispose();  // a second dispose changes nothing
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(SessionTrackerTest, TheFlowTrackerReachesTheTrackerAtHighImportance) {
    OrderProbe probe(tracker);
    // Subscribed before Start on purpose: at an equal level the probe would be called ahead of the
    // tracker and see its old state.
    auto probePause =
        flowTracker->SubscribePause(qmodules::application_flow_tracker::ImportanceLevel::Normal, probe);
    auto probeFocus =
        flowTracker->SubscribeFocus(qmodules::application_flow_tracker::ImportanceLevel::Normal, probe);
    Start();
    auto pause = flowTracker->HandlePauseInterruption(true);
    auto back = flowTracker->HandlePauseInterruption(false);
    auto focus = flowTracker->HandleFocusInterruption(false);
    auto regained = flowTracker->HandleFocusInterruption(true);
    EXPECT_EQ(probe.seen, (Names{"paused, tracker interrupted", "resumed, tracker counting",
                                 "unfocused, tracker interrupted", "focused, tracker counting"}));
    // The probe must be unsubscribed before the reset below, since its handler would then read a
    // null tracker.
    probePause->Dispose();
    probeFocus->Dispose();
    tracker.reset();  // dropping the tracker ends its subscriptions
    auto later = flowTracker->HandlePauseInterruption(true);
    // With no subscriber left, the fan-out is complete at once, without a frame.
    EXPECT_TRUE(later.IsCompleted());
}

TEST(SessionTrackerClocks, OnTheFixedClockTheEngineClocksCountTheFrames) {
    // Pins the UTC clock to the epoch. Declared first, it stays in force until the loop and the
    // tracker are gone.
    engine::platform::ScopedUtcClockSource stopped([] { return engine::platform::UtcClock::UnixEpochTicks; });
    engine::testkit::TestLoop loop;
    auto flowTracker = qmodules::application_flow_tracker::FlowTrackerFactory::Create(false);
    // No SessionClocks are passed, so the tracker falls back on the engine's clocks, which is what
    // this test covers.
    auto tracker = SessionTrackerFactory::Create(flowTracker, SessionTrackerConfiguration{});
    auto record = std::make_shared<MemoryRecord>();
    tracker->Initialize(record);
    loop.RunFrames(1200);
    // 1200 / 60 = 20 s; the tolerance absorbs the rounding of many small additions.
    EXPECT_NEAR(record->duration, 20.0, 0.001) << "1200 frames of 1/60 s, whatever the system's clock says";
    tracker->HandlePauseAsync(true).GetResult();
    loop.RunFrames(600);  // 10 s of frames in the background: an interruption, not play
    tracker->HandlePauseAsync(false).GetResult();
    loop.RunFrames(60);
    // The 10 s interruption is under the limit, so the same session goes on: 20 s plus 60 frames,
    // or 1 s, make 21.
    EXPECT_NEAR(record->duration, 21.0, 0.001);
}

TEST_F(SessionTrackerTest, SnapshotsMeasureTheirSessions) {
    SessionDataSnapshot open;
    // A snapshot without a start time measures 0 whatever the current time is.
    EXPECT_EQ(open.GetElapsedMilliseconds(kT0), 0);
    open.StartTimeUtc = kT0;
    EXPECT_EQ(open.GetElapsedMilliseconds(kT0 + 1500), 1500);
    SessionDataSnapshot done = open;
    done.IsCompleted = true;
    done.EndTimeUtc = kT0 + 9000;
    // 8.125 is exact in binary and lies halfway between two hundredths; formatting rounds it to
    // the even digit, giving 8.12.
    done.SessionDuration = 8.125f;
    // Once completed, the stored end counts: 9000 ms, not the 99,000 up to the time passed in.
    EXPECT_EQ(done.GetElapsedMilliseconds(kT0 + 99'000), 9000);
    EXPECT_EQ(done.ToString(),
              "Session 0 - Duration: 8.12s, Status: Completed, Started: 2024-03-14 09:26:53");
}

TEST_F(SessionTrackerTest, TheShippedAssetComposesATrackerOverTheContextsFlowTracker) {
    auto asset =
        engine::assets::SettingsRegistry::Instance().Load("SessionTrackerContextProcessorScriptable");
    auto processor = std::dynamic_pointer_cast<SessionTrackerContextProcessorScriptable>(asset);
    // Asserted rather than expected, because the lines below dereference both pointers.
    ASSERT_TRUE(processor && processor->settings);
    EXPECT_EQ(processor->settings->Configuration().MaxInterruptionSeconds(), 300);
    EXPECT_EQ(processor->settings->Configuration().MaxDeltaMs(), 5000);
    qmodules::service_locator::ServiceLocatorContext context;
    // The flow tracker goes in before composition completes, as the tracker is built over it.
    context.Set(flowTracker);
    processor->PrefillContext(context);
    context.CompleteComposition();
    EXPECT_TRUE(context.Get<SessionTracker>());
}
