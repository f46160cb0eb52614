#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "sdk/ad_mediation/MediationSdk.h"
#include "sdk/recording/RecordedCalls.h"

using namespace sdk::ad_mediation;

namespace {

// What the library answered, in order, from whichever thread.
class Journal {
  public:
    void Add(std::string entry) {
        std::lock_guard lock(_mutex);
        _entries.push_back(std::move(entry));
        // _caller is the thread that built the journal, so a journal has to be created on the
        // thread that makes the SDK calls for this check to mean anything.
        if (std::this_thread::get_id() == _caller) _onCaller = true;
    }
    std::vector<std::string> Entries() const {
        std::lock_guard lock(_mutex);
        return _entries;
    }
    // Reads without the mutex, which is why the flag is atomic.
    bool AnyOnCallerThread() const { return _onCaller; }

  private:
    mutable std::mutex _mutex;
    std::vector<std::string> _entries;
    std::thread::id _caller = std::this_thread::get_id();
    std::atomic<bool> _onCaller{false};
};

// The handlers keep a reference to the journal and cannot be removed. Tests declare the journal
// after the SDK, so it is destroyed first; they must wait for the callbacks before leaving the
// scope, or a late one would write to a dead journal.
void Listen(MediationSdk& sdk, Journal& journal) {
    sdk.Started.Add(
        [&](const SdkConfiguration& c) { journal.Add(c.IsSuccessfullyInitialized ? "started" : "failed"); });
    // The casts give both pointers one type, without which the list in the loop could not be
    // deduced. Entries do not say which format they came from.
    for (auto* callbacks : {static_cast<InterstitialCallbacks*>(&sdk.Interstitial),
                            static_cast<InterstitialCallbacks*>(&sdk.Rewarded)}) {
        callbacks->Loaded.Add([&](const std::string& id, const AdInfo&) { journal.Add("loaded " + id); });
        callbacks->LoadFailed.Add([&](const std::string& id, const ErrorInfo& e) {
            journal.Add("loadFailed " + id + " " + std::to_string(e.Code) + " " + e.Message);
        });
        callbacks->Displayed.Add(
            [&](const std::string&, const AdInfo& ad) { journal.Add("displayed " + ad.Placement); });
        callbacks->Clicked.Add([&](const std::string&, const AdInfo&) { journal.Add("clicked"); });
        callbacks->RevenuePaid.Add([&](const std::string&, const AdInfo&) { journal.Add("revenue"); });
        callbacks->Hidden.Add([&](const std::string&, const AdInfo&) { journal.Add("hidden"); });
        callbacks->DisplayFailed.Add([&](const std::string&, const ErrorInfo& e, const AdInfo&) {
            journal.Add("displayFailed " + e.Message);
        });
    }
    sdk.Rewarded.RewardReceived.Add([&](const std::string&, const Reward& r, const AdInfo&) {
        journal.Add("reward " + r.Label + " " + std::to_string(r.Amount));
    });
}

// The wait matters: a load made before the start has answered would be refused.
void StartAndWait(MediationSdk& sdk) {
    sdk.Start();
    sdk.WaitForCallbacks();
}

}  // namespace

TEST(MediationSdk, Hello) {
    MediationSdk sdk;
    Journal journal;
    Listen(sdk, journal);
    sdk.Start();
    sdk.WaitForCallbacks();
    // Uses the default script, a fill after 200 ms; the wait below covers that delay.
    sdk.LoadInterstitial("inter-1");
    sdk.WaitForCallbacks();
    EXPECT_TRUE(sdk.IsInterstitialReady("inter-1"));
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"started", "loaded inter-1"}));
    EXPECT_FALSE(journal.AnyOnCallerThread()) << "callbacks come from the library's thread";
}

TEST(MediationSdk, ScriptedLoadsFillOrFailWithTheirErrors) {
    struct Case {
        LoadScript::Outcome outcome;
        std::string expected;
        bool ready;
    };
    const std::vector<Case> cases = {
        {LoadScript::Outcome::Fill, "loaded r", true},
        {LoadScript::Outcome::NoFill, "loadFailed r 204 No fill", false},
        {LoadScript::Outcome::Fail, "loadFailed r -1 Network timeout", false},
    };
    // Each case gets a new SDK, so an ad left ready by one case cannot answer the load of the
    // next.
    for (const auto& c : cases) {
        MediationSdk sdk;
        Journal journal;
        Listen(sdk, journal);
        StartAndWait(sdk);
        LoadScript script;
        script.outcome = c.outcome;
        script.delay = {};
        // Set for all three cases, but just Fail reports it; the no-fill case shows that the text
        // is ignored there.
        script.errorMessage = "Network timeout";
        sdk.ScriptLoad(AdFormat::Rewarded, script);
        sdk.LoadRewardedAd("r");
        sdk.WaitForCallbacks();
        // Looks at the last entry because "started" comes first.
        EXPECT_EQ(journal.Entries().back(), c.expected);
        EXPECT_EQ(sdk.IsRewardedAdReady("r"), c.ready);
    }
}

TEST(MediationSdk, LoadsBeforeTheStartFailAndAFailedStartStartsNothing) {
    MediationSdk sdk;
    Journal journal;
    Listen(sdk, journal);
    // The start fails, with no delay.
    sdk.SetStart({false, {}});
    // Posted before the start, so its refusal is the first entry; the load after the failed start
    // gives the third.
    sdk.LoadInterstitial("i");
    StartAndWait(sdk);
    sdk.LoadInterstitial("i");
    sdk.WaitForCallbacks();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"loadFailed i -1 SDK not started", "failed",
                                                           "loadFailed i -1 SDK not started"}));
    EXPECT_FALSE(sdk.IsStarted());
}

TEST(MediationSdk, ShowsPlayOutAsScripted) {
    struct Case {
        AdFormat format;
        ShowScript script;
        std::vector<std::string> expected;
    };
    ShowScript plain;
    // Keeps the test quick while the steps stay apart: reward at 2 ms, hidden at 3, late reward at
    // 4.
    plain.step = std::chrono::milliseconds(1);
    ShowScript clickedAndLateReward = plain;
    clickedAndLateReward.clicked = true;
    clickedAndLateReward.rewardAfterHidden = true;
    ShowScript noReward = plain;
    noReward.rewardGiven = false;
    ShowScript fails = plain;
    fails.displayFails = true;
    fails.errorMessage = "Renderer lost";
    ShowScript neverClosed = plain;
    neverClosed.endsByItself = false;
    // The interstitial run of plain gets no reward although rewardGiven is true by default, since
    // rewards need the rewarded format. "menu" is the placement passed to the show, which has to
    // reach the displayed ad.
    const std::vector<Case> cases = {
        {AdFormat::Interstitial, plain, {"displayed menu", "revenue", "hidden"}},
        {AdFormat::Rewarded, plain, {"displayed menu", "revenue", "reward coins 10", "hidden"}},
        {AdFormat::Rewarded,
         clickedAndLateReward,
         {"displayed menu", "revenue", "clicked", "hidden", "reward coins 10"}},
        {AdFormat::Rewarded, noReward, {"displayed menu", "revenue", "hidden"}},
        {AdFormat::Interstitial, fails, {"displayFailed Renderer lost"}},
        {AdFormat::Interstitial, neverClosed, {"displayed menu", "revenue"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        MediationSdk sdk;
        Journal journal;
        StartAndWait(sdk);
        LoadScript quick;
        quick.delay = {};
        sdk.ScriptLoad(c.format, quick);
        if (c.format == AdFormat::Rewarded) {
            sdk.LoadRewardedAd("u");
        } else {
            sdk.LoadInterstitial("u");
        }
        sdk.WaitForCallbacks();
        // Listening starts after the load, so "started" and "loaded u" stay out of the journal and
        // the expected lists hold just the show.
        Listen(sdk, journal);
        sdk.ScriptShow(c.format, c.script);
        if (c.format == AdFormat::Rewarded) {
            sdk.ShowRewardedAd("u", "menu", "");
            // Checked without waiting, because Show empties the unit before it returns.
            EXPECT_FALSE(sdk.IsRewardedAdReady("u")) << "an ad is shown once";
        } else {
            sdk.ShowInterstitial("u", "menu", "");
        }
        sdk.WaitForCallbacks();
        EXPECT_EQ(journal.Entries(), c.expected) << "case " << i;
    }
}

TEST(MediationSdk, AShowWithNothingLoadedFailsToDisplay) {
    MediationSdk sdk;
    Journal journal;
    Listen(sdk, journal);
    StartAndWait(sdk);
    // The start succeeded, so the failure comes from the missing ad and not from the library's
    // state.
    sdk.ShowInterstitial("i", "p", "");
    sdk.WaitForCallbacks();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"started", "displayFailed Ad not ready"}));
}

TEST(MediationSdk, EveryCreatedBannerLivesUntilDestroyed) {
    MediationSdk sdk;
    sdk.CreateBanner("b", BannerPosition::TopLeft);
    // A second view for the same id, not a move of the first. The show, hide and destroy below
    // each act on both.
    sdk.CreateBanner("b", BannerPosition::BottomCenter);
    EXPECT_EQ(sdk.LiveBannerCount(), 2);
    EXPECT_EQ(sdk.BannerPositionOf("b"), BannerPosition::BottomCenter);
    // No wait is needed before the checks, as banner state changes inside the call; just the
    // revenue goes through the worker.
    sdk.ShowBanner("b");
    EXPECT_TRUE(sdk.IsBannerShown("b"));
    sdk.HideBanner("b");
    EXPECT_FALSE(sdk.IsBannerShown("b"));
    sdk.DestroyBanner("b");
    EXPECT_EQ(sdk.LiveBannerCount(), 0);
    EXPECT_EQ(sdk.BannerPositionOf("b"), std::nullopt);
}

TEST(MediationSdk, BannersReportRevenueAndScriptedEventsFromTheLibraryThread) {
    MediationSdk sdk;
    Journal journal;
    sdk.Banner.RevenuePaid.Add([&](const std::string& id, const AdInfo& ad) {
        // The comparison is a bool, which to_string prints as a number: positive revenue gives
        // "1".
        journal.Add("revenue " + id + " " + ad.AdFormat + " " + std::to_string(ad.Revenue > 0));
    });
    sdk.Banner.Expanded.Add([&](const std::string&, const AdInfo&) { journal.Add("expanded"); });
    sdk.SetBannerRevenue(0.002);
    sdk.CreateBanner("b", BannerPosition::TopCenter);
    sdk.ShowBanner("b");
    sdk.EmitBannerEvent("b", BannerEvent::Expanded);
    // No such banner is live, so nothing is posted and the journal gets one "expanded", not two.
    sdk.EmitBannerEvent("no-such-banner", BannerEvent::Expanded);
    sdk.WaitForCallbacks();
    // The event has no delay and the revenue waits 100 ms, so "expanded" comes first although
    // ShowBanner was called earlier.
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"expanded", "revenue b BANNER 1"}));
    EXPECT_FALSE(journal.AnyOnCallerThread());
}

TEST(MediationSdk, CallsAndCallbacksGoToTheOutboxWithTheUserIdShortened) {
    // Shared with the SDK, so the test can read back what the recorder wrote.
    auto fs = std::make_shared<engine::platform::FaultInjectingFileSystem>();
    auto sdk = MediationSdk::ForDataFolder(fs, "/data");
    sdk->SetUserId("0123456789abcdef0123456789abcdef");
    sdk->LoadInterstitial("inter");  // before the start: fails
    sdk->WaitForCallbacks();
    // Start() is not called, so no "onStarted" appears between the calls and the refusal.
    EXPECT_EQ(sdk::recording::CallNames(sdk->Recorder()),
              (std::vector<std::string>{"setUserId", "loadInterstitial", "onInterstitialLoadFailed"}));
    // The recorder's memory keeps the whole id; the file line checked below has just its first
    // four characters and dots.
    EXPECT_EQ(sdk::recording::ArgumentsOf(sdk->Recorder(), "setUserId"),
              "{\"userId\":\"0123456789abcdef0123456789abcdef\"}");
    const auto lines = fs->ReadAllLines("/data/sdk_outbox/ad_mediation.jsonl");
    // An ASSERT, because the lines below index into the vector and would read past its end if it
    // were shorter.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["args"].dump(), "{\"userId\":\"0123...\"}");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["call"], "onInterstitialLoadFailed");
}
