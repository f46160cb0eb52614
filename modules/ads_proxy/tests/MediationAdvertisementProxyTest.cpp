/*
 * Runs the proxy against a scriptable ad-mediation library that answers on its own thread and
 * records its calls. The fixture joins a frame loop, a token provider, the library and a proxy;
 * tests start the proxy, record its events as text, script the library's answers and then compare
 * events or recorded calls. Since answers cross from the library's thread to the main thread, a
 * test has to pump or settle the loop before it checks anything that depends on them. The last
 * test leaves the fixture aside and checks how the settings asset registers the proxy in a service
 * context.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads_core/api/AdvertisementServiceFactory.h"
#include "ads_proxy/api/MediationAdvertisementProxyFactory.h"
#include "ads_proxy/contextprocessor/AdsMediationProxyContextProcessorScriptable.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/testing/TestLoop.h"
#include "module_testkit/InstallationTokens.h"
#include "sdk/ad_mediation/MediationSdk.h"
#include "sdk/recording/RecordedCalls.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::ads_proxy;
using engine::tasks::Task;
using qmodules::ads_core::AdInfo;
using qmodules::ads_core::AdResult;
using qmodules::ads_core::AdRevenueEventArgs;
using qmodules::ads_core::AdState;
using qmodules::ads_core::AdStateChangedEventArgs;
using qmodules::ads_core::AdType;
using qmodules::ads_core::BannerPosition;
namespace lib = sdk::ad_mediation;

namespace {

// Each ID is different, so a recorded call shows which one was used. The iOS interstitial ID is
// there to be noticed if it is picked in place of the Android one.
MediationConfiguration Ids() {
    MediationConfiguration c;
    c.androidInterstitialAdUnitId = "inter";
    c.androidRewardedAdUnitId = "rew";
    c.androidBannerAdUnitId = "ban";
    c.iosInterstitialAdUnitId = "ios-inter";
    return c;
}

// Each test gets a fresh library and a proxy that has not been started. Tests that skip Start
// therefore see the proxy's behaviour before initialisation.
class MediationProxyTest : public ::testing::Test {
  protected:
    MediationProxyTest() {
        // Quick answers: the tests wait for the library's thread, not for its delays.
        lib::LoadScript quick;
        // A zero delay still sends the answer through the library's thread, so tests must wait for
        // it all the same.
        quick.delay = {};
        library->SetDefaultLoad(lib::AdFormat::Interstitial, quick);
        library->SetDefaultLoad(lib::AdFormat::Rewarded, quick);
        // Starts succeed at once by default; tests of failing or slow starts replace this.
        library->SetStart({true, {}});
    }

    // Runs frames until `done` holds (the library answers on its own thread meanwhile).
    template <class Done>
    bool Pump(Done done) {
        return loop.PumpUntil(done);
    }
    // Lets every answer the library has scheduled reach the main thread.
    void Settle() {
        // The order matters: first the library's thread finishes its callbacks, each of which
        // posts a call to the main thread, then the frames run those posted calls. The other way
        // round, late answers would still be queued when the test checks.
        library->WaitForCallbacks();
        loop.RunFrames(2);
    }
    bool Start(bool consent = false) {
        Task<bool> start = proxy->InitializeAsync(consent);
        EXPECT_TRUE(Pump([&] { return start.IsCompleted(); }));
        // GetResult is called only on a completed task. A start that never finishes therefore
        // gives false, like a failed one, but has already been reported by the expectation above.
        return start.IsCompleted() && start.GetResult();
    }
    // Every event of the proxy as "<Type> <State> <error>" or "revenue <Type> <amount>", with the
    // thread it was raised on checked.
    void Record() {
        // The label comes from the event subscribed to, not from the ad info, so an event raised
        // on the wrong channel shows up under the wrong type name.
        auto add = [this](AdType type) {
            return [this, type](const AdStateChangedEventArgs& e) {
                // Once false, the flag stays false, so one call on a wrong thread is enough to
                // fail a later check.
                onMain = onMain && loop.GetScheduler().IsMainThread();
                // Produces texts such as "Interstitial Loaded", or "Interstitial LoadFailed
                // Network timeout" when there is an error message.
                events.push_back(std::string(EnumName(type)) + " " + std::string(EnumName(e.State())) +
                                 (e.ErrorMessage().empty() ? "" : " " + e.ErrorMessage()));
                // Pushed together with the text, so infos[i] always belongs to events[i].
                infos.push_back(e.AdInfo());
            };
        };
        subscriptions.push_back(proxy->OnInterstitialAdStateChanged().Add(add(AdType::Interstitial)));
        subscriptions.push_back(proxy->OnRewardedAdStateChanged().Add(add(AdType::Rewarded)));
        subscriptions.push_back(proxy->OnBannerAdStateChanged().Add(add(AdType::Banner)));
        subscriptions.push_back(proxy->OnAdRevenue().Add([this](const AdRevenueEventArgs& e) {
            onMain = onMain && loop.GetScheduler().IsMainThread();
            // The text leaves out the amount; tests read it from the ad info at the same index.
            events.push_back("revenue " + std::string(EnumName(e.AdInfo().AdType())));
            infos.push_back(e.AdInfo());
        }));
    }

    // Members are built in this order and destroyed in reverse: the loop exists before the proxy
    // and outlasts it, and the subscriptions go before the proxy whose events they belong to.
    engine::testkit::TestLoop loop;
    std::shared_ptr<qmodules::installation_token::InstallationTokenProvider> tokenProvider =
        module_testkit::MakeTokenProvider();
    // Held as the concrete class, so that tests can script it and read its recorder, while the
    // proxy sees only the interface.
    std::shared_ptr<lib::MediationSdk> library = std::make_shared<lib::MediationSdk>();
    std::shared_ptr<MediationAdvertisementProxy> proxy =
        MediationAdvertisementProxyFactory::Create(Ids(), tokenProvider, library);
    std::vector<engine::events::Subscription> subscriptions;
    std::vector<std::string> events;
    std::vector<AdInfo> infos;
    bool onMain = true;
};

}  // namespace

TEST_F(MediationProxyTest, Hello) {
    ASSERT_TRUE(Start(true));
    Record();
    proxy->LoadAd(AdType::Interstitial);
    ASSERT_TRUE(Pump([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"Interstitial Loaded"});
    EXPECT_TRUE(proxy->IsAdReady(AdType::Interstitial));
}

TEST_F(MediationProxyTest, TheStartHandsTheLibraryTheTokenAndTheConsentFlag) {
    ASSERT_TRUE(Start(true));
    auto& recorder = library->Recorder();
    std::vector<std::string> names;
    for (const auto& name : sdk::recording::CallNames(recorder)) {
        // The recorder also lists the callbacks the library raised, under names such as
        // "onInterstitialLoaded"; the prefix test leaves them out.
        if (name.rfind("on", 0) != 0) names.push_back(name);  // the calls, not the callbacks
    }
    // The order is part of the check: user ID, logging and consent have to be set before the
    // start.
    EXPECT_EQ(names,
              (std::vector<std::string>{"setUserId", "setVerboseLogging", "setHasUserConsent", "start"}));
    EXPECT_EQ(recorder.Calls("setUserId").at(0).Arguments["userId"], module_testkit::kTestToken);
    EXPECT_EQ(recorder.Calls("setVerboseLogging").at(0).Arguments["enabled"], false);
    EXPECT_EQ(recorder.Calls("setHasUserConsent").at(0).Arguments["hasUserConsent"], true);
    EXPECT_TRUE(proxy->IsInitialized());
}

TEST_F(MediationProxyTest, AFailedStartRegistersNothingAndAStartAfterItCanSucceed) {
    library->SetStart({false, {}});
    EXPECT_FALSE(Start());
    // The ad callbacks are registered only after a successful start, so nothing is attached yet.
    EXPECT_EQ(library->Interstitial.Loaded.Count(), 0u);
    Record();
    proxy->LoadAd(AdType::Interstitial);  // goes to the library all the same
    Settle();
    EXPECT_EQ(static_cast<int>(library->Recorder().Calls("loadInterstitial").size()), 1);
    // The library answered the load, but with no ad callbacks attached the proxy raised nothing.
    EXPECT_TRUE(events.empty());

    library->SetStart({true, {}});
    EXPECT_TRUE(Start());
    // One call for the failed attempt and one for the retry. The failed one left _started false,
    // which is why the second call starts the library again.
    EXPECT_EQ(static_cast<int>(library->Recorder().Calls("start").size()), 2);
    EXPECT_EQ(library->Started.Count(), 1u) << "the start handler is added once";
}

// Regression: every start registered the ad callbacks again, so each event and each revenue report
// reached the service once per start.
TEST_F(MediationProxyTest, StartingAgainRegistersTheCallbacksOnce) {
    ASSERT_TRUE(Start());
    // This call takes the early exit for a started proxy: it passes the consent on and does not
    // start the library.
    ASSERT_TRUE(Start(true));
    // Brings OnSdkInitialized round a second time, where only the flag in RegisterCallbacks
    // prevents a second set of handlers.
    library->EmitStarted(true);  // a library that reports its start twice
    Settle();
    EXPECT_EQ(static_cast<int>(library->Recorder().Calls("start").size()), 1);
    EXPECT_EQ(library->Recorder().Calls("setHasUserConsent").back().Arguments["hasUserConsent"], true);
    EXPECT_EQ(library->Interstitial.RevenuePaid.Count(), 1u);
    EXPECT_EQ(library->Rewarded.Hidden.Count(), 1u);
    EXPECT_EQ(library->Banner.RevenuePaid.Count(), 1u);

    Record();
    proxy->LoadAd(AdType::Interstitial);
    Settle();
    lib::ShowScript quick;
    quick.step = std::chrono::milliseconds(1);
    library->ScriptShow(lib::AdFormat::Interstitial, quick);
    proxy->ShowInterstitialAd("menu");
    Settle();
    // Comparing the full list matters here: a doubled handler would show as a repeated entry, such
    // as two revenue lines for one show.
    EXPECT_EQ(events, (std::vector<std::string>{"Interstitial Loaded", "Interstitial Displayed",
                                                "revenue Interstitial", "Interstitial Hidden"}));
}

TEST_F(MediationProxyTest, TwoStartsAtOnceShareOneStartOfTheLibrary) {
    // The delay keeps the first start pending while the second call is made, which sends that call
    // down the waiting branch.
    library->SetStart({true, std::chrono::milliseconds(50)});
    Task<bool> first = proxy->InitializeAsync(false);
    Task<bool> second = proxy->InitializeAsync(false);
    ASSERT_TRUE(Pump([&] { return first.IsCompleted() && second.IsCompleted(); }));
    EXPECT_TRUE(first.GetResult());
    EXPECT_TRUE(second.GetResult());
    // Both tasks end with true although the library was started once.
    EXPECT_EQ(static_cast<int>(library->Recorder().Calls("start").size()), 1);
}

TEST_F(MediationProxyTest, AStartBeforeTheTokenExistsFailsWithThatError) {
    // The false argument gives a provider that has no token yet, so reading the token throws
    // during the start.
    auto uninitialised = module_testkit::MakeTokenProvider(module_testkit::kTestToken, false);
    auto early = MediationAdvertisementProxyFactory::Create(Ids(), uninitialised, library);
    Task<bool> start = early->InitializeAsync(false);
    // No frames are run before this check: the error is set before the proxy waits for anything,
    // so the task is finished when the call returns.
    ASSERT_TRUE(start.IsCompleted());
    EXPECT_THROW(start.GetResult(), std::logic_error);
    // The token is read ahead of Start, so the library was never asked to start.
    EXPECT_EQ(static_cast<int>(library->Recorder().Calls("start").size()), 0);
}

// Regression: the library's callbacks come from its own thread and reached the service there.
TEST_F(MediationProxyTest, EveryCallbackReachesTheEventsOnTheMainThread) {
    ASSERT_TRUE(Start());
    Record();
    // Atomic because the library's thread writes it and the test's thread reads it.
    std::atomic<bool> libraryOnItsThread{false};
    // Added to the library directly, without Marshal. It proves that the callbacks really come
    // from another thread; otherwise the main-thread check would pass without testing anything.
    library->Rewarded.Displayed.Add(
        [&](const std::string&, const lib::AdInfo&) { libraryOnItsThread = library->IsCallbackThread(); });
    proxy->LoadAd(AdType::Rewarded);
    Settle();
    lib::ShowScript quick;
    quick.step = std::chrono::milliseconds(1);
    quick.clicked = true;
    library->ScriptShow(lib::AdFormat::Rewarded, quick);
    proxy->ShowRewardedAd("shop");
    library->SetBannerRevenue(0.001);
    proxy->ShowBannerAd(BannerPosition::TopCenter);
    Settle();
    // The rewarded ad alone accounts for six: Loaded, Displayed, revenue, Clicked, Rewarded and
    // Hidden. The bound keeps the thread check from passing on an empty list.
    ASSERT_GE(events.size(), 6u);
    EXPECT_TRUE(libraryOnItsThread);
    EXPECT_TRUE(onMain);
}

TEST_F(MediationProxyTest, EachLibraryCallbackBecomesItsEvent) {
    ASSERT_TRUE(Start());
    Record();
    lib::LoadScript failure;
    failure.outcome = lib::LoadScript::Outcome::Fail;
    failure.delay = {};
    failure.errorMessage = "Network timeout";
    // A scripted load serves one request; the second interstitial load further down falls back to
    // the default and succeeds.
    library->ScriptLoad(lib::AdFormat::Interstitial, failure);
    proxy->LoadAd(AdType::Interstitial);
    // The copy still carries "Network timeout", yet the expected text is "No fill": for this
    // outcome the message comes from the library, not from the script.
    lib::LoadScript noFill = failure;
    noFill.outcome = lib::LoadScript::Outcome::NoFill;
    library->ScriptLoad(lib::AdFormat::Rewarded, noFill);
    proxy->LoadAd(AdType::Rewarded);
    // Both failures have to arrive before the loads are repeated, to keep the order of the
    // recorded events fixed.
    Settle();
    proxy->LoadAd(AdType::Interstitial);
    proxy->LoadAd(AdType::Rewarded);
    Settle();
    lib::ShowScript clicked;
    clicked.step = std::chrono::milliseconds(1);
    clicked.clicked = true;
    library->ScriptShow(lib::AdFormat::Interstitial, clicked);
    proxy->ShowInterstitialAd("menu");
    Settle();
    lib::ShowScript rewarded;
    rewarded.step = std::chrono::milliseconds(1);
    library->ScriptShow(lib::AdFormat::Rewarded, rewarded);
    proxy->ShowRewardedAd("shop");
    Settle();
    lib::ShowScript fails;
    fails.displayFails = true;
    fails.errorMessage = "Renderer lost";
    fails.step = std::chrono::milliseconds(1);
    // The earlier show used up its ad, and the proxy shows nothing that is not ready, so a new
    // load is needed before the failing display can be reached.
    proxy->LoadAd(AdType::Interstitial);
    Settle();
    library->ScriptShow(lib::AdFormat::Interstitial, fails);
    proxy->ShowInterstitialAd("menu");
    Settle();
    // Set before the banner is shown, because showing it is what leads to the revenue report
    // expected at the end.
    library->SetBannerRevenue(0.002);
    proxy->ShowBannerAd(BannerPosition::BottomCenter);
    for (auto e : {lib::BannerEvent::Clicked, lib::BannerEvent::Expanded, lib::BannerEvent::Collapsed})
        library->EmitBannerEvent("ban", e);
    Settle();

    // The list covers both outcomes of loading and showing, and its order is fixed by the Settle
    // calls between the steps.
    const std::vector<std::string> expected = {
        "Interstitial LoadFailed Network timeout",
        "Rewarded LoadFailed No fill",  // the proxy reports a no-fill as a failed load
        "Interstitial Loaded",
        "Rewarded Loaded",
        "Interstitial Displayed",
        "revenue Interstitial",
        "Interstitial Clicked",
        "Interstitial Hidden",
        "Rewarded Displayed",
        "revenue Rewarded",
        "Rewarded Rewarded",
        "Rewarded Hidden",
        "Interstitial Loaded",
        "Interstitial DisplayFailed Renderer lost",
        "Banner Clicked",
        "Banner Expanded",
        "Banner Collapsed",
        "revenue Banner",
    };
    EXPECT_EQ(events, expected);
    // An assertion rather than an expectation, since the lines below index into infos and would
    // read out of bounds if entries were missing.
    ASSERT_EQ(infos.size(), expected.size());
    // A failed load carries no ad: the format label only.
    EXPECT_EQ(infos[0].ToString(),
              "[AdInfo adType: Interstitial, adFormat: Ad mediation, adUnitIdentifier: , networkName: , "
              "networkPlacement: , placement: , revenue: 0, revenuePrecision: ]");
    // Every other event carries the library's ad record.
    const AdInfo& shown = infos[9];
    // Index 9 counts from zero, so this is the tenth entry, "revenue Rewarded", whose record holds
    // the placement and amount.
    EXPECT_EQ(shown.AdType(), AdType::Rewarded);
    EXPECT_EQ(shown.AdFormat(), "REWARDED");
    EXPECT_EQ(shown.AdUnitIdentifier(), "rew");
    EXPECT_EQ(shown.NetworkName(), "LocalNetwork");
    EXPECT_FALSE(shown.NetworkPlacement().empty());
    EXPECT_EQ(shown.Placement(), "shop");
    EXPECT_DOUBLE_EQ(shown.Revenue(), 0.0015);
    EXPECT_EQ(shown.RevenuePrecision(), "exact");
    EXPECT_EQ(infos.back().AdType(), AdType::Banner);
    EXPECT_DOUBLE_EQ(infos.back().Revenue(), 0.002);
}

TEST_F(MediationProxyTest, ATypeWithoutAnAdUnitIdOnlyWarns) {
    // A default configuration has no ad unit IDs. This proxy shares the fixture's library, so its
    // calls would appear in the same recorder.
    auto bare = MediationAdvertisementProxyFactory::Create(MediationConfiguration{}, tokenProvider, library);
    // The last value lies outside the enumeration and must be handled like a type without an ID,
    // not crash or reach the library.
    for (AdType type : {AdType::Interstitial, AdType::Rewarded, AdType::Banner, static_cast<AdType>(7)}) {
        bare->LoadAd(type);
        EXPECT_FALSE(bare->IsAdReady(type));
    }
    bare->ShowInterstitialAd("p");
    bare->ShowRewardedAd("p");
    bare->ShowBannerAd(BannerPosition::TopLeft);
    bare->HideBanner();
    // The fixture's own proxy is never started or used here, so an empty list means that none of
    // the calls above went through.
    EXPECT_TRUE(library->Recorder().Calls().empty());
}

TEST_F(MediationProxyTest, LoadsAndShowsGoByTheAndroidIdsAndBannersAreNeverLoaded) {
    EXPECT_TRUE(proxy->IsAdReady(AdType::Banner)) << "a configured banner is ready before it exists";
    EXPECT_FALSE(proxy->IsAdReady(AdType::Interstitial));
    proxy->LoadAd(AdType::Banner);
    proxy->ShowInterstitialAd("p");  // nothing ready: not asked to show
    // The interstitial readiness checks did reach the library, but such queries are not recorded;
    // an empty list means no load, start or show.
    EXPECT_TRUE(library->Recorder().Calls().empty());
    ASSERT_TRUE(Start());
    proxy->LoadAd(AdType::Interstitial);
    Settle();
    proxy->ShowInterstitialAd("level_end");
    const auto shows = library->Recorder().Calls("showInterstitial");
    ASSERT_EQ(shows.size(), 1u);
    // The ID is "inter" and not "ios-inter", and the placement arrives unchanged.
    EXPECT_EQ(
        shows[0].Arguments,
        (nlohmann::ordered_json{{"adUnitId", "inter"}, {"placement", "level_end"}, {"customData", ""}}));
}

TEST_F(MediationProxyTest, BannerPositionsOutsideTheTableGoToTheBottomCentre) {
    // -1 and 9 lie just outside the range and 0 and 8 are its ends, so a limit shifted by one
    // would fail.
    for (int value : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100}) {
        const auto expected = value < 0 || value > 8 ? lib::BannerPosition::BottomCenter
                                                     : static_cast<lib::BannerPosition>(value);
        EXPECT_EQ(
            MediationAdvertisementProxy::ConvertToMediationBannerPosition(static_cast<BannerPosition>(value)),
            expected)
            << value;
    }
    // The same rule checked through a real show: 9 has to arrive at the library as BottomCenter.
    proxy->ShowBannerAd(static_cast<BannerPosition>(9));
    EXPECT_EQ(library->BannerPositionOf("ban"), lib::BannerPosition::BottomCenter);
    EXPECT_TRUE(library->IsBannerShown("ban"));
}

// Regression: every show created another banner and none was ever destroyed.
TEST_F(MediationProxyTest, ShowingTheBannerAgainReusesItOrReplacesIt) {
    for (int i = 0; i < 3; ++i) proxy->ShowBannerAd(BannerPosition::TopCenter);
    EXPECT_EQ(library->LiveBannerCount(), 1);
    // Three shows at one position give one create and three show calls.
    EXPECT_EQ(static_cast<int>(library->Recorder().Calls("createBanner").size()), 1);
    EXPECT_EQ(static_cast<int>(library->Recorder().Calls("showBanner").size()), 3);
    proxy->ShowBannerAd(BannerPosition::BottomRight);
    // A new position needs a new banner, so a count of one also proves that the old one was
    // destroyed.
    EXPECT_EQ(library->LiveBannerCount(), 1);
    EXPECT_EQ(library->BannerPositionOf("ban"), lib::BannerPosition::BottomRight);
    proxy->HideBanner();
    EXPECT_FALSE(library->IsBannerShown("ban"));
    EXPECT_EQ(library->LiveBannerCount(), 1) << "hidden, kept for the next show";
    // Same position as before hiding, so the kept banner is shown again and no second one is made.
    proxy->ShowBannerAd(BannerPosition::BottomRight);
    EXPECT_TRUE(library->IsBannerShown("ban"));
    EXPECT_EQ(library->LiveBannerCount(), 1);
}

TEST_F(MediationProxyTest, CallbacksAfterTheProxyHasGoneAreDropped) {
    ASSERT_TRUE(Start());
    proxy->LoadAd(AdType::Interstitial);
    // The library still holds the registered callbacks, but they refer to the proxy weakly, so
    // dropping this pointer destroys it.
    proxy.reset();
    Settle();  // the answer arrives with nobody to take it
    // Shows that the library did deliver its answer; the test would mean little if the callback
    // had never been raised.
    EXPECT_EQ(library->Recorder().Calls("onInterstitialLoaded").size(), 1u);
}

TEST_F(MediationProxyTest, TheServiceOverTheProxyShowsAdsAndRetriesNoFills) {
    auto service = qmodules::ads_core::AdvertisementServiceFactory::Create({});
    ASSERT_TRUE(Start());
    lib::LoadScript noFill;
    noFill.outcome = lib::LoadScript::Outcome::NoFill;
    noFill.delay = {};
    // Scripted for one load only, so the service's retry meets the default answer and succeeds.
    library->ScriptLoad(lib::AdFormat::Interstitial, noFill);
    service->Initialize(proxy);
    ASSERT_TRUE(Pump([&] {
        // Two calls: the one answered with no fill and the retry. The wait runs on frames, since
        // the retry comes only after a delay.
        return static_cast<int>(library->Recorder().Calls("loadInterstitial").size()) == 2;
    })) << "the failed load is tried again after its delay";
    ASSERT_TRUE(Pump([&] { return service->IsInterstitialAdReady() && service->IsRewardedAdReady(); }));

    lib::ShowScript quick;
    quick.step = std::chrono::milliseconds(1);
    library->ScriptShow(lib::AdFormat::Rewarded, quick);
    Task<AdResult> show = service->ShowRewardedAd("shop");
    ASSERT_TRUE(Pump([&] { return show.IsCompleted(); }));
    EXPECT_TRUE(show.GetResult().IsSuccess());
    ASSERT_TRUE(Pump([&] {
        // The first call made the ad that was just shown; the second follows without any request
        // from the test.
        return static_cast<int>(library->Recorder().Calls("loadRewardedAd").size()) == 2;
    })) << "the ended show loads the next rewarded ad";
    service->Dispose();
}

TEST(MediationComposition, TheShippedAssetRegistersTheProxyUnderItsOwnClass) {
    engine::testkit::TestLoop loop;
    std::shared_ptr<qmodules::installation_token::InstallationTokenProvider> tokenProvider =
        module_testkit::MakeTokenProvider();
    auto asset =
        engine::assets::SettingsRegistry::Instance().Load("AdsMediationProxyContextProcessorScriptable");
    auto processor = std::dynamic_pointer_cast<AdsMediationProxyContextProcessorScriptable>(asset);
    // The cast gives null if the asset is missing or of another class, so the test stops here
    // before using it.
    ASSERT_NE(processor, nullptr);
    ASSERT_NE(processor->settings, nullptr);
    const MediationConfiguration& c = processor->settings->Configuration();
    for (AdType type : {AdType::Interstitial, AdType::Rewarded, AdType::Banner})
        EXPECT_FALSE(c.GetAdUnitId(type).empty()) << EnumName(type);
    // A value that is none of the three types above gets an empty ID, which the proxy treats as
    // not configured.
    EXPECT_EQ(c.GetAdUnitId(static_cast<AdType>(3)), "");
    EXPECT_FALSE(c.IsLoggingEnabled());
    EXPECT_FALSE(c.SDKVerboseLogging());

    qmodules::service_locator::ServiceLocatorContext context;
    // The interface is named explicitly, so the object is registered under it and not under the
    // concrete class.
    context.Set<lib::IMediationSdk>(std::make_shared<lib::MediationSdk>());  // what the root registers
    context.Set(tokenProvider);
    processor->PrefillContext(context);
    context.CompleteComposition();
    EXPECT_NE(context.Get<MediationAdvertisementProxy>(), nullptr);
    // The proxy is found under its own class only; asking for the abstract base gives null.
    EXPECT_EQ(context.Get<qmodules::ads_core::AbstractAdvertisementProxy>(), nullptr);
}
