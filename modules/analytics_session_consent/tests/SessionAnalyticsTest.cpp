/*
 * Drives the analytics service, the session tracker and SessionAnalytics through launches, pauses
 * and disposal, and checks which events reach recording proxies. Launch() builds and initialises
 * the three; the session events raised there are deferred until Compose() hands over the proxies,
 * and later ones are delivered at once. Time comes from the fixture fields wall and real, so a
 * test lets time pass by adding to them. The last two tests do without Launch() and build through
 * the service locator or the factories, to check the order of resolution and the handling of null
 * services.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ShippedComposition.h"
#include "analytics_core/api/AnalyticsServiceFactory.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "analytics_session_consent/api/SessionAnalytics.h"
#include "analytics_session_consent/contextprocessor/SessionAnalyticsContextProcessorScriptable.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/core/NullReference.h"
#include "service_locator/api/ServiceLocatorContext.h"
#include "session_data/testing/MemorySessionData.h"
#include "session_tracker/api/SessionTrackerFactory.h"

using namespace qmodules::analytics_session_consent;
using qmodules::analytics_core::AnalyticsService;
using qmodules::analytics_core::ConsumerType;
using qmodules::session_tracker::SessionClocks;
using qmodules::session_tracker::SessionTracker;
using Names = std::vector<std::string>;

namespace {

using MemoryRecord = qmodules::session_data::testing::MemorySessionData;

// The analytics service and the session tracker of one launch, wired as the bootstrap wires them.
class SessionAnalyticsTest : public ::testing::Test {
  protected:
    void Launch() {
        qmodules::analytics_core::AnalyticsConfiguration configuration;
        configuration.isLoggingEnabled = true;
        service = qmodules::analytics_core::AnalyticsServiceFactory::Create(rig.flowTracker, rig.store,
                                                                            configuration);
        // The clocks capture the fixture and read wall and real at each call, so a change made
        // after Launch() is seen by the tracker.
        tracker = qmodules::session_tracker::SessionTrackerFactory::Create(
            rig.flowTracker, {}, SessionClocks{[this] { return wall; }, [this] { return real; }});
        analytics = SessionAnalyticsFactory::Create(tracker, service, true);
        service->Initialize();
        // SessionAnalytics must subscribe before the tracker is initialised, because
        // tracker->Initialize raises this launch's session events synchronously; the other way
        // round they would find no handler.
        analytics->Initialize();
        tracker->Initialize(record);
    }
    void Compose(std::vector<std::shared_ptr<qmodules::analytics_core::IAnalyticsProxy>> proxies) {
        // Completing the composition releases the events deferred since Launch(). GetResult
        // follows the wait so that a failed composition surfaces here, not as a puzzling lack of
        // events later.
        auto composition = service->CompleteCompositionAsync(std::move(proxies));
        rig.Await(composition);
        composition.GetResult();
    }

    analyticstest::LogCapture log;
    analyticstest::StoreRig rig;
    // Stands for what the previous launch stored: left untouched it means a first start, and a
    // test that needs a history fills it before Launch().
    std::shared_ptr<MemoryRecord> record = std::make_shared<MemoryRecord>();
    std::shared_ptr<AnalyticsService> service;
    std::shared_ptr<SessionTracker> tracker;
    std::shared_ptr<SessionAnalytics> analytics;
    std::shared_ptr<analyticstest::RecordingProxy> product =
        std::make_shared<analyticstest::RecordingProxy>(ConsumerType::ProductAnalytics);
    // wall counts milliseconds and real counts seconds, so a 400 s pause adds 400'000 to one and
    // 400 to the other.
    std::int64_t wall = 1'710'408'413'000;
    double real = 1;
};

}  // namespace

TEST_F(SessionAnalyticsTest, Hello) {
    Launch();  // the very first start
    Compose({product});
    // Both events were raised before any proxy existed; they still arrive, in the order they were
    // raised.
    EXPECT_EQ(product->received, (Names{"LAUNCH_FIRST_TIME(none)", "LAUNCH_SESSION_STARTED(none)"}));
    EXPECT_TRUE(log.Has("INFO SessionAnalytics: First time launch detected"));
}

TEST_F(SessionAnalyticsTest, ASessionLeftOpenIsReportedBeforeTheNextStarts) {
    // A stored session with a number and a duration is reported as completed at the next start:
    // 120.4 s becomes session_time=120 under its old number 4, and no LAUNCH_FIRST_TIME is sent.
    record->number = 4;
    record->duration = 120.4f;
    Launch();
    Compose({product});
    EXPECT_EQ(product->received, (Names{"LAUNCH_SESSION_COMPLETED(session_time=120, session_number=4)",
                                        "LAUNCH_SESSION_STARTED(none)"}));
}

TEST_F(SessionAnalyticsTest, EventsAimAtProductAnalyticsOnlyAndReachNothingWithTheAttributionProxyAlone) {
    auto attribution = std::make_shared<analyticstest::RecordingProxy>(ConsumerType::Attribution);
    Launch();
    Compose({attribution});
    EXPECT_TRUE(attribution->received.empty());
    // The two deferred events are LAUNCH_FIRST_TIME and LAUNCH_SESSION_STARTED; they count as
    // processed although no proxy took them.
    EXPECT_TRUE(log.Has("Processed 2 deferred events (0 successful tracking)"));
    // After composition: a long pause ends the session and starts the next, both delivered at once.
    tracker->HandlePauseAsync(true).GetResult();
    wall += 400'000;
    real += 400;
    tracker->HandlePauseAsync(false).GetResult();
    EXPECT_TRUE(log.Has("Event LAUNCH_SESSION_COMPLETED tracked in 0/1 targeted proxies"));
    EXPECT_TRUE(log.Has("Event LAUNCH_SESSION_STARTED tracked in 0/1 targeted proxies"));
}

TEST_F(SessionAnalyticsTest, ALongInterruptionReportsTheEndAndTheNextStartWithIntegerParameters) {
    Launch();
    Compose({product});
    // Drops the launch events, so that the expectation below covers the interruption alone.
    product->received.clear();
    std::vector<bool> sessionTimeIs32Bit;
    // The recorded text "session_time=2" would read the same for a 32-bit and a 64-bit integer, so
    // the hook looks at the type held in the variant. LAUNCH_SESSION_STARTED has no such
    // parameter, which leaves one entry for the two events.
    product->onTrack = [&](const qmodules::analytics_core::ProxyAnalyticsEventData& e) {
        if (auto* v = e.Parameters().Find("session_time")) {
            sessionTimeIs32Bit.push_back(std::holds_alternative<std::int32_t>(*v));
        }
    };
    // Only the 2.5 s before the pause count towards the session, and they round to the even 2; the
    // 301 s spent away end the session but are not part of session_time.
    wall += 2500;
    rig.loop.RunFrames(1);
    tracker->HandlePauseAsync(true).GetResult();
    wall += 301'000;
    real += 301;
    tracker->HandlePauseAsync(false).GetResult();
    EXPECT_EQ(product->received, (Names{"LAUNCH_SESSION_COMPLETED(session_time=2, session_number=1)",
                                        "LAUNCH_SESSION_STARTED(none)"}));
    EXPECT_EQ(sessionTimeIs32Bit, (std::vector<bool>{true}));
}

TEST_F(SessionAnalyticsTest, SessionTimeRoundsHalvesToEvenWithinTheIntegerRange) {
    struct Case {
        float seconds;
        std::int32_t expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Halves go to the even neighbour (2.5 to 2, 3.5 to 4). Floats just below 2^31 lie 128 apart,
    // so none equals the integer maximum 2147483647: 2147483520 passes unchanged and the next
    // float, 2^31, is already clamped. Converting such a value without the clamp would be
    // undefined behaviour; NaN has no nearest bound and gives 0.
    const std::vector<Case> cases = {
        {2.5f, 2},
        {3.5f, 4},
        {0.5f, 0},
        {120.4f, 120},
        {-0.5f, 0},
        {2147483520.f, 2147483520},  // the largest float below 2^31
        {2147483648.f, std::numeric_limits<std::int32_t>::max()},
        {1e20f, std::numeric_limits<std::int32_t>::max()},
        {inf, std::numeric_limits<std::int32_t>::max()},
        {-inf, std::numeric_limits<std::int32_t>::min()},
        {-3e9f, std::numeric_limits<std::int32_t>::min()},
        {std::nanf(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionAnalytics::RoundSessionTime(c.seconds), c.expected) << c.seconds;
}

TEST_F(SessionAnalyticsTest, DisposeDetachesBothHandlers) {
    Launch();
    // With the proxies in place an event would be delivered at once, so an empty list at the end
    // means that none was sent, not that one is still deferred.
    Compose({product});
    product->received.clear();
    analytics->Dispose();
    EXPECT_TRUE(log.Has("INFO SessionAnalytics: SessionAnalytics disposed"));
    tracker->Dispose();  // ends the session: no longer reported
    EXPECT_TRUE(product->received.empty());
    // Nothing raises SessionStarted after the disposal, so its handler list is checked directly;
    // the completed handler is covered by the silence during tracker->Dispose().
    EXPECT_TRUE(tracker->SessionStarted.Empty());
}

TEST_F(SessionAnalyticsTest, TheShippedAssetAsksForTheServiceThenTheTracker) {
    auto asset =
        engine::assets::SettingsRegistry::Instance().Load("SessionAnalyticsContextProcessorScriptable");
    auto processor = std::dynamic_pointer_cast<SessionAnalyticsContextProcessorScriptable>(asset);
    ASSERT_TRUE(processor);
    qmodules::service_locator::ServiceLocatorContext context;
    Names built;
    processor->PrefillContext(context);  // its factory comes first, so it builds what it asks for
    context.SetFactory<SessionTracker>([&](qmodules::service_locator::AbstractContext&) {
        built.push_back("SessionTracker");
        return qmodules::session_tracker::SessionTrackerFactory::Create(rig.flowTracker, {});
    });
    context.SetFactory<AnalyticsService>([&](qmodules::service_locator::AbstractContext&) {
        built.push_back("AnalyticsService");
        return qmodules::analytics_core::AnalyticsServiceFactory::Create(rig.flowTracker, rig.store, {});
    });
    context.CompleteComposition();
    EXPECT_TRUE(context.Get<SessionAnalytics>());
    // The tracker's factory was registered before the service's, yet the service is built first:
    // the order comes from what SessionAnalytics' own factory asks for, not from registration.
    EXPECT_EQ(built, (Names{"AnalyticsService", "SessionTracker"}));
}

// A service missing from the context is handed over as null; it fails where it is first used, and
// a handler's failure travels out to whoever raised the session event.
TEST_F(SessionAnalyticsTest, AMissingServiceIsNullUntilItIsFirstUsed) {
    using ::testing::StrEq;
    using ::testing::ThrowsMessage;
    qmodules::service_locator::ServiceLocatorContext context;
    // The context is empty apart from what the asset registers, so both dependencies resolve to
    // null and the object is still built.
    auto withNeither =
        sessionconsenttest::ComposeShipped<SessionAnalyticsContextProcessorScriptable, SessionAnalytics>(
            "SessionAnalyticsContextProcessorScriptable", context);
    ASSERT_TRUE(withNeither);
    // Initialize reaches for the tracker first, so that is the null reported although the service
    // is missing too.
    EXPECT_THAT([&] { withNeither->Initialize(); },
                ThrowsMessage<engine::NullReferenceError>(StrEq("SessionTracker is null")));
    // Disposing must also get through without a tracker; an exception here would fail the test.
    withNeither->Dispose();

    tracker = qmodules::session_tracker::SessionTrackerFactory::Create(
        rig.flowTracker, {}, SessionClocks{[this] { return wall; }, [this] { return real; }});
    auto withoutService = SessionAnalyticsFactory::Create(tracker, nullptr, true);
    // Subscribing needs only the tracker, so this succeeds; the null service shows when the first
    // session event runs the handler.
    withoutService->Initialize();
    EXPECT_THAT([&] { tracker->Initialize(record); },
                ThrowsMessage<engine::NullReferenceError>(StrEq("AnalyticsService is null")));
    // The handler logs before it uses the service, so the line is there even though the event
    // could not be sent.
    EXPECT_TRUE(log.Has("INFO SessionAnalytics: First time launch detected"));
}
