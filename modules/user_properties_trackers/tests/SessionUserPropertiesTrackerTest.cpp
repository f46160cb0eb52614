/*
 * Drives the session user-properties tracker over a real session tracker, analytics service and
 * in-memory record, and checks what reaches a recording proxy. Tests write durations straight into
 * the shared record, then trigger the tracker through an analytics event, a save or a session end.
 * The tracker compares the duration with its last baseline, adds the growth to a running total and
 * publishes that total, plus the session number when an event brings a new one. Expected values
 * are therefore cumulative totals in publishing order, not single increments.
 */
#include <gtest/gtest.h>

#include <variant>

#include "TrackerTestRig.h"
#include "analytics_core/api/AnalyticsServiceFactory.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "session_tracker/api/SessionTrackerFactory.h"
#include "user_properties_trackers/api/SessionUserPropertiesTracker.h"

using namespace qmodules::user_properties_trackers;
using analyticstest::LogCapture;
using qmodules::analytics_core::AnalyticsEventData;
using qmodules::analytics_core::ConsumerType;
using qmodules::session_tracker::SessionDataSnapshot;
using trackerstest::MemoryRecord;
using Names = std::vector<std::string>;

namespace {

class SessionTrackerFixture : public ::testing::Test {
  protected:
    SessionTrackerFixture() {
        qmodules::session_tracker::SessionTrackerConfiguration configuration;
        sessionTracker = qmodules::session_tracker::SessionTrackerFactory::Create(
            rig.store.flowTracker, configuration,
            qmodules::session_tracker::SessionClocks{[this] { return wall; }, [this] { return real; }});
        // The record must already hold a completed session 2 when Initialize reads it, because the
        // new session takes the next number, 2 + 1 = 3, which the expectations rely on.
        record->number = 2;
        record->completed = true;
        sessionTracker->Initialize(record);  // session 3 starts
        analytics = qmodules::analytics_core::AnalyticsServiceFactory::Create(rig.store.flowTracker,
                                                                              rig.store.store, {});
        analytics->Initialize();
        tracker = SessionUserPropertiesTrackerFactory::Create(sessionTracker, rig.service, rig.handler,
                                                              analytics, true);
        rig.Start();
    }
    ~SessionTrackerFixture() override {
        // The tracker goes first because it listens to the session tracker's SessionEnded. A test
        // may already have disposed it, so Dispose has to accept a second call.
        tracker->Dispose();
        sessionTracker->Dispose();
    }

    // One analytics event, pre-processed, while the session has lasted `duration` seconds.
    void EventAt(float duration) {
        record->duration = duration;
        AnalyticsEventData event("E");
        tracker->PreProcessEvent(event);
    }
    void SaveAt(float duration) {
        record->duration = duration;
        tracker->OnBeforeJsonProcessing();
    }
    const Names& Published() { return rig.Published(); }

    // Members are destroyed in reverse order, so the log outlives everything declared below it,
    // and the two clock values outlive the session tracker whose lambdas read them through `this`.
    LogCapture log;
    trackerstest::UserPropertiesRig rig;
    std::int64_t wall = 1'714'521'600'000;
    double real = 100;  // seconds since start-up; an interruption starting at 0 would not count
    // Shared with the session tracker, so a number or duration written here is what the tracker
    // under test sees at its next update.
    std::shared_ptr<MemoryRecord> record = std::make_shared<MemoryRecord>();
    std::shared_ptr<qmodules::session_tracker::SessionTracker> sessionTracker;
    std::shared_ptr<qmodules::analytics_core::AnalyticsService> analytics;
    std::shared_ptr<SessionUserPropertiesTracker> tracker;
};

}  // namespace

TEST_F(SessionTrackerFixture, Hello) {
    // Attached to its sources, the tracker publishes the session number and counts play time
    // between analytics events.
    auto composition = analytics->CompleteCompositionAsync({});
    rig.store.Await(composition);
    record->duration = 4;
    tracker->Initialize();  // takes its baseline (4 s) and the number at once
    record->duration = 10;
    analytics->TrackEvent(AnalyticsEventData("A"), ConsumerType::ProductAnalytics);
    record->duration = 25;
    analytics->TrackEvent(AnalyticsEventData("B"), ConsumerType::ProductAnalytics);
    // From the baseline of 4, event A adds 10 - 4 = 6 and event B adds 25 - 10 = 15, giving 21.
    // The number comes first because Initialize publishes it before any time has been added.
    EXPECT_EQ(Published(),
              (Names{"int session=3", "float time_spent_in_game=6", "float time_spent_in_game=21"}));
    EXPECT_EQ(tracker->GetJson(), "{\"session\":3,\"timeSpentInGame\":21.0}");
    EXPECT_TRUE(log.Has("INFO SessionUserPropertiesTracker: Updating session count from 0 to 3"));
}

TEST_F(SessionTrackerFixture, AddsTheGrowthOfTheSessionDurationSinceTheLastUpdate) {
    struct Step {
        enum Kind { Event, Save, Ended } kind;
        float duration;
        std::int32_t number = 3;  // the session's number at this step (Ended: the snapshot's)
        bool completed = false;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Names published;
        float total;
    };
    using S = Step;
    // Two rows show the baseline rules best. With 10, 25, 20, 30 the baseline stays at 25 through
    // the dip, so the total is 15 + (30 - 25) = 20. When session 2 ends in between, the baseline
    // drops to 0, so the event at 20 adds all 20. In the save row, 10 and 20 add nothing, 35 - 20
    // gives 15, and no session number is published.
    const std::vector<Case> cases = {
        {"10, 25, 40: the first sets the baseline",
         {{S::Event, 10}, {S::Event, 25}, {S::Event, 40}},
         {"int session=3", "float time_spent_in_game=15", "float time_spent_in_game=30"},
         30},
        {"a smaller duration adds nothing and keeps the baseline",
         {{S::Event, 10}, {S::Event, 25}, {S::Event, 20}, {S::Event, 30}},
         {"int session=3", "float time_spent_in_game=15", "float time_spent_in_game=20"},
         20},
        {"the same duration adds nothing", {{S::Event, 10}, {S::Event, 10}}, {"int session=3"}, 0},
        {"a new session number only takes the number and the baseline",
         {{S::Event, 10}, {S::Event, 25}, {S::Event, 5, 4}, {S::Event, 9, 4}},
         {"int session=3", "float time_spent_in_game=15", "int session=4", "float time_spent_in_game=19"},
         19},
        {"the end of the current session adds the remainder, and the next counts from 0",
         {{S::Event, 10}, {S::Event, 40}, {S::Ended, 50}, {S::Event, 7, 4}, {S::Event, 12, 4}},
         {"int session=3", "float time_spent_in_game=30", "float time_spent_in_game=40", "int session=4",
          "float time_spent_in_game=45"},
         45},
        {"the end of another session adds nothing but clears the baseline",
         {{S::Event, 10}, {S::Ended, 60, 2}, {S::Event, 20}},
         {"int session=3", "float time_spent_in_game=20"},
         20},
        {"an end with no duration adds nothing", {{S::Event, 10}, {S::Ended, 0}}, {"int session=3"}, 0},
        {"a completed session adds nothing", {{S::Event, 10}, {S::Event, 30, 3, true}}, {"int session=3"}, 0},
        {"two saves without an event: baseline, then only the number",
         {{S::Save, 10}, {S::Save, 20}, {S::Save, 35}},
         {"float time_spent_in_game=15"},
         15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own service and tracker, so totals and journals start empty. This
        // tracker is never initialized, hence only the direct calls below reach it.
        trackerstest::UserPropertiesRig own;
        own.Start();
        auto t = SessionUserPropertiesTrackerFactory::Create(sessionTracker, own.service, own.handler,
                                                             analytics, false);
        for (const auto& step : c.steps) {
            record->number = step.number;
            record->completed = step.completed;
            record->duration = step.duration;
            AnalyticsEventData event("E");
            switch (step.kind) {
                case Step::Event:
                    t->PreProcessEvent(event);
                    break;
                case Step::Save:
                    t->OnBeforeJsonProcessing();
                    break;
                case Step::Ended: {
                    // The snapshot takes the step's number and duration from the record and is
                    // marked completed by itself, leaving the record's own flag as the step set
                    // it.
                    SessionDataSnapshot ended(*record);
                    ended.IsCompleted = true;
                    t->OnSessionEnded(ended);
                    break;
                }
            }
        }
        EXPECT_EQ(own.Published(), c.published);
        EXPECT_FLOAT_EQ(t->TimeSpentInGame(), c.total);
    }
    // The fixture still disposes its trackers against this record, so it goes back to a running
    // session 3 whichever case came last.
    record->number = 3;
    record->completed = false;
}

TEST_F(SessionTrackerFixture, ASessionEndedByTheSessionTrackerAddsItsRemainder) {
    record->duration = 10;
    tracker->Initialize();
    EventAt(40);
    // A pause longer than the maximum interruption ends session 3 at the duration counted so far.
    record->duration = 50;
    sessionTracker->HandlePauseAsync(true).GetResult();
    // Only the `real` clock moves between pause and resume, and that gap is what ends the session.
    // The remainder is 50 - 40 = 10, raising the total from 30 to 40.
    real += 400;
    sessionTracker->HandlePauseAsync(false).GetResult();
    EXPECT_EQ(Published(),
              (Names{"int session=3", "float time_spent_in_game=30", "float time_spent_in_game=40"}));
    EXPECT_TRUE(log.Has(
        "INFO SessionUserPropertiesTracker: Adding final session time of 10 seconds to total time spent"));
    EXPECT_TRUE(log.Has("Session ended event received. Session number: 3, duration: 50 seconds"));

    // Session 4 is counted from its start once an event has told the tracker its number.
    EventAt(3);
    // The event at 3 brings number 4 and sets the baseline, so this one adds 8 - 3 = 5 to the 40
    // carried over from session 3.
    EventAt(8);
    EXPECT_EQ(Published().back(), "float time_spent_in_game=45");
}

TEST_F(SessionTrackerFixture, DisposeAddsWhatIsLeftAndDetachesFromBothSources) {
    record->duration = 10;
    tracker->Initialize();
    EventAt(20);
    record->duration = 26;
    tracker->Dispose();
    // Dispose itself publishes the last entry: 20 - 10 = 10 from the event, then 26 - 20 = 6 more.
    EXPECT_EQ(Published(),
              (Names{"int session=3", "float time_spent_in_game=10", "float time_spent_in_game=16"}));

    auto composition = analytics->CompleteCompositionAsync({});
    rig.store.Await(composition);
    record->duration = 40;
    analytics->TrackEvent(AnalyticsEventData("AFTER"), ConsumerType::All);
    SessionDataSnapshot ended(*record);
    // Raised by hand with a duration of 40, above the last baseline of 26, so a handler left
    // attached would publish a fourth entry.
    sessionTracker->SessionEnded.Invoke(ended);
    EXPECT_EQ(Published().size(), 3u);
}

TEST_F(SessionTrackerFixture, SavesAndRestoresItsLineAndPublishesWhatItRestored) {
    tracker->SetSession(3);
    tracker->SetTimeSpentInGame(125.5f);
    EXPECT_EQ(tracker->GetJson(), "{\"session\":3,\"timeSpentInGame\":125.5}");

    trackerstest::UserPropertiesRig next;
    auto restored = SessionUserPropertiesTrackerFactory::Create(sessionTracker, next.service, next.handler,
                                                                analytics, false);
    // Restoring happens before the service has a proxy, so both values have to wait in the service
    // until Start.
    restored->FromJson(tracker->GetJson());
    restored->OnDataRestored();
    next.Start();  // the service replays what waited: the float first, then the int
    EXPECT_EQ(next.Published(), (Names{"float time_spent_in_game=125.5", "int session=3"}));
    EXPECT_EQ(restored->Session(), 3);
}

TEST_F(SessionTrackerFixture, NeedsItsSources) {
    EXPECT_THROW(
        SessionUserPropertiesTrackerFactory::Create(nullptr, rig.service, rig.handler, analytics, false),
        std::invalid_argument);
    auto noAnalytics =
        SessionUserPropertiesTrackerFactory::Create(sessionTracker, rig.service, rig.handler, nullptr, false);
    // A missing session tracker is refused at creation, whereas missing analytics is only noticed
    // when Initialize needs to attach to it.
    EXPECT_THROW(noAnalytics->Initialize(), std::logic_error);
    EXPECT_EQ(tracker->Name(), "Session");

    tracker->Initialize();
    tracker->Initialize();  // attached once
    // A second handler would process each session end twice. The count of one also shows that the
    // failed Initialize above left no handler behind.
    EXPECT_EQ(sessionTracker->SessionEnded.Count(), 1u);
    EXPECT_EQ(Published(), (Names{"int session=3"}));
}
