#pragma once
// AdvertisementService: keeps one interstitial and one rewarded ad loaded over one ad-network proxy,
// shows them on request (the awaitable completes when the ad ends), retries failed loads after
// growing delays of real time, shows and hides a banner, and republishes every ad state and every
// paid impression of the proxy as its own events (copies, subscribers in the order they were added).
//
// Retries: at most one pending retry per ad type; a newer failure replaces it, and any load the
// service makes of that type cancels it. Revenue reports that are not finite and above 0 are
// dropped. Before Initialize and after Dispose every operation is refused with a warning (a show
// completes with IsSuccess false, readiness is false). Destruction disposes: pending retries end
// and a waiting show completes with IsSuccess false. Main thread only: the proxy raises its events
// there.
#include <array>
#include <memory>
#include <string>

#include "ads_core/api/AbstractAdvertisementProxy.h"
#include "ads_core/configuration/AdvertisementConfiguration.h"
#include "ads_core/data/AdResult.h"
#include "engine/core/IDisposable.h"
#include "engine/events/Event.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "value_logger/api/Logger.h"

namespace qmodules::ads_core {

class AdvertisementService final : public engine::IDisposable {
  public:
    static constexpr std::array<float, 6> RetryDelays{1, 4, 8, 16, 32, 60};
    static constexpr float MaxNoFillDelay = 5;

    explicit AdvertisementService(AdvertisementConfiguration configuration);
    ~AdvertisementService() override;
    AdvertisementService(const AdvertisementService&) = delete;
    AdvertisementService& operator=(const AdvertisementService&) = delete;

    // Attaches to the proxy's events and loads an interstitial and a rewarded ad. Throws
    // std::invalid_argument for a null proxy; a second call, or one after Dispose, only warns.
    void Initialize(std::shared_ptr<AbstractAdvertisementProxy> proxy);

    // Resets that type's attempt count and loads one.
    void LoadInterstitialAd();
    void LoadRewardedAd();

    // Completes with IsSuccess false at once when a show of the type is in progress or no ad is
    // ready; otherwise when the proxy reports Hidden or DisplayFailed (or at the first frame after
    // Dispose). An interstitial succeeds when Hidden; a rewarded ad when Rewarded came during the show.
    engine::tasks::Task<AdResult> ShowInterstitialAd(std::string placement);
    engine::tasks::Task<AdResult> ShowRewardedAd(std::string placement);

    bool IsInterstitialAdReady();
    bool IsRewardedAdReady();
    bool IsBannerAdReady();

    void ShowBannerAd(BannerPosition position);
    void HideBannerAd();
    bool IsBannerRequested() const { return _isBannerRequested; }

    AdStateChangedEvent OnInterstitialAdStateChanged;
    AdStateChangedEvent OnRewardedAdStateChanged;
    AdStateChangedEvent OnBannerAdStateChanged;
    AdRevenueEvent OnAdRevenue;

    // Ends pending retries, completes pending shows with IsSuccess false, detaches from the proxy
    // and forgets it. Idempotent.
    void Dispose() override;

    // The entry of RetryDelays for the attempt (1-based), clamped to the table.
    static float GetDelayForAttempt(int attemptNumber);
    // After the table's last attempt always its last delay; a no-fill waits at most MaxNoFillDelay
    // within the table.
    static float GetDelayBeforeNextAttempt(int attemptNumber, bool isNoFill);

    bool IsInitialized() const { return _proxy != nullptr; }
    int AttemptCount(AdType adType) const;
    bool HasPendingRetry(AdType adType) const;

  private:
    // One show's outcome, held by the waiting show: a new show can never take over an old one's.
    struct ShowState {
        bool done = false;
        AdResult result{false};
    };
    struct Fullscreen {
        AdType type;
        int& attemptCount;
        bool& isShowing;
        AdResult& result;
        std::shared_ptr<ShowState>& show;
        std::shared_ptr<engine::tasks::CancellationTokenSource>& retry;
    };
    Fullscreen Slot(AdType adType);

    engine::tasks::Task<AdResult> ShowAsync(AdType adType, std::string placement);
    bool IsReady(AdType adType, const char* operation);
    void Load(AdType adType);
    void OnFullscreenAdStateChanged(AdType adType, const AdStateChangedEventArgs& eventArgs);
    void OnBannerStateChanged(const AdStateChangedEventArgs& eventArgs);
    void OnProxyAdRevenue(const AdRevenueEventArgs& eventArgs);
    void HandleAdLoadFailure(AdType adType, int attemptNumber, bool isNoFill);
    engine::tasks::Task<void> RetryLoadAfterDelayAsync(AdType adType, float delaySeconds,
                                                       engine::tasks::CancellationToken cancellationToken);
    void CancelRetry(AdType adType);
    static void EndShow(Fullscreen& slot);
    bool RequireProxy(const char* operation) const;

    value_logger::Logger _logger;
    AdvertisementConfiguration _configuration;
    int _interstitialAttemptCount = 0;
    int _rewardedAttemptCount = 0;
    std::shared_ptr<AbstractAdvertisementProxy> _proxy;
    std::shared_ptr<engine::tasks::CancellationTokenSource> _cts;
    std::shared_ptr<engine::tasks::CancellationTokenSource> _interstitialRetry;
    std::shared_ptr<engine::tasks::CancellationTokenSource> _rewardedRetry;
    bool _isShowingInterstitial = false;
    bool _isShowingRewarded = false;
    bool _isBannerRequested = false;
    AdResult _interstitialResult{false};
    AdResult _rewardedResult{false};
    std::shared_ptr<ShowState> _interstitialShow;
    std::shared_ptr<ShowState> _rewardedShow;
    engine::events::Subscription _proxySubscriptions[4];
    bool _disposed = false;
};

}  // namespace qmodules::ads_core
