#pragma once
// MediationAdvertisementProxy: the advertisement service's proxy over the ad-mediation library.
// InitializeAsync starts the library with the installation token as user id and the caller's
// consent flag; once the library reports a successful start, the proxy registers the library's ad
// callbacks (once for the proxy's life, however often it is started) and turns each into a state
// or revenue event with an AdInfo. Loads, readiness, shows and the banner use the Android ad unit
// ids of the configuration; an operation of a type without an id only warns.
//
// The library calls back on its own thread: every callback is handed to the main thread before the
// proxy looks at it, so the events are raised on the main thread. The banner is created once per
// position and reused; showing it at another position replaces it, so banners never multiply.
//
// Held in a std::shared_ptr (the factory makes one); callbacks arriving after it has gone are
// dropped. Call on the main thread, within a running frame loop.
#include <memory>
#include <string>

#include "ads_core/api/AbstractAdvertisementProxy.h"
#include "ads_proxy/configuration/MediationConfiguration.h"
#include "engine/tasks/CompletionSource.h"
#include "engine/tasks/MainThreadDispatcher.h"
#include "engine/tasks/Task.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "sdk/ad_mediation/IMediationSdk.h"
#include "value_logger/api/Logger.h"

namespace qmodules::ads_proxy {

class MediationAdvertisementProxy final : public ads_core::AbstractAdvertisementProxy,
                                          public std::enable_shared_from_this<MediationAdvertisementProxy> {
  public:
    // Throws std::invalid_argument for a null token provider or library.
    MediationAdvertisementProxy(
        MediationConfiguration configuration,
        std::shared_ptr<installation_token::InstallationTokenProvider> installationTokenProvider,
        std::shared_ptr<sdk::ad_mediation::IMediationSdk> library);
    ~MediationAdvertisementProxy() override;
    MediationAdvertisementProxy(const MediationAdvertisementProxy&) = delete;
    MediationAdvertisementProxy& operator=(const MediationAdvertisementProxy&) = delete;

    // True once the library has started. A call while a start is pending waits for that start; after
    // a successful one it only hands the library the new consent flag and completes with true; after
    // a failed one it starts again. An error before the library was asked (the token not initialised)
    // completes the task with that error.
    engine::tasks::Task<bool> InitializeAsync(bool hasUserConsent);
    bool IsInitialized() const { return _started; }

    ads_core::AdStateChangedEvent& OnInterstitialAdStateChanged() override {
        return _onInterstitialAdStateChanged;
    }
    ads_core::AdStateChangedEvent& OnRewardedAdStateChanged() override { return _onRewardedAdStateChanged; }
    ads_core::AdStateChangedEvent& OnBannerAdStateChanged() override { return _onBannerAdStateChanged; }
    ads_core::AdRevenueEvent& OnAdRevenue() override { return _onAdRevenue; }

    void LoadAd(ads_core::AdType adType) override;
    // A banner with a configured id is always ready.
    bool IsAdReady(ads_core::AdType adType) override;
    void ShowInterstitialAd(const std::string& placement) override;
    void ShowRewardedAd(const std::string& placement) override;
    void ShowBannerAd(ads_core::BannerPosition position) override;
    // Hides the banner; it is kept for the next show.
    void HideBanner() override;

    // Positions 0 to 8 keep their number; any other value is the bottom centre.
    static sdk::ad_mediation::BannerPosition ConvertToMediationBannerPosition(
        ads_core::BannerPosition position);

  private:
    template <class... Args, class F>
    std::function<void(Args...)> Marshal(F handler);
    void OnSdkInitialized(const sdk::ad_mediation::SdkConfiguration& configuration);
    void RegisterCallbacks();
    void OnAdState(ads_core::AdType adType, ads_core::AdState state, const std::string& adUnitId,
                   const sdk::ad_mediation::AdInfo& ad);
    void OnLoadFailed(ads_core::AdType adType, const std::string& adUnitId,
                      const sdk::ad_mediation::ErrorInfo& error);
    void OnDisplayFailed(ads_core::AdType adType, const std::string& adUnitId,
                         const sdk::ad_mediation::ErrorInfo& error, const sdk::ad_mediation::AdInfo& ad);
    void OnRevenuePaid(ads_core::AdType adType, const std::string& adUnitId,
                       const sdk::ad_mediation::AdInfo& ad);
    void OnRewardReceived(const std::string& adUnitId, const sdk::ad_mediation::Reward& reward,
                          const sdk::ad_mediation::AdInfo& ad);
    ads_core::AdStateChangedEvent& StateEvent(ads_core::AdType adType);
    void ShowFullscreen(ads_core::AdType adType, const std::string& placement);

    MediationConfiguration _configuration;
    std::shared_ptr<installation_token::InstallationTokenProvider> _installationTokenProvider;
    value_logger::Logger _logger;
    std::shared_ptr<engine::tasks::CompletionSource<bool>> _initializationTcs;
    ads_core::AdStateChangedEvent _onInterstitialAdStateChanged;
    ads_core::AdStateChangedEvent _onRewardedAdStateChanged;
    ads_core::AdStateChangedEvent _onBannerAdStateChanged;
    ads_core::AdRevenueEvent _onAdRevenue;
    std::shared_ptr<sdk::ad_mediation::IMediationSdk> _library;
    engine::tasks::MainThreadDispatcher _dispatcher;
    bool _startHandlerAdded = false;
    bool _callbacksRegistered = false;
    bool _started = false;
    bool _bannerCreated = false;
    sdk::ad_mediation::BannerPosition _bannerPosition = sdk::ad_mediation::BannerPosition::BottomCenter;
};

}  // namespace qmodules::ads_proxy
