/*
 * Drives an AdvertisementService by hand: a test raises the ad states a network would report
 * through a fake proxy, steps a frame loop, then reads the proxy's call list, its load times and
 * the show tasks. A raised end does not complete a show on the spot; its task finishes on a later
 * frame, so tests run the loop before reading a result, while a refused show comes back already
 * completed. The fixture leaves its service uninitialised until a test starts it. The delay and
 * show-outcome tables build a fresh service and proxy per case. The last test covers registration
 * through the settings asset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads_core/api/AdvertisementServiceFactory.h"
#include "ads_core/contextprocessor/AdsCoreContextProcessorScriptable.h"
#include "ads_core/testing/FakeAdvertisementProxy.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/testing/TestLoop.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::ads_core;
using engine::tasks::Task;
using qmodules::ads_core::testing::FakeAdvertisementProxy;

namespace {

class AdvertisementServiceTest : public ::testing::Test {
  protected:
    // Not part of the set-up, so that a test can look at the service before it has a proxy. The
    // call loads one interstitial and one rewarded ad, so the proxy's call list holds two entries
    // afterwards.
    void Start() { service->Initialize(proxy); }
    // The result of a show once it has completed, running frames until then.
    std::optional<AdResult> Finish(Task<AdResult>& show, int frames = 10) {
        loop.RunUntil([&] { return show.IsCompleted(); }, frames);
        // A show still waiting gives an empty result, which callers assert on, instead of reading
        // an unfinished task. The default 10 frames are 2.5 s.
        if (!show.IsCompleted()) return std::nullopt;
        return show.GetResult();
    }

    // Frames of 1/4 s keep the real-time sums exact.
    engine::testkit::TestLoop loop{0.25f};
    // Declared after the loop and before the service: members are destroyed in reverse order, so
    // the service goes first and the loop outlives both.
    std::shared_ptr<FakeAdvertisementProxy> proxy = std::make_shared<FakeAdvertisementProxy>();
    std::shared_ptr<AdvertisementService> service = AdvertisementServiceFactory::Create({});
};

}  // namespace

TEST_F(AdvertisementServiceTest, Hello) {
    service->Initialize(proxy);  // loads an interstitial and a rewarded ad
    // Readiness is set by the test; the load made by Initialize does not turn the fake ready.
    proxy->ready[AdType::Rewarded] = true;
    Task<AdResult> show = service->ShowRewardedAd("shop");
    proxy->Raise(AdType::Rewarded, AdState::Rewarded);
    proxy->Raise(AdType::Rewarded, AdState::Hidden);
    ASSERT_TRUE(Finish(show).has_value());
    EXPECT_TRUE(show.GetResult().IsSuccess());
}

TEST_F(AdvertisementServiceTest, InitializeLoadsOneInterstitialAndOneRewardedAndNoBanner) {
    Start();
    EXPECT_EQ(proxy->calls, (std::vector<std::string>{"load Interstitial", "load Rewarded"}));
    Start();  // a second start neither reloads nor attaches twice
    int republished = 0;
    auto sub =
        service->OnInterstitialAdStateChanged.Add([&](const AdStateChangedEventArgs&) { ++republished; });
    // Two handlers on the proxy would republish this twice. The call count stays at 2 because a
    // loaded ad triggers no further load.
    proxy->Raise(AdType::Interstitial, AdState::Loaded);
    EXPECT_EQ(republished, 1);
    EXPECT_EQ(proxy->calls.size(), 2u);
}

TEST_F(AdvertisementServiceTest, RetryDelaysGrowPerFailureAndNoFillsWaitAtMostFiveSecondsUntilTheLastStep) {
    // A count of zero or below gives the shortest wait, 1 s.
    EXPECT_EQ(AdvertisementService::GetDelayBeforeNextAttempt(0, false), 1);
    EXPECT_EQ(AdvertisementService::GetDelayBeforeNextAttempt(-3, true), 1);
    struct Case {
        AdState state;
        std::vector<double> delays;  // before the retries after failures 1 to 7
    };
    // From the second failure on, a failed load waits 2 to the power of the count, capped at 60:
    // the fifth waits 32 s, the sixth 60 rather than 64. A no-fill waits the smaller of that and 5
    // s, so the second waits 4 s and the third 5 rather than 8, until the seventh jumps to 60.
    const std::vector<Case> cases = {
        {AdState::LoadFailed, {1, 4, 8, 16, 32, 60, 60}},
        {AdState::NoFill, {1, 4, 5, 5, 5, 5, 60}},
    };
    for (const auto& c : cases) {
        for (int attempt = 1; attempt <= 7; ++attempt) {
            EXPECT_EQ(AdvertisementService::GetDelayBeforeNextAttempt(attempt, c.state == AdState::NoFill),
                      c.delays[attempt - 1]);
        }
        // The service's own waits, measured on the frame loop.
        auto p = std::make_shared<FakeAdvertisementProxy>();
        auto s = AdvertisementServiceFactory::Create({});
        s->Initialize(p);
        for (int attempt = 1; attempt <= 7; ++attempt) {
            const double failedAt = loop.GetScheduler().RealTime();
            // Time and load count are read before the raise and no frame runs in between, so the
            // difference checked below is the wait alone.
            const int loads = p->Loads(AdType::Interstitial);
            p->Raise(AdType::Interstitial, c.state);
            EXPECT_EQ(s->AttemptCount(AdType::Interstitial), attempt);
            // 400 frames are 100 s, enough for the longest wait of 60 s, which takes 240 frames.
            ASSERT_TRUE(loop.RunUntil([&] { return p->Loads(AdType::Interstitial) > loads; }, 400));
            EXPECT_DOUBLE_EQ(p->loadTimes[AdType::Interstitial].back() - failedAt, c.delays[attempt - 1])
                << EnumName(c.state) << " attempt " << attempt;
        }
        // A loaded ad leaves the count alone; only the next show's end resets it.
        p->Raise(AdType::Interstitial, AdState::Loaded);
        EXPECT_EQ(s->AttemptCount(AdType::Interstitial), 7);
    }
}

TEST_F(AdvertisementServiceTest, ShowOutcomes) {
    struct Case {
        AdType type;
        std::vector<AdState> states;  // raised during the show, in order
        bool success;
    };
    const std::vector<Case> cases = {
        {AdType::Interstitial, {AdState::Displayed, AdState::Hidden}, true},
        {AdType::Interstitial, {AdState::DisplayFailed}, false},
        {AdType::Interstitial, {AdState::Displayed, AdState::Clicked, AdState::Hidden}, true},
        {AdType::Rewarded, {AdState::Displayed, AdState::Rewarded, AdState::Hidden}, true},
        {AdType::Rewarded, {AdState::Displayed, AdState::Hidden}, false},
        {AdType::Rewarded, {AdState::Hidden, AdState::Rewarded}, false},  // a reward after the close is late
        {AdType::Rewarded, {AdState::DisplayFailed}, false},
        {AdType::Rewarded, {AdState::Rewarded, AdState::DisplayFailed}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        auto p = std::make_shared<FakeAdvertisementProxy>();
        auto s = AdvertisementServiceFactory::Create({});
        s->Initialize(p);
        p->ready[c.type] = true;
        p->Raise(c.type, AdState::LoadFailed);  // the count is reset when the show ends
        // Read after the failure, which leaves a retry pending, and before the show, so the one
        // extra load expected below is counted from here.
        const int loads = p->Loads(c.type);
        Task<AdResult> show = c.type == AdType::Interstitial ? s->ShowInterstitialAd("level_end")
                                                             : s->ShowRewardedAd("level_end");
        EXPECT_EQ(p->calls.back(), "show " + std::string(EnumName(c.type)) + " level_end");
        // All states are raised before a frame runs, so the outcome has to be settled as the
        // events arrive, not at the show's next check. In case 5 the reward follows Hidden within
        // the same frame and does not count; in case 7 it precedes DisplayFailed and stands.
        for (AdState state : c.states) p->Raise(c.type, state);
        auto result = Finish(show);
        ASSERT_TRUE(result.has_value()) << "case " << i;
        EXPECT_EQ(result->IsSuccess(), c.success) << "case " << i;
        EXPECT_EQ(p->Loads(c.type), loads + 1) << "the ended show reloads its type once, case " << i;
        EXPECT_EQ(s->AttemptCount(c.type), 0);
        EXPECT_FALSE(s->HasPendingRetry(c.type)) << "the reload replaces the pending retry, case " << i;
    }
}

// One service, one show after another: each rewarded show starts unrewarded, so a show closed
// early after a rewarded one earns nothing.
TEST_F(AdvertisementServiceTest, EachRewardedShowOnOneServiceEarnsOnlyItsOwnReward) {
    Start();
    proxy->ready[AdType::Rewarded] = true;
    // The order matters: an unrewarded show follows each rewarded one, so a reward left over would
    // turn shows 1 and 3 into successes.
    const struct {
        std::vector<AdState> states;
        bool success;
    } shows[] = {
        {{AdState::Displayed, AdState::Rewarded, AdState::Hidden}, true},
        {{AdState::Displayed, AdState::Hidden}, false},
        {{AdState::Rewarded, AdState::DisplayFailed}, true},
        {{AdState::DisplayFailed}, false},
    };
    for (std::size_t i = 0; i < std::size(shows); ++i) {
        Task<AdResult> show = service->ShowRewardedAd("shop");
        for (AdState state : shows[i].states) proxy->Raise(AdType::Rewarded, state);
        auto result = Finish(show);
        ASSERT_TRUE(result.has_value()) << "show " << i;
        EXPECT_EQ(result->IsSuccess(), shows[i].success) << "show " << i;
    }
}

TEST_F(AdvertisementServiceTest, ASecondShowIsRefusedAndLeavesTheFirstAlone) {
    Start();
    proxy->ready[AdType::Interstitial] = true;
    Task<AdResult> first = service->ShowInterstitialAd("a");
    Task<AdResult> second = service->ShowInterstitialAd("b");
    // The refusal is immediate: the second task is complete with no frame run, and the proxy's
    // last call is still the show for placement a.
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_FALSE(second.GetResult().IsSuccess());
    EXPECT_EQ(proxy->calls.back(), "show Interstitial a");
    // Gives the first show's checks time to end it wrongly, had the refusal touched its state.
    loop.RunFrames(3);
    EXPECT_FALSE(first.IsCompleted());
    proxy->Raise(AdType::Interstitial, AdState::Hidden);
    auto result = Finish(first);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->IsSuccess());
}

TEST_F(AdvertisementServiceTest, AShowWithNoAdReadyEndsAtOnceAndChangesNothing) {
    Start();
    Task<AdResult> show = service->ShowRewardedAd("shop");
    ASSERT_TRUE(show.IsCompleted());
    EXPECT_FALSE(show.GetResult().IsSuccess());
    EXPECT_EQ(proxy->calls.size(), 2u) << "no show reached the proxy";
    // Had the refused show stayed marked as in progress, the next one would be refused too and its
    // task would already be complete.
    proxy->ready[AdType::Rewarded] = true;
    Task<AdResult> next = service->ShowRewardedAd("shop");
    EXPECT_FALSE(next.IsCompleted()) << "the refused show left no show in progress";
}

TEST_F(AdvertisementServiceTest, AShowEndingInTheFrameItStartsIsNotTakenOverByTheNextShow) {
    Start();
    proxy->ready[AdType::Interstitial] = true;
    Task<AdResult> first = service->ShowInterstitialAd("a");
    proxy->Raise(AdType::Interstitial, AdState::Hidden);
    // The first task has not yet noticed its end, and no frame separates the two shows. Each must
    // therefore keep an outcome of its own: with a shared one, the DisplayFailed below would
    // overwrite the first show's success.
    Task<AdResult> second = service->ShowInterstitialAd("b");  // before the first one's check
    proxy->Raise(AdType::Interstitial, AdState::DisplayFailed);
    ASSERT_TRUE(Finish(first).has_value());
    ASSERT_TRUE(Finish(second).has_value());
    EXPECT_TRUE(first.GetResult().IsSuccess());
    EXPECT_FALSE(second.GetResult().IsSuccess());
}

TEST_F(AdvertisementServiceTest, AnEndWhileNoShowIsInProgressIsRepublishedAndNothingElse) {
    Start();
    std::vector<AdState> seen;
    auto sub = service->OnRewardedAdStateChanged.Add(
        [&](const AdStateChangedEventArgs& e) { seen.push_back(e.State()); });
    // This failure raises the attempt count to 1. The end of a real show would reset it to 0 and
    // load again, so an unchanged count and load total below prove that neither happened.
    proxy->Raise(AdType::Rewarded, AdState::LoadFailed);
    const int loads = proxy->Loads(AdType::Rewarded);
    proxy->Raise(AdType::Rewarded, AdState::Hidden);
    proxy->Raise(AdType::Rewarded, AdState::Rewarded);
    EXPECT_EQ(seen, (std::vector<AdState>{AdState::LoadFailed, AdState::Hidden, AdState::Rewarded}));
    EXPECT_EQ(proxy->Loads(AdType::Rewarded), loads);
    EXPECT_EQ(service->AttemptCount(AdType::Rewarded), 1);
}

TEST_F(AdvertisementServiceTest, EveryStateIsRepublishedAsACopyToSubscribersInOrder) {
    Start();
    std::vector<std::string> seen;
    auto first = service->OnBannerAdStateChanged.Add(
        [&](const AdStateChangedEventArgs& e) { seen.push_back("1 " + std::string(EnumName(e.State()))); });
    auto second = service->OnBannerAdStateChanged.Add([&](const AdStateChangedEventArgs& e) {
        seen.push_back("2 " + e.AdInfo().Placement() + " " + e.ErrorMessage());
    });
    proxy->Raise(AdType::Banner, AdState::Expanded, "none");
    EXPECT_EQ(seen, (std::vector<std::string>{"1 Expanded", "2 menu none"}));
}

TEST_F(AdvertisementServiceTest, OnlyFinitePositiveRevenueIsRepublished) {
    Start();
    std::vector<double> republished;
    auto sub = service->OnAdRevenue.Add(
        [&](const AdRevenueEventArgs& e) { republished.push_back(e.AdInfo().Revenue()); });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Zeros and negatives are not above zero, and NaN fails every ordered comparison. Positive
    // infinity does pass a greater-than-zero test, so it needs the finite check as well. Tiny
    // amounts such as 1e-9 must come through unchanged.
    for (double amount : {0.0, -0.0, -0.5, nan, inf, -inf, 0.0042, 1e-9})
        proxy->RaiseRevenue(AdType::Banner, amount);
    EXPECT_EQ(republished, (std::vector<double>{0.0042, 1e-9}));
}

TEST_F(AdvertisementServiceTest, DisposeDuringAShowEndsItUnsuccessfullyAndNoRetryFiresAfterwards) {
    Start();
    proxy->ready[AdType::Rewarded] = true;
    Task<AdResult> show = service->ShowRewardedAd("shop");
    // The reward is already earned here, yet the show must still end unsuccessfully, because
    // Dispose comes before its close.
    proxy->Raise(AdType::Rewarded, AdState::Rewarded);
    proxy->Raise(AdType::Interstitial, AdState::LoadFailed);  // a retry waits a second
    ASSERT_TRUE(service->HasPendingRetry(AdType::Interstitial));
    const std::size_t calls = proxy->calls.size();
    service->Dispose();
    EXPECT_FALSE(show.IsCompleted()) << "the show ends at its next check";
    auto result = Finish(show, 2);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->IsSuccess());
    // 300 frames are 75 s, against a longest delay of 60 s.
    loop.RunFrames(300);  // well past every retry delay
    EXPECT_EQ(proxy->calls.size(), calls);
    // Detached: the proxy's later events reach nobody, and everything is refused.
    int republished = 0;
    auto sub =
        service->OnInterstitialAdStateChanged.Add([&](const AdStateChangedEventArgs&) { ++republished; });
    proxy->Raise(AdType::Interstitial, AdState::Loaded);
    EXPECT_EQ(republished, 0);
    EXPECT_EQ(proxy->interstitial.Count(), 0u);
    // The fake still has a rewarded ad marked ready, so the refusal comes from the disposed
    // service, not from the proxy.
    EXPECT_FALSE(service->IsRewardedAdReady());
    Task<AdResult> after = service->ShowRewardedAd("shop");
    ASSERT_TRUE(after.IsCompleted());
    EXPECT_FALSE(after.GetResult().IsSuccess());
}

TEST_F(AdvertisementServiceTest, DestroyingTheServiceEndsAWaitingShowAndItsRetries) {
    Start();
    proxy->ready[AdType::Interstitial] = true;
    Task<AdResult> show = service->ShowInterstitialAd("a");
    proxy->Raise(AdType::Rewarded, AdState::NoFill);
    const std::size_t calls = proxy->calls.size();
    // The test keeps only the task, so the show has to finish without the service, within two
    // frames.
    service.reset();
    auto result = Finish(show, 2);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->IsSuccess());
    // Forty frames are 10 s; the retry after a first no-fill was due after 1 s.
    loop.RunFrames(40);
    EXPECT_EQ(proxy->calls.size(), calls);
}

// Regression: every failure used to start a retry of its own, so a failure after an explicit load
// (or one reported twice) left two retries waiting, and each of them loaded.
TEST_F(AdvertisementServiceTest, AtMostOneRetryWaitsPerAdType) {
    Start();
    proxy->Raise(AdType::Interstitial, AdState::LoadFailed);  // retry in 1 s
    service->LoadInterstitialAd();                            // loads now, in place of that retry
    proxy->Raise(AdType::Interstitial, AdState::LoadFailed);  // retry in 1 s
    proxy->Raise(AdType::Interstitial, AdState::NoFill);      // replaces it: retry in 4 s
    proxy->Raise(AdType::Rewarded, AdState::NoFill);          // the other type keeps its own
    const int interstitialLoads = proxy->Loads(AdType::Interstitial);
    const int rewardedLoads = proxy->Loads(AdType::Rewarded);
    // No further failure is raised, so each type's single retry loads once, the rewarded one after
    // 1 s and the interstitial one after 4 s. A leftover retry would also fire within the 30 s and
    // push a count too high.
    loop.RunFrames(120);  // 30 s
    EXPECT_EQ(proxy->Loads(AdType::Interstitial), interstitialLoads + 1);
    EXPECT_EQ(proxy->Loads(AdType::Rewarded), rewardedLoads + 1);
    // Index 1 is the explicit load, after the one from Initialize; the failures follow before any
    // frame runs. The 4 s also show that an explicit load restarts the attempt count: the no-fill
    // is then failure 2, whereas as failure 3 it would wait 5 s.
    EXPECT_EQ(proxy->loadTimes[AdType::Interstitial].back() - proxy->loadTimes[AdType::Interstitial][1], 4.0);
    EXPECT_FALSE(service->HasPendingRetry(AdType::Interstitial));
}

TEST_F(AdvertisementServiceTest, RetriesWaitInRealTimeSoAPausedRunDoesNotHoldThem) {
    Start();
    engine::Time::State().timeScale = 0;
    proxy->Raise(AdType::Interstitial, AdState::LoadFailed);
    // The retry is due after 1 s, which is four frames of real time, while scaled time stands
    // still. The second load expected below is that retry.
    loop.RunFrames(5);
    // The time scale is engine-wide state, not the fixture's, so it is set back here.
    engine::Time::State().timeScale = 1;
    EXPECT_EQ(proxy->Loads(AdType::Interstitial), 2);
}

TEST_F(AdvertisementServiceTest, TheBannerIsShownWhenReadyAndItsRequestIsKept) {
    Start();
    // A request made while no banner is ready is remembered but not passed on to the proxy.
    service->ShowBannerAd(BannerPosition::TopCenter);
    EXPECT_TRUE(service->IsBannerRequested());
    EXPECT_EQ(proxy->calls.back(), "load Rewarded") << "not ready: nothing shown";
    proxy->ready[AdType::Banner] = true;
    EXPECT_TRUE(service->IsBannerAdReady());
    service->ShowBannerAd(BannerPosition::BottomRight);
    // The 8 is the numeric value of BottomRight.
    EXPECT_EQ(proxy->calls.back(), "show Banner 8");
    service->HideBannerAd();
    EXPECT_FALSE(service->IsBannerRequested());
    EXPECT_EQ(proxy->calls.back(), "hide Banner");
}

TEST_F(AdvertisementServiceTest, BeforeInitializeEverythingIsRefused) {
    Task<AdResult> show = service->ShowInterstitialAd("a");
    ASSERT_TRUE(show.IsCompleted());
    EXPECT_FALSE(show.GetResult().IsSuccess());
    service->LoadInterstitialAd();
    service->ShowBannerAd(BannerPosition::TopLeft);
    // Unlike a request made after Initialize with no banner ready, this one is not kept.
    EXPECT_FALSE(service->IsBannerRequested());
    EXPECT_FALSE(service->IsInterstitialAdReady());
    EXPECT_TRUE(proxy->calls.empty());
    EXPECT_THROW(service->Initialize(nullptr), std::invalid_argument);
}

TEST(AdsCoreContextProcessor, RegistersAReadyServiceAtOnce) {
    // The asset is found by its class name; the cast below gives null if it is not a context
    // processor.
    auto asset = engine::assets::SettingsRegistry::Instance().Load("AdsCoreContextProcessorScriptable");
    auto processor = std::dynamic_pointer_cast<qmodules::service_locator::ScriptableContextProcessor>(asset);
    ASSERT_NE(processor, nullptr);
    qmodules::service_locator::ServiceLocatorContext context;
    processor->PrefillContext(context);
    // Fetched before CompleteComposition and compared again after it: completing must neither
    // build a second instance nor add a registration.
    auto service = context.Get<AdvertisementService>();
    ASSERT_NE(service, nullptr);
    context.CompleteComposition();
    EXPECT_EQ(context.Get<AdvertisementService>(), service);
    EXPECT_EQ(context.RegistrationCount(), 1u);

    // Built directly, without Deserialize, so it has no settings and must throw.
    AdsCoreContextProcessorScriptable withoutSettings;
    EXPECT_THROW(withoutSettings.PrefillContext(context), std::runtime_error);
}
