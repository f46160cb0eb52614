#pragma once
// AbstractAdvertisementProxy: what the advertisement service needs of an ad network. The proxy
// raises its events on the main thread; a network that answers on another thread is marshalled by
// its proxy first. Subscribers add handlers to the events and remove them by disposing the
// subscription.
#include <string>

#include "ads_core/data/AdRevenueEventArgs.h"
#include "ads_core/data/AdStateChangedEventArgs.h"
#include "engine/events/Event.h"

namespace qmodules::ads_core {

using AdStateChangedEvent = engine::events::Event<const AdStateChangedEventArgs&>;
using AdRevenueEvent = engine::events::Event<const AdRevenueEventArgs&>;

class AbstractAdvertisementProxy {
  public:
    virtual ~AbstractAdvertisementProxy() = default;

    virtual AdStateChangedEvent& OnInterstitialAdStateChanged() = 0;
    virtual AdStateChangedEvent& OnRewardedAdStateChanged() = 0;
    virtual AdStateChangedEvent& OnBannerAdStateChanged() = 0;
    virtual AdRevenueEvent& OnAdRevenue() = 0;

    // Requests one ad of the type.
    virtual void LoadAd(AdType adType) = 0;
    virtual bool IsAdReady(AdType adType) = 0;
    virtual void ShowInterstitialAd(const std::string& placement) = 0;
    virtual void ShowRewardedAd(const std::string& placement) = 0;
    virtual void ShowBannerAd(BannerPosition position) = 0;
    virtual void HideBanner() = 0;
};

}  // namespace qmodules::ads_core
