/*
 * Drives the ads tracker with a fake ad proxy and checks both its counters and the properties that
 * reach a recording backend. Launch wires up the whole chain, so a raised ad state travels through
 * the advertisement service, the tracker and the user-properties service before it lands in the
 * journal. One test runs two launches over the same file system to show that the counters persist.
 * The last test does without Launch and composes the tracker from settings assets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ads_core/api/AdvertisementServiceFactory.h"
#include "ads_core/testing/FakeAdvertisementProxy.h"
#include "ads_user_properties/api/AdsUserPropertiesTrackerFactory.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "engine/assets/SettingsAsset.h"
#include "service_locator/api/ScriptableContextProcessor.h"
#include "service_locator/api/ServiceLocatorContext.h"
#include "user_properties/api/UserPropertiesServiceFactory.h"
#include "user_properties/api/UserPropertiesStorageHandlerFactory.h"
#include "user_properties/testing/RecordingUserPropertiesProxy.h"

using namespace qmodules::ads_user_properties;
using qmodules::ads_core::AdState;
using qmodules::ads_core::AdType;
using qmodules::ads_core::testing::FakeAdvertisementProxy;
namespace up = qmodules::user_properties;
using Names = std::vector<std::string>;

namespace {

// Every property set, as "<type> <key>=<value>".
using Backend = up::testing::RecordingUserPropertiesProxy;
// Empties the journal as it reads it, so a second call returns just what was set since the first.
Names Take(Backend& backend) {
    return std::exchange(*backend.journal, {});
}

// One launch of the game: the store over a file system that survives it, the storage handler that
// restores the tracker, then the user-properties service going straight to the backend, and the ads
// tracker over an advertisement service.
struct Launch {
    explicit Launch(std::shared_ptr<engine::platform::FaultInjectingFileSystem> fs = nullptr)
        : rig(std::move(fs)) {
        // The restore is awaited before the tracker subscribes, so new ads add to the stored
        // counters and are not overwritten by a late restore.
        auto restore = handler->Initialize({tracker});
        rig.Await(restore);
        service->Initialize({backend});
        advertisement->Initialize(proxy);
        tracker->Initialize();
    }
    // The destructor body runs before the members are destroyed, so the handler is disposed while
    // the store and flow tracker in rig still exist.
    ~Launch() { handler->Dispose(); }

    // Declaration order matters here, since members are initialised from top to bottom: the
    // handler takes the store and flow tracker from rig, the service takes the handler, and the
    // tracker takes the service, the handler and the advertisement service.
    analyticstest::StoreRig rig;
    std::shared_ptr<up::UserPropertiesStorageHandler> handler =
        up::UserPropertiesStorageHandlerFactory::Create(rig.store, rig.flowTracker, {});
    std::shared_ptr<up::UserPropertiesService> service =
        up::UserPropertiesServiceFactory::Create(handler, {});
    std::shared_ptr<Backend> backend = std::make_shared<Backend>();
    std::shared_ptr<FakeAdvertisementProxy> proxy = std::make_shared<FakeAdvertisementProxy>();
    std::shared_ptr<qmodules::ads_core::AdvertisementService> advertisement =
        qmodules::ads_core::AdvertisementServiceFactory::Create({});
    std::shared_ptr<AdsUserPropertiesTracker> tracker =
        AdsUserPropertiesTrackerFactory::Create(service, handler, advertisement, true);
};

}  // namespace

TEST(AdsUserPropertiesTracker, Hello) {
    Launch game;
    game.proxy->Raise(AdType::Interstitial, AdState::Hidden);
    // The counter of the ad's own type is published before the total.
    EXPECT_EQ(Take(*game.backend), (Names{"int ads_ended_interstitial=1", "int ads_ended=1"}));
    EXPECT_EQ(game.tracker->Name(), "Ads");
}

TEST(AdsUserPropertiesTracker, OneInterstitialAndTwoRewardedMakeThreeEndedAds) {
    Launch game;
    game.proxy->Raise(AdType::Interstitial, AdState::Hidden);
    game.proxy->Raise(AdType::Rewarded, AdState::Hidden);
    game.proxy->Raise(AdType::Rewarded, AdState::Hidden);
    // Each ended ad publishes two properties, so three ads give six entries and the total steps
    // through 1, 2 and 3.
    EXPECT_EQ(Take(*game.backend),
              (Names{"int ads_ended_interstitial=1", "int ads_ended=1", "int ads_ended_rewarded=1",
                     "int ads_ended=2", "int ads_ended_rewarded=2", "int ads_ended=3"}));
    EXPECT_EQ(game.tracker->AdsEndedInterstitial(), 1);
    EXPECT_EQ(game.tracker->AdsEndedRewarded(), 2);
    EXPECT_EQ(game.tracker->GetData().adsEnded, 3);
}

TEST(AdsUserPropertiesTracker, OtherStatesCountNothing) {
    Launch game;
    // Three ad types with nine states make 27 events. AdState::Rewarded is among them: earning the
    // reward does not count as an ended ad, even for a rewarded one.
    for (AdType type : {AdType::Interstitial, AdType::Rewarded, AdType::Banner}) {
        for (AdState state :
             {AdState::Loaded, AdState::LoadFailed, AdState::Displayed, AdState::DisplayFailed,
              AdState::Clicked, AdState::Rewarded, AdState::Expanded, AdState::Collapsed, AdState::NoFill}) {
            game.proxy->Raise(type, state);
        }
    }
    game.proxy->Raise(AdType::Banner, AdState::Hidden);  // banners are not counted
    EXPECT_TRUE(Take(*game.backend).empty());
}

TEST(AdsUserPropertiesTracker, LifetimeRevenueAddsEveryPaidImpressionAndNeverDecreases) {
    Launch game;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two of the six amounts count: 0.25 and then 0.5, which makes 0.75. Zero, negative, NaN and
    // infinite amounts must publish nothing; a single NaN in the sum would turn every later sum
    // into NaN. The amounts that count are exact in binary, so the text comparison below is
    // stable.
    for (double amount : {0.25, 0.0, -1.0, nan, std::numeric_limits<double>::infinity(), 0.5}) {
        game.proxy->RaiseRevenue(AdType::Banner, amount);
    }
    EXPECT_EQ(Take(*game.backend),
              (Names{"double ads_lifetime_revenue=0.25", "double ads_lifetime_revenue=0.75"}));
    EXPECT_DOUBLE_EQ(game.tracker->AdsLifetimeRevenue(), 0.75);
}

TEST(AdsUserPropertiesTracker, ItsDataIsStoredInFieldOrderAndReadBackFieldByField) {
    Launch game;
    game.tracker->SetAdsLifetimeRevenue(0.5);
    game.tracker->SetAdsEndedRewarded(2);
    game.tracker->SetAdsEndedInterstitial(1);
    // The total is set by hand because the setters do not recompute it; the ad state handlers do
    // that.
    game.tracker->SetAdsEnded(3);
    EXPECT_EQ(game.tracker->GetJson(),
              R"({"adsLifetimeRevenue":0.5,"adsEndedRewarded":2,"adsEndedInterstitial":1,"adsEnded":3})");
    game.tracker->FromJson(R"({"adsEndedRewarded":7})");
    EXPECT_EQ(game.tracker->AdsEndedRewarded(), 7);
    EXPECT_EQ(game.tracker->AdsEndedInterstitial(), 1) << "missing members keep their values";
}

TEST(AdsUserPropertiesTracker, WithTheStorageHandlerTheCountersLastAcrossLaunches) {
    auto fs = std::make_shared<engine::platform::FaultInjectingFileSystem>();
    {
        // The inner scope ends the first launch before the second one opens the same file system.
        Launch first(fs);
        first.proxy->Raise(AdType::Rewarded, AdState::Hidden);
        first.proxy->RaiseRevenue(AdType::Rewarded, 0.125);
        // The application pause is what gets the counters saved; the flush then lets the test look
        // at the stored record.
        auto pause = first.rig.flowTracker->HandlePauseInterruption(true);
        first.rig.Await(pause);
        first.rig.Flush();
        EXPECT_EQ(first.rig.Stored("user_properties_data"),
                  "Ads:{\"adsLifetimeRevenue\":0.125,\"adsEndedRewarded\":1,\"adsEndedInterstitial\":0,"
                  "\"adsEnded\":1}\n");
    }
    Launch second(fs);
    second.proxy->Raise(AdType::Interstitial, AdState::Hidden);
    // One rewarded ad restored from the first launch plus one new interstitial make 2.
    EXPECT_EQ(second.tracker->GetData().adsEnded, 2);
    EXPECT_DOUBLE_EQ(second.tracker->AdsLifetimeRevenue(), 0.125);
}

TEST(AdsUserPropertiesTracker, DisposeDetachesAndInitializeAttachesOnce) {
    Launch game;
    // Launch has already initialised the tracker, so this is the second call; the ad below must
    // still count once.
    game.tracker->Initialize();
    game.proxy->Raise(AdType::Interstitial, AdState::Hidden);
    EXPECT_EQ(game.tracker->AdsEndedInterstitial(), 1);
    game.tracker->Dispose();
    EXPECT_FALSE(game.tracker->IsAttached());
    game.proxy->Raise(AdType::Interstitial, AdState::Hidden);
    game.proxy->RaiseRevenue(AdType::Interstitial, 1);
    EXPECT_EQ(game.tracker->AdsEndedInterstitial(), 1);
    EXPECT_DOUBLE_EQ(game.tracker->AdsLifetimeRevenue(), 0);

    // With no advertisement service, Initialize throws before it subscribes to anything.
    auto orphan = AdsUserPropertiesTrackerFactory::Create(game.service, game.handler, nullptr, false);
    EXPECT_THROW(orphan->Initialize(), std::logic_error);
}

TEST(AdsUserPropertiesComposition, TheShippedAssetBuildsTheTrackerOverTheContextsServices) {
    analyticstest::StoreRig rig;
    qmodules::service_locator::ServiceLocatorContext context;
    // The flow tracker and the store come from the rig and are set before the processors run.
    context.Set(rig.flowTracker);
    context.Set(rig.store);
    for (const char* key :
         {"AdsCoreContextProcessorScriptable", "UserPropertiesCoreContextProcessorScriptable",
          "AdsUserPropertiesContextProcessorScriptable"}) {
        // The cast also gives null when the asset is of another class, so the assertion covers
        // that case and names the key.
        auto processor = std::dynamic_pointer_cast<qmodules::service_locator::ScriptableContextProcessor>(
            engine::assets::SettingsRegistry::Instance().Load(key));
        ASSERT_NE(processor, nullptr) << key;
        processor->PrefillContext(context);
    }
    context.CompleteComposition();
    auto tracker = context.Get<AdsUserPropertiesTracker>();
    ASSERT_NE(tracker, nullptr);
    EXPECT_NO_THROW(tracker->Initialize());
    EXPECT_TRUE(tracker->IsAttached());
    // No Launch destructor runs here, so the handler is disposed by hand while the rig is still
    // alive.
    context.Get<up::UserPropertiesStorageHandler>()->Dispose();
}
