// Advertising over the whole game: what the launch starts (and that it shows nothing), the shipped
// composition of all settings assets, and a show made through the shipped wiring reaching the
// analytics and the user properties, whose ad counters the next launch carries on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "ads_analytics/api/AdsAnalytics.h"
#include "ads_analytics/api/AdsAnalyticsFactory.h"
#include "ads_core/api/AdvertisementService.h"
#include "ads_core/api/AdvertisementServiceFactory.h"
#include "ads_proxy/api/MediationAdvertisementProxy.h"
#include "ads_proxy/api/MediationAdvertisementProxyFactory.h"
#include "ads_quality/api/AdQualityService.h"
#include "ads_quality/api/AdQualityServiceFactory.h"
#include "ads_user_properties/api/AdsUserPropertiesTracker.h"
#include "analytics_core/api/AnalyticsServiceFactory.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "application_flow_tracker/api/FlowTrackerFactory.h"
#include "bootstrap/AdvertisementStartup.h"
#include "engine/log/DebugLog.h"
#include "engine/platform/Environment.h"
#include "engine/platform/FaultInjectingFileSystem.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "main_menu/MainMenuState.h"
#include "module_testkit/InstallationTokens.h"
#include "user_properties/api/UserPropertiesService.h"

using apptest::GameHarness;
using qmodules::ads_core::AdResult;
using qmodules::ads_core::AdvertisementService;
using Names = std::vector<std::string>;

namespace {

// Null until the entry point exists and has its context, so that a wait can ask for a service from
// the first frame on.
template <class T>
std::shared_ptr<T> Get(GameHarness& h) {
    return h.Entry() && h.Entry()->Context() ? h.Service<T>() : nullptr;
}

// Runs the game until the menu is open, the user properties are started and both ads are loaded
// (the stand-in answers from its own thread, after its delays of real time).
bool AdsLoaded(GameHarness& h) {
    // The condition is asked again and again while the loop runs, and in the early rounds a part
    // of it is still missing. Each pointer is therefore looked up anew and tested before it is
    // used.
    return h.Loop().PumpUntil([&] {
        auto* menu = h.CurrentState<game::MainMenuState>();
        auto ads = Get<AdvertisementService>(h);
        auto properties = Get<qmodules::user_properties::UserPropertiesService>(h);
        return menu && menu->Screen() && properties && properties->IsInitialized() && ads &&
               ads->IsInitialized() && ads->IsInterstitialAdReady() && ads->IsRewardedAdReady();
    });
}

// One recorded call. The raw text is kept beside the parsed parts so that a test can search the
// whole line, including fields other than these two.
struct OutboxLine {
    std::string call;
    nlohmann::ordered_json args;
    std::string text;
};
std::vector<OutboxLine> Outbox(GameHarness& h, const std::string& service) {
    std::vector<OutboxLine> lines;
    engine::platform::PosixFileSystem fs;
    const std::string path = h.DataDir() + "/sdk_outbox/" + service + ".jsonl";
    if (!fs.Exists(path)) return lines;
    for (const auto& line : fs.ReadAllLines(path)) {
        auto json = nlohmann::ordered_json::parse(line);
        lines.push_back({json["call"].get<std::string>(), json["args"], line});
    }
    return lines;
}
// Drops the arguments, so that a sequence of calls can be compared with a plain list of names.
Names Calls(const std::vector<OutboxLine>& lines) {
    Names names;
    for (const auto& l : lines) names.push_back(l.call);
    return names;
}

// "<key>:<type>=<value>" of the ad properties the product-analytics stand-in received.
Names AdProperties(GameHarness& h) {
    // Taken from the recorder in memory and not from an outbox file, in the order the calls were
    // made.
    Names seen;
    for (const auto& call : h.StandIns().ProductAnalytics().Recorder().Calls("setUserProperty")) {
        const auto key = call.Arguments["key"].get<std::string>();
        // rfind with position 0 matches only at the start of the key, so this keeps the keys that
        // begin with "ads_". The value is then printed as JSON: a number appears bare, while a
        // string would carry quotes.
        if (key.rfind("ads_", 0) != 0) continue;
        seen.push_back(key + ":" + call.Arguments["type"].get<std::string>() + "=" +
                       call.Arguments["value"].dump());
    }
    return seen;
}

// Asks for one ad and runs the loop until the show has ended. The ads must be loaded first, so
// callers wait for AdsLoaded.
AdResult Show(GameHarness& h, bool rewarded) {
    auto ads = Get<AdvertisementService>(h);
    auto show = rewarded ? ads->ShowRewardedAd("test") : ads->ShowInterstitialAd("test");
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return
    // one. If the wait fails, the next line answers a failed result and does not ask an unfinished
    // show for its own.
    EXPECT_TRUE(h.Loop().PumpUntil([&] { return show.IsCompleted(); }));
    return show.IsCompleted() ? show.GetResult() : AdResult(false);
}

std::string StoredRecord(const std::string& folder) {
    return GameHarness::StoredRecord(folder, "user_properties_data");
}

}  // namespace

// The shortest check of the start: if this fails, the longer tests below will hardly tell more.
TEST(AdvertisingLaunch, Hello) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(AdsLoaded(h));
    EXPECT_TRUE(Get<qmodules::ads_proxy::MediationAdvertisementProxy>(h)->IsInitialized());
}

TEST(AdvertisingLaunch, TheLaunchStartsBothLibrariesAndLoadsAdsButShowsNone) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(AdsLoaded(h));
    // Further frames after loading, so that a show or a banner started a little late would still
    // be in the outbox read below.
    h.RunFrames(60);
    EXPECT_TRUE(Get<qmodules::ads_quality::AdQualityService>(h)->IsInitialized());
    EXPECT_TRUE(Get<qmodules::ads_analytics::AdsAnalytics>(h)->IsAttached());
    EXPECT_TRUE(Get<qmodules::ads_user_properties::AdsUserPropertiesTracker>(h)->IsAttached());

    const auto mediation = Outbox(h, "ad_mediation");
    const Names calls = Calls(mediation);
    // The user, the logging and the consent have to be set before the library starts, so these
    // four are compared in order. The later calls are only counted, as the loads' answers come
    // from another thread.
    EXPECT_EQ(Names(calls.begin(), calls.begin() + 4),
              (Names{"setUserId", "setVerboseLogging", "setHasUserConsent", "start"}));
    // Index 2 is setHasUserConsent, by the order just checked.
    EXPECT_EQ(mediation[2].args["hasUserConsent"], false) << "the consent flow never ran";
    // Exactly one of each: a count of 2 would mean that an ad was requested or announced twice,
    // and 0 that it never was.
    for (const char* loaded :
         {"loadInterstitial", "loadRewardedAd", "onInterstitialLoaded", "onRewardedLoaded"})
        EXPECT_EQ(std::count(calls.begin(), calls.end(), loaded), 1) << loaded;
    // Searches for a part of the name, so it catches the show calls of both kinds of ad.
    for (const auto& call : calls) {
        EXPECT_EQ(call.find("show"), std::string::npos) << call;
        EXPECT_NE(call, "createBanner");
    }

    const auto quality = Outbox(h, "ad_quality");
    // The whole list is compared here, so any further call to this library fails the test.
    EXPECT_EQ(Calls(quality), (Names{"initialize", "onInitSuccess"}));
    // Neither the app key nor the installation token reaches a file whole.
    const std::string token =
        Get<qmodules::installation_token::InstallationTokenProvider>(h)->GetToken().Token();
    // Searches the raw lines and not just the arguments, so a leak in any field is found.
    for (const auto* lines : {&mediation, &quality}) {
        for (const auto& line : *lines) {
            EXPECT_EQ(line.text.find("peghero-android-ad-quality-key"), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
        }
    }
    // The shortened form that is written: the first four characters of the key, then three dots.
    EXPECT_EQ(quality[0].args["appKey"], "pegh...");
    EXPECT_EQ(quality[0].args["testMode"], true);
    EXPECT_EQ(quality[0].args["logLevel"], 3);
}

TEST(AdvertisingLaunch, TheShippedListHoldsAllTwentyOneAssetsInOrderAndFitsTheContext) {
    GameHarness h;  // a fresh data folder for the stand-ins the composition makes
    // The order matters as well as the content, and a module added to or moved in the shipped list
    // must be changed here too.
    EXPECT_EQ(GameHarness::ShippedProcessorKeys(),
              (Names{"PersistentStorageContextProcessorScriptable",
                     "SecureStorageContextProcessorScriptable",
                     "InstallationTokenContextProcessorScriptable",
                     "ApplicationFlowTrackerContextProcessorScriptable",
                     "ConsentContextProcessorScriptable",
                     "ProductAnalyticsUserPropertiesContextProcessorScriptable",
                     "AdsCoreContextProcessorScriptable",
                     "AnalyticsCoreContextProcessorScriptable",
                     "SessionTrackerContextProcessorScriptable",
                     "SessionAnalyticsContextProcessorScriptable",
                     "ConsentAnalyticsContextProcessorScriptable",
                     "UserPropertiesCoreContextProcessorScriptable",
                     "CommonUserPropertiesContextProcessorScriptable",
                     "SessionUserPropertiesTrackerContextProcessorScriptable",
                     "AttributionAnalyticsProxyContextProcessorScriptable",
                     "ProductAnalyticsProxyContextProcessorScriptable",
                     "AppAnalyticsProxyContextProcessorScriptable",
                     "AdsAnalyticsContextProcessorScriptable",
                     "AdsMediationProxyContextProcessorScriptable",
                     "AdQualityContextProcessorScriptable",
                     "AdsUserPropertiesContextProcessorScriptable"}));
    // Has to exist before the context is filled, because the check for the growth message below
    // covers the whole composition.
    analyticstest::LogCapture log;
    qmodules::service_locator::ServiceLocatorContext context;
    // The ServiceStandIns object is a temporary: it ends with this statement, and its two default
    // analytics clients are uninstalled with it. The composition is completed after that, with
    // only the libraries it handed over.
    game::RootContext::PrepareApplicationContext(
        context, GameHarness::ShippedProcessors(),
        std::make_shared<engine::platform::Environment>(
            std::make_shared<engine::platform::FaultInjectingFileSystem>(), "/composition"),
        app::ServiceStandIns(std::make_shared<engine::platform::FaultInjectingFileSystem>(), "/composition",
                             true)
            .Libraries());
    context.CompleteComposition();
    // The environment, the 4 outside libraries, 9 instances and 17 factories, whose results take 16
    // more slots: the attribution proxy, asked for by the Common tracker listed before it, is built on
    // the spot in its own slot. No table grows.
    EXPECT_EQ(context.DenseCount(), 47);
    // The sum is 1 + 4 + 9 + 17 + 16 = 47, which leaves 17 of the 64 dense slots free. A module
    // that registers more changes the count above and has to fit into these.
    EXPECT_EQ(context.DenseSize(), 64u);
    EXPECT_EQ(context.DirectSize(), 128u);
    EXPECT_FALSE(log.Has("The size of context has grown"));
    // One service of each advertising module is asked for by type, which also shows that its
    // factory can build it from what the others registered.
    EXPECT_NE(context.Get<AdvertisementService>(), nullptr);
    EXPECT_NE(context.Get<qmodules::ads_proxy::MediationAdvertisementProxy>(), nullptr);
    EXPECT_NE(context.Get<qmodules::ads_quality::AdQualityService>(), nullptr);
    EXPECT_NE(context.Get<qmodules::ads_analytics::AdsAnalytics>(), nullptr);
    EXPECT_NE(context.Get<qmodules::ads_user_properties::AdsUserPropertiesTracker>(), nullptr);
}

TEST(AdvertisingLaunch, AShowThroughTheShippedWiringIsCountedAndTheNextLaunchCountsOn) {
    // Declared outside the block so that the folder outlives the first game and the second one
    // finds its files.
    engine::testkit::TempFolder folder;
    {
        GameHarness first(folder.Path());
        first.Start();
        ASSERT_TRUE(AdsLoaded(first));
        EXPECT_TRUE(Show(first, true).IsSuccess());
        // The exact list: one rewarded show sends its revenue, the rewarded count and the total,
        // and nothing about interstitials.
        EXPECT_EQ(AdProperties(first), (Names{"ads_lifetime_revenue:double=0.0015",
                                              "ads_ended_rewarded:int=1", "ads_ended:int=1"}));
        first.PauseAndResume();  // the pause saves the trackers
    }
    // The record holds all four counters, even the interstitial one that is still 0 and was not
    // sent. The closing line break in the text makes sure that nothing follows the last counter.
    EXPECT_NE(
        StoredRecord(folder.Path())
            .find("Ads:{\"adsLifetimeRevenue\":0.0015,\"adsEndedRewarded\":1,\"adsEndedInterstitial\":0,"
                  "\"adsEnded\":1}\n"),
        std::string::npos)
        << StoredRecord(folder.Path());

    // Started only after the block has destroyed the first game, so the two never use the folder
    // at the same time. What it knows of the first show can come only from the saved files.
    GameHarness second(folder.Path());
    second.Start();
    ASSERT_TRUE(AdsLoaded(second));
    EXPECT_TRUE(Show(second, false).IsSuccess());
    // The stored values are carried on: 0.0015 + 0.0015 = 0.003 for the revenue and 1 + 1 = 2 for
    // the total. A launch that began at zero would send 0.0015 and 1. The rewarded count did not
    // change, so it is not sent again.
    EXPECT_EQ(AdProperties(second), (Names{"ads_lifetime_revenue:double=0.003",
                                           "ads_ended_interstitial:int=1", "ads_ended:int=2"}));
}

// The start-up itself over a context of the real services whose libraries are scripted to fail.
TEST(AdvertisementStartup, AFailedMediationStartStartsNothingElseAndAFailedQualityStartStopsNothing) {
    // The first two fields script the libraries; the last two are what is expected. An empty error
    // means that nothing may be logged.
    struct Case {
        bool qualityStarts;
        bool mediationStarts;
        bool serviceStarted;
        std::string error;
    };
    // The second and third rows show the difference: without the quality library the ads still
    // start, without mediation they do not.
    const std::vector<Case> cases = {
        {true, true, true, ""},
        {false, true, true, "The ad-quality library did not start"},
        {true, false, false, "The ad-mediation library did not start; no ads are loaded"},
    };
    for (const auto& c : cases) {
        // A new loop and new services for each case, so that no state passes from one to the next.
        // Being declared first, the loop is also destroyed last.
        engine::testkit::TestLoop loop;
        auto tokenProvider = module_testkit::MakeTokenProvider();
        auto mediation = std::make_shared<sdk::ad_mediation::MediationSdk>();
        mediation->SetStart({c.mediationStarts, {}});
        auto quality = std::make_shared<sdk::ad_quality::AdQualitySdk>();
        sdk::ad_quality::InitScript script;
        script.outcome = c.qualityStarts ? sdk::ad_quality::InitScript::Outcome::Success
                                         : sdk::ad_quality::InitScript::Outcome::Failure;
        quality->Script(script);
        qmodules::ads_quality::AdQualityConfiguration qualityConfiguration;
        qualityConfiguration.androidAppKey = "key";

        auto context = std::make_shared<qmodules::service_locator::ServiceLocatorContext>();
        auto service = qmodules::ads_core::AdvertisementServiceFactory::Create({});
        auto analytics = qmodules::analytics_core::AnalyticsServiceFactory::Create(
            qmodules::application_flow_tracker::FlowTrackerFactory::Create(false), nullptr, {});
        // Built over the same service object that goes into the context, so the checks below look
        // at the very objects the start-up works on.
        auto adsAnalytics = qmodules::ads_analytics::AdsAnalyticsFactory::Create(service, analytics, false);
        context->Set(service);
        // The proxy and the quality service receive the scripted libraries made above, which is
        // how a failure reaches the start-up.
        context->Set(
            qmodules::ads_proxy::MediationAdvertisementProxyFactory::Create({}, tokenProvider, mediation));
        context->Set(qmodules::ads_quality::AdQualityServiceFactory::Create(qualityConfiguration,
                                                                            tokenProvider, quality));
        context->Set(adsAnalytics);

        // Opened after the services are built, so that only messages of the start-up count; the
        // first case expects none at all.
        engine::log::ScopedLogCapture log;
        auto startup = game::AdvertisementStartup::RunAsync(context, false);
        ASSERT_TRUE(loop.PumpUntil([&] { return startup.IsCompleted(); }));
        // Both follow the mediation result alone: the service is initialized and the analytics
        // attached together, or neither is.
        EXPECT_EQ(service->IsInitialized(), c.serviceStarted);
        EXPECT_EQ(adsAnalytics->IsAttached(), c.serviceStarted);
        if (c.error.empty()) {
            EXPECT_TRUE(log.Entries().empty());
        } else {
            EXPECT_TRUE(log.Contains(engine::log::LogType::Error, c.error)) << c.error;
        }
    }
    // Without the advertising modules nothing starts, and nothing fails.
    engine::testkit::TestLoop loop;
    // The context is empty, so every service the start-up looks for is absent.
    auto empty = game::AdvertisementStartup::RunAsync(
        std::make_shared<qmodules::service_locator::ServiceLocatorContext>(), false);
    // No frame is run before this check: with nothing to start, the call has to be complete when
    // it returns.
    EXPECT_TRUE(empty.IsCompleted());
    // Being completed does not yet mean success, so the result is asked for as well.
    EXPECT_NO_THROW(empty.GetResult());
}
