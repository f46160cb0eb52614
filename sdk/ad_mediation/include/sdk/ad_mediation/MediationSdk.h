#pragma once
// MediationSdk: the local stand-in for the ad-mediation service's client library (IMediationSdk).
// It serves no real ads: a load fills or fails, and a show plays out, as the test side scripts
// them, each step answered after a delay from the library's own thread, as the real library answers (so
// callers must marshal callbacks to their main thread). Every call and every callback (named "on...") is
// recorded (see CallRecorder; the user id is a secret). Nothing goes on the network.
//
// Loads and shows need a successful Start(); before it a load fails with "SDK not started". Handlers
// are never removed, as with the real library. Thread-safe; callbacks never run inside a call.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/FileSystem.h"
#include "sdk/ad_mediation/IMediationSdk.h"
#include "sdk/recording/CallRecorder.h"
#include "sdk/recording/CallbackWorker.h"

namespace sdk::ad_mediation {

// How the next load of a format ends.
struct LoadScript {
    enum class Outcome { Fill, NoFill, Fail };
    Outcome outcome = Outcome::Fill;
    std::chrono::milliseconds delay{200};
    std::string errorMessage = "Load failed";  // Fail only; a no-fill says "No fill"
    std::string networkName = "LocalNetwork";
    double revenue = 0.0015;  // of the impression the filled ad will pay
    std::string revenuePrecision = "exact";
};

// How the next show of a format plays out: displayed, revenue paid, optionally clicked and (rewarded)
// rewarded, then hidden; or a display failure.
struct ShowScript {
    bool displayFails = false;
    std::string errorMessage = "Display failed";
    bool clicked = false;
    bool rewardGiven = true;             // rewarded only
    bool rewardAfterHidden = false;      // the reward arrives after the ad is closed
    bool endsByItself = true;            // false: displayed and never hidden (the player never closes it)
    std::chrono::milliseconds step{50};  // between the steps
    Reward reward{"coins", 10};
};

struct StartScript {
    bool succeeds = true;
    std::chrono::milliseconds delay{50};
};

enum class BannerEvent { Clicked, Expanded, Collapsed };

class MediationSdk final : public IMediationSdk {
  public:
    // Records in memory only.
    MediationSdk();
    explicit MediationSdk(std::shared_ptr<recording::CallRecorder> recorder);
    // The game's stand-in: the outbox "<dataFolder>/sdk_outbox/ad_mediation.jsonl".
    static std::shared_ptr<MediationSdk> ForDataFolder(
        std::shared_ptr<engine::platform::IFileSystem> fileSystem, const std::string& dataFolder);
    ~MediationSdk();
    MediationSdk(const MediationSdk&) = delete;
    MediationSdk& operator=(const MediationSdk&) = delete;

    // ---- The library's calls ----
    void SetUserId(const std::string& userId) override;
    void SetVerboseLogging(bool enabled) override;
    void SetHasUserConsent(bool hasUserConsent) override;
    void Start() override;

    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) override;
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                          const std::string& customData) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) override;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                        const std::string& customData) override;

    // Each call makes a new banner view; a view lives until DestroyBanner.
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    void DestroyBanner(const std::string& adUnitId) override;

    // ---- The test side ----
    // Scripts queue up per format; with none queued the default applies.
    void ScriptLoad(AdFormat format, LoadScript script);
    void SetDefaultLoad(AdFormat format, LoadScript script);
    void ScriptShow(AdFormat format, ShowScript script);
    void SetStart(StartScript script);
    // The revenue each shown banner reports once; 0 reports none.
    void SetBannerRevenue(double revenue);
    // Raises a banner callback for a live banner of that unit, from the library's thread.
    void EmitBannerEvent(const std::string& adUnitId, BannerEvent event);
    // Raises the started event once more, as a library that reports twice would.
    void EmitStarted(bool succeeded);

    // Banner views created and not destroyed, of every unit.
    int LiveBannerCount() const;
    bool IsBannerShown(const std::string& adUnitId) const;
    std::optional<BannerPosition> BannerPositionOf(const std::string& adUnitId) const;
    bool IsStarted() const;

    // Callback delays follow the frame loop's clock (see CallbackWorker): a run on the fixed clock
    // answers in the same frames every time.
    void FollowGameClock(bool follows) { _worker.SetFollowsGameClock(follows); }
    recording::CallRecorder& Recorder() { return *_recorder; }
    // Blocks until the callback thread has nothing left to do (tests).
    void WaitForCallbacks() { _worker.WaitIdle(); }
    bool IsCallbackThread() const { return _worker.IsWorkerThread(); }

  private:
    struct Unit {
        bool loading = false;
        std::optional<AdInfo> ready;
    };
    struct BannerView {
        std::string adUnitId;
        BannerPosition position;
        bool shown = false;
    };

    void Load(AdFormat format, const std::string& adUnitId);
    bool IsReady(AdFormat format, const std::string& adUnitId);
    void Show(AdFormat format, const std::string& adUnitId, const std::string& placement);
    LoadScript NextLoad(AdFormat format);
    ShowScript NextShow(AdFormat format);
    InterstitialCallbacks& Fullscreen(AdFormat format);
    void Callback(const std::string& name, const std::string& adUnitId);
    void EmitStartedNow(bool succeeded);
    AdInfo MakeAd(AdFormat format, const std::string& adUnitId, const LoadScript& script);

    std::shared_ptr<recording::CallRecorder> _recorder;
    mutable std::mutex _mutex;
    bool _started = false;
    bool _hasUserConsent = false;
    StartScript _startScript;
    std::map<AdFormat, std::deque<LoadScript>> _loadScripts;
    std::map<AdFormat, LoadScript> _defaultLoads;
    std::map<AdFormat, std::deque<ShowScript>> _showScripts;
    std::map<std::pair<AdFormat, std::string>, Unit> _units;
    std::vector<BannerView> _banners;
    double _bannerRevenue = 0.0004;
    int _servedAds = 0;
    recording::CallbackWorker _worker;  // last: stops before the rest goes away
};

}  // namespace sdk::ad_mediation
