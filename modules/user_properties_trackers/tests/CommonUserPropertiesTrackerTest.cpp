/*
 * Checks how the Common tracker turns an attribution change into a published UTC date, attaches to
 * and detaches from the attribution proxy, and publishes a restored date again. A report travels
 * from the library's callback to the proxy on the main thread, then through the tracker and the
 * service to a recording proxy. The service gets that recording proxy only in Start, and
 * properties set earlier are delivered then. Date formatting is tested on its own, and the last
 * test builds the Common and Session trackers through their context processors.
 */
#include <gtest/gtest.h>

#include "TrackerTestRig.h"
#include "analytics_core/api/AnalyticsServiceFactory.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "attribution_proxy/api/AttributionProxyFactory.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/platform/UtcClock.h"
#include "module_testkit/InstallationTokens.h"
#include "sdk/attribution/AttributionSdk.h"
#include "service_locator/api/ServiceLocatorContext.h"
#include "session_tracker/api/SessionTrackerFactory.h"
#include "user_properties/contextprocessor/UserPropertiesCoreContextProcessorScriptable.h"
#include "user_properties_trackers/api/CommonUserPropertiesTracker.h"
#include "user_properties_trackers/api/SessionUserPropertiesTracker.h"
#include "user_properties_trackers/contextprocessor/CommonUserPropertiesContextProcessorScriptable.h"
#include "user_properties_trackers/contextprocessor/SessionUserPropertiesTrackerContextProcessorScriptable.h"

using namespace qmodules::user_properties_trackers;
using engine::platform::UtcClock;
using Names = std::vector<std::string>;

namespace {

// Moves a Unix time onto the clock's own tick scale: 0 becomes UnixEpochTicks, and each
// millisecond adds TicksPerMillisecond.
std::int64_t UtcTicks(std::int64_t unixMilliseconds) {
    return UtcClock::UnixEpochTicks + unixMilliseconds * UtcClock::TicksPerMillisecond;
}
// Exactly 19,844 days of 86,400,000 ms, so one millisecond less already belongs to 30 April.
constexpr std::int64_t kMay1st2024 = 1'714'521'600'000;  // 2024-05-01 00:00:00 UTC

class CommonTrackerTest : public ::testing::Test {
  protected:
    // The proxy is started on the fixture's library, so a report scripted there reaches it. The
    // caller disposes it.
    std::shared_ptr<qmodules::attribution_proxy::AttributionProxy> StartedAttribution() {
        qmodules::attribution_proxy::AttributionConfiguration configuration;
        configuration.androidAppToken = "app-token";
        auto proxy = qmodules::attribution_proxy::AttributionProxyFactory::Create(
            configuration, module_testkit::MakeTokenProvider(), library);
        proxy->Initialize();
        return proxy;
    }

    trackerstest::UserPropertiesRig rig;
    std::shared_ptr<sdk::attribution::AttributionSdk> library =
        std::make_shared<sdk::attribution::AttributionSdk>();
};

}  // namespace

// The clock is pinned to 13:00 UTC on that day, so the expected date does not depend on when the
// test runs.
TEST_F(CommonTrackerTest, Hello) {
    // An attribution change on 1 May 2024 (UTC) publishes that date and keeps it in the Common line.
    engine::platform::ScopedUtcClockSource clock([] { return UtcTicks(kMay1st2024 + 13 * 3600 * 1000); });
    auto attribution = StartedAttribution();
    auto tracker = CommonUserPropertiesTrackerFactory::Create(rig.service, rig.handler, nullptr, attribution,
                                                              nullptr, true);
    // Has to come before the report, since a change raised with nobody attached would be missed.
    tracker->Initialize();
    rig.Start();

    library->ScriptAttributionReport(sdk::attribution::AttributionRecord{});
    // The callback must have been made before the frame below runs, or that frame could find no
    // report to hand over.
    library->WaitForCallbacks();
    rig.store.loop.RunFrames(1);  // the report reaches the proxy on the main thread
    EXPECT_EQ(rig.Published(), (Names{"string install_parameters_updated=2024-05-01"}));
    // Name, colon and JSON together are the form in which the storage handler keeps a tracker's
    // line.
    EXPECT_EQ(tracker->Name() + ":" + tracker->GetJson(),
              "Common:{\"installParametersUpdated\":\"2024-05-01\"}");
    tracker->Dispose();
    attribution->Dispose();
}

TEST_F(CommonTrackerTest, DisposeDetachesFromTheAttributionProxy) {
    auto attribution = StartedAttribution();
    auto tracker = CommonUserPropertiesTrackerFactory::Create(rig.service, rig.handler, nullptr, attribution,
                                                              nullptr, false);
    tracker->Initialize();
    tracker->Initialize();  // attached once
    EXPECT_EQ(attribution->AttributionChanged().Count(), 1u);
    tracker->Dispose();
    EXPECT_EQ(attribution->AttributionChanged().Count(), 0u);

    // A missing proxy is accepted at construction and refused only by Initialize, whereas a
    // missing service is refused at once.
    auto withoutProxy = CommonUserPropertiesTrackerFactory::Create(rig.service, rig.handler, nullptr, nullptr,
                                                                   nullptr, false);
    EXPECT_THROW(withoutProxy->Initialize(), std::logic_error);
    EXPECT_THROW(CommonUserPropertiesTrackerFactory::Create(nullptr, rig.handler, nullptr, attribution,
                                                            nullptr, false),
                 std::invalid_argument);
    attribution->Dispose();
}

TEST_F(CommonTrackerTest, RestoresItsDateAndPublishesItAgain) {
    // Only a stored date is published; a member that is null or absent gives the service nothing.
    const std::vector<std::pair<std::string, Names>> cases = {
        {"{\"installParametersUpdated\":\"2024-05-01\"}", {"string install_parameters_updated=2024-05-01"}},
        {"{\"installParametersUpdated\":null}", {}},
        {"{\"installParametersUpdated\":\"\"}", {}},
        {"{}", {}},
    };
    for (const auto& [json, published] : cases) {
        SCOPED_TRACE(json);
        // Each case gets its own rig, because the recording proxy's journal would otherwise carry
        // over what earlier cases published.
        trackerstest::UserPropertiesRig own;
        auto tracker = CommonUserPropertiesTrackerFactory::Create(own.service, own.handler, nullptr, nullptr,
                                                                  nullptr, false);
        // Takes the place of the storage handler, which fills in the data first and then tells the
        // tracker it was restored.
        tracker->FromJson(json);
        tracker->OnDataRestored();
        // The date was published before the service had a proxy, so this also shows that it is
        // held until the start.
        own.Start();
        EXPECT_EQ(own.Published(), published);
    }
}

TEST(CommonUserPropertiesDate, FormatsTheUtcDay) {
    // The values sit on day limits: the last millisecond of 30 April against the first of 1 May,
    // the leap day of 2000 and the end of 2099. For -1 the day has to be rounded down: plain
    // integer division by 86,400,000 gives day 0, 1970-01-01, where day -1, 1969-12-31, is right.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "1970-01-01"},
        {kMay1st2024 - 1, "2024-04-30"},
        {kMay1st2024, "2024-05-01"},
        {951'782'400'000, "2000-02-29"},
        {4'102'444'799'999, "2099-12-31"},
        {-1, "1969-12-31"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(FormatUtcDate(ms), text) << ms;
}

TEST(UserPropertiesTrackersContextProcessors, BuildBothTrackersOverTheContextsServices) {
    trackerstest::UserPropertiesRig rig;
    auto& registry = engine::assets::SettingsRegistry::Instance();
    auto common = std::dynamic_pointer_cast<CommonUserPropertiesContextProcessorScriptable>(
        registry.Load("CommonUserPropertiesContextProcessorScriptable"));
    auto session = std::dynamic_pointer_cast<SessionUserPropertiesTrackerContextProcessorScriptable>(
        registry.Load("SessionUserPropertiesTrackerContextProcessorScriptable"));
    // A cast to the wrong type gives null, and both pointers are used from here on, so the test
    // stops here if either is missing.
    ASSERT_TRUE(common && session);
    // The Session processor's flag is false by default, so true shows that the asset's fields were
    // read into it.
    EXPECT_TRUE(common->isLoggingEnabled && session->isLoggingEnabled);

    qmodules::service_locator::ServiceLocatorContext context;
    context.Set(rig.service);
    context.Set(rig.handler);
    context.Set(module_testkit::MakeTokenProvider());
    auto library = std::make_shared<sdk::attribution::AttributionSdk>();
    auto attribution = qmodules::attribution_proxy::AttributionProxyFactory::Create(
        {}, module_testkit::MakeTokenProvider(), library);
    context.Set(attribution);
    context.Set(qmodules::session_tracker::SessionTrackerFactory::Create(rig.store.flowTracker, {}));
    auto analytics =
        qmodules::analytics_core::AnalyticsServiceFactory::Create(rig.store.flowTracker, rig.store.store, {});
    context.Set(analytics);
    // The processors only register deferred factories here; the trackers can be fetched after
    // CompleteComposition, with the services above already in the context.
    common->PrefillContext(context);
    session->PrefillContext(context);
    context.CompleteComposition();

    auto commonTracker = context.Get<CommonUserPropertiesTracker>();
    auto sessionTracker = context.Get<SessionUserPropertiesTracker>();
    ASSERT_TRUE(commonTracker && sessionTracker);
    EXPECT_EQ(commonTracker->Name(), "Common");
    EXPECT_EQ(sessionTracker->Name(), "Session");
    // Built over the context's services: the trackers attach to its attribution proxy and analytics.
    commonTracker->Initialize();
    EXPECT_EQ(attribution->AttributionChanged().Count(), 1u);
    sessionTracker->Initialize();
    commonTracker->SetInstallParametersUpdated("2024-05-02");
    rig.Start();
    // The Session tracker adds nothing to this list, because the update made by its Initialize is
    // the first and only takes a baseline.
    EXPECT_EQ(rig.Published(), (Names{"string install_parameters_updated=2024-05-02"}));
    // Both trackers detach while the attribution proxy and the analytics service are still alive;
    // the latter holds the Session tracker by reference until then.
    commonTracker->Dispose();
    sessionTracker->Dispose();
}
