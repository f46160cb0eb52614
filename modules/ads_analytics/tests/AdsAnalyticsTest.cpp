/*
 * Drives AdsAnalytics through real advertisement and analytics services, with fakes only at the
 * two ends. A test raises a state or revenue on the fake proxy, the event passes through both
 * services, and recording backends keep it as text. Sent() then drains those records for
 * comparison with the expected lines. The last test builds the same object from registered
 * settings assets in place of the fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads_analytics/api/AdsAnalyticsFactory.h"
#include "ads_core/api/AdvertisementServiceFactory.h"
#include "ads_core/testing/FakeAdvertisementProxy.h"
#include "analytics_core/api/AnalyticsServiceFactory.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "engine/assets/SettingsAsset.h"
#include "service_locator/api/ScriptableContextProcessor.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::ads_analytics;
using qmodules::ads_core::AdState;
using qmodules::ads_core::AdType;
using qmodules::ads_core::testing::FakeAdvertisementProxy;
using qmodules::analytics_core::AnalyticsService;
using qmodules::analytics_core::ConsumerType;

namespace {

using Backend = analyticstest::RecordingProxy;

// Notes whether the two amounts of every event the backend receives are doubles.
void CheckAmountKinds(Backend& backend, bool& amountsAreDoubles) {
    // Captures the flag by reference, so the flag must outlive any tracking on the backend.
    backend.onTrack = [&amountsAreDoubles](const qmodules::analytics_core::ProxyAnalyticsEventData& e) {
        for (const char* key : {"value", "revenue"}) {
            // An event without the key is skipped, and one wrong kind is enough to turn the flag
            // false for good.
            if (const auto* v = e.Parameters().Find(key))
                amountsAreDoubles &= std::holds_alternative<double>(*v);
        }
    };
}

// Members are built in declaration order, which matters here: the rig comes before the analytics
// service made from it, and both services come before the AdsAnalytics that joins them.
class AdsAnalyticsTest : public ::testing::Test {
  protected:
    AdsAnalyticsTest() {
        for (auto* backend : {attribution.get(), product.get(), app.get()})
            CheckAmountKinds(*backend, amountsAreDoubles);
        // Analytics is started and its backends are composed before any ad is raised, because a
        // service that was not started throws from TrackEvent and the event would be dropped.
        analytics->Initialize();
        auto composition = analytics->CompleteCompositionAsync({attribution, product, app});
        rig.Await(composition);
        service->Initialize(proxy);
        adsAnalytics->Initialize();
    }
    // Everything the three backends received since the last call, as "<keys> NAME(...)".
    std::vector<std::string> Sent() {
        std::vector<std::string> all;
        // The labels are fixed by this list, not read from the backends. Its order also sets the
        // order of the result, so an event sent to two services shows its "1" line before its "2"
        // line.
        for (const auto& [label, backend] : {std::pair{"1", attribution}, {"2", product}, {"4", app}}) {
            for (const auto& r : backend->received) all.push_back(std::string(label) + " " + r);
            // Clearing makes each call report new events only, which lets a test check several
            // steps in turn.
            backend->received.clear();
        }
        return all;
    }

    analyticstest::StoreRig rig;
    // Starts true and can only fall to false, so it also stays true when no amount was received;
    // tests that check it must send one.
    bool amountsAreDoubles = true;
    std::shared_ptr<AnalyticsService> analytics =
        qmodules::analytics_core::AnalyticsServiceFactory::Create(rig.flowTracker, rig.store, {});
    std::shared_ptr<Backend> attribution = std::make_shared<Backend>(ConsumerType::Attribution);
    std::shared_ptr<Backend> product = std::make_shared<Backend>(ConsumerType::ProductAnalytics);
    std::shared_ptr<Backend> app = std::make_shared<Backend>(ConsumerType::AppAnalytics);
    std::shared_ptr<FakeAdvertisementProxy> proxy = std::make_shared<FakeAdvertisementProxy>();
    std::shared_ptr<qmodules::ads_core::AdvertisementService> service =
        qmodules::ads_core::AdvertisementServiceFactory::Create({});
    std::shared_ptr<AdsAnalytics> adsAnalytics = AdsAnalyticsFactory::Create(service, analytics, true);
};

}  // namespace

// The smallest full pass: one displayed ad gives one product-analytics line, with the placement
// "menu" coming from the fake proxy.
TEST_F(AdsAnalyticsTest, Hello) {
    proxy->Raise(AdType::Interstitial, AdState::Displayed);
    EXPECT_EQ(Sent(), std::vector<std::string>{"2 ADS_AD_STARTED(placement=menu, type=interstitial)"});
}

// Each row is raised and drained by itself, so a stray event shows up at the row that caused it.
// Failures appear with and without a message to cover both sources of the reason, and rows with an
// empty list check that nothing is sent.
TEST_F(AdsAnalyticsTest, EachStateSendsItsEventToItsServices) {
    struct Case {
        AdType type;
        AdState state;
        std::string error;
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {AdType::Interstitial,
         AdState::LoadFailed,
         "",
         {"2 ADS_AD_FAILED(placement=menu, type=interstitial, reason=Load failed)"}},
        {AdType::Rewarded,
         AdState::LoadFailed,
         "Network timeout",
         {"2 ADS_AD_FAILED(placement=menu, type=rewarded, reason=Network timeout)"}},
        {AdType::Interstitial,
         AdState::DisplayFailed,
         "",
         {"2 ADS_AD_FAILED(placement=menu, type=interstitial, reason=Display failed)"}},
        {AdType::Rewarded,
         AdState::NoFill,
         "",
         {"2 ADS_AD_FAILED(placement=menu, type=rewarded, reason=No fill)"}},
        {AdType::Banner,
         AdState::NoFill,
         "nothing to serve",
         {"2 ADS_AD_FAILED(placement=menu, type=banner, reason=nothing to serve)"}},
        {AdType::Rewarded, AdState::Displayed, "", {"2 ADS_AD_STARTED(placement=menu, type=rewarded)"}},
        {AdType::Interstitial,
         AdState::Hidden,
         "",
         {"1 ADS_AD_WATCHED(placement=menu, type=interstitial, precision=exact, revenue=0.25)",
          "2 ADS_AD_WATCHED(placement=menu, type=interstitial, precision=exact, revenue=0.25)"}},
        {AdType::Interstitial, AdState::Loaded, "", {}},
        {AdType::Interstitial, AdState::Clicked, "", {}},
        {AdType::Rewarded, AdState::Rewarded, "", {}},
        {AdType::Banner, AdState::Clicked, "", {}},
        {AdType::Banner, AdState::Expanded, "", {}},
        {AdType::Banner, AdState::Collapsed, "", {}},
    };
    for (const auto& c : cases) {
        proxy->Raise(c.type, c.state, c.error);
        EXPECT_EQ(Sent(), c.sent) << EnumName(c.type) << " " << EnumName(c.state);
    }
    // Meaningful because the Hidden row carries a revenue of 0.25.
    EXPECT_TRUE(amountsAreDoubles);
}

// Two revenues are raised but one line is expected, so the test covers both the parameters of a
// paid impression and the dropped zero.
TEST_F(AdsAnalyticsTest, EveryPaidImpressionSendsOneImpressionToAppAnalytics) {
    proxy->RaiseRevenue(AdType::Banner, 0.0042);
    proxy->RaiseRevenue(AdType::Rewarded, 0);  // not paid: the service drops it
    EXPECT_EQ(Sent(), std::vector<std::string>{
                          "4 custom_ad_impression(ad_platform=AdMediation, ad_source=Network, "
                          "ad_unit_name=unit-Banner, ad_format=fmt, value=0.0042, currency=USD)"});
    EXPECT_TRUE(amountsAreDoubles);
}

// The values 3 and -1 have no enumerator, so they exercise the fallback to the number; the minus
// sign passes through lower-casing unchanged.
TEST_F(AdsAnalyticsTest, TypeTexts) {
    const std::vector<std::pair<int, std::string>> table = {
        {0, "interstitial"}, {1, "rewarded"}, {2, "banner"}, {3, "3"}, {-1, "-1"}};
    for (const auto& [value, text] : table)
        EXPECT_EQ(AdsAnalytics::GetAdTypeText(static_cast<AdType>(value)), text);
}

// Checks attachment by counting what arrives: one event after two Initialize calls, then none
// after Dispose.
TEST_F(AdsAnalyticsTest, DisposeDetachesAndInitializeAttachesOnce) {
    adsAnalytics->Initialize();  // a second attach would send everything twice
    proxy->Raise(AdType::Rewarded, AdState::Displayed);
    EXPECT_EQ(Sent().size(), 1u);
    adsAnalytics->Dispose();
    EXPECT_FALSE(adsAnalytics->IsAttached());
    proxy->Raise(AdType::Rewarded, AdState::Displayed);
    // An amount of 1 counts as paid, so it would produce an impression if the revenue handler were
    // still attached.
    proxy->RaiseRevenue(AdType::Rewarded, 1);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AdsAnalyticsTest, ARefusedEventIsDroppedAndTheOtherListenersStillHearTheState) {
    // Initialize is deliberately not called on this one, which is what makes it refuse events.
    auto notStarted =
        qmodules::analytics_core::AnalyticsServiceFactory::Create(rig.flowTracker, rig.store, {});
    auto refused = AdsAnalyticsFactory::Create(service, notStarted, false);  // its TrackEvent throws
    refused->Initialize();
    int heard = 0;
    // Added after the refusing object attached, so an exception escaping from that object's
    // handler could keep this listener from being reached; a count of 1 shows that it did not.
    auto later = service->OnInterstitialAdStateChanged.Add([&](const auto&) { ++heard; });
    proxy->Raise(AdType::Interstitial, AdState::Displayed);
    EXPECT_EQ(heard, 1);
    refused->Dispose();
}

// Leaves out one service at a time, so each of the two checks in Initialize is reached. Creation
// itself succeeds with a null service.
TEST_F(AdsAnalyticsTest, WithoutItsServicesItRefusesToAttach) {
    auto orphan = AdsAnalyticsFactory::Create(nullptr, analytics, false);
    EXPECT_THROW(orphan->Initialize(), std::logic_error);
    auto orphan2 = AdsAnalyticsFactory::Create(service, nullptr, false);
    EXPECT_THROW(orphan2->Initialize(), std::logic_error);
}

TEST(AdsAnalyticsComposition, TheShippedAssetBuildsItOverTheContextsServices) {
    analyticstest::StoreRig rig;
    qmodules::service_locator::ServiceLocatorContext context;
    context.Set(rig.flowTracker);
    context.Set(rig.store);
    for (const char* key : {"AdsCoreContextProcessorScriptable", "AnalyticsCoreContextProcessorScriptable",
                            "AdsAnalyticsContextProcessorScriptable"}) {
        // The cast gives null both for an asset that did not load and for one of another class,
        // and the assertion then ends the test, naming the key, before the pointer is used.
        auto processor = std::dynamic_pointer_cast<qmodules::service_locator::ScriptableContextProcessor>(
            engine::assets::SettingsRegistry::Instance().Load(key));
        ASSERT_NE(processor, nullptr) << key;
        processor->PrefillContext(context);
    }
    // Completed after all three processors have run, since the AdsAnalytics factory asks the
    // context for services that the others provide.
    context.CompleteComposition();
    auto adsAnalytics = context.Get<AdsAnalytics>();
    ASSERT_NE(adsAnalytics, nullptr);
    // Initialize throws when either service is null, so a quiet return shows that the context
    // supplied both.
    EXPECT_NO_THROW(adsAnalytics->Initialize());
    EXPECT_TRUE(adsAnalytics->IsAttached());
}
