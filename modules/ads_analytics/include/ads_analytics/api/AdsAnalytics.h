#pragma once
// AdsAnalytics: turns the advertisement service's outcomes into analytics events. Every paid
// impression sends "custom_ad_impression" to the app-analytics service; a failed load or display
// sends "ADS_AD_FAILED", a displayed ad "ADS_AD_STARTED" (both to the product-analytics service),
// and a closed ad "ADS_AD_WATCHED" (to the attribution and product-analytics services). Other states
// send nothing. It keeps nothing: the analytics service queues and delivers.
//
// Initialize attaches the handlers; Dispose (and destruction) detaches them. An event the analytics
// service refuses is logged and dropped, so the advertisement service's other listeners still get
// the state. Main thread only.
#include <memory>
#include <string>

#include "ads_core/api/AdvertisementService.h"
#include "analytics_core/api/AnalyticsService.h"
#include "engine/core/IDisposable.h"
#include "engine/events/Event.h"
#include "value_logger/api/Logger.h"

namespace qmodules::ads_analytics {

class AdsAnalytics final : public engine::IDisposable {
  public:
    static constexpr const char* ImpressionEvent = "custom_ad_impression";
    static constexpr const char* FailedEvent = "ADS_AD_FAILED";
    static constexpr const char* StartedEvent = "ADS_AD_STARTED";
    static constexpr const char* WatchedEvent = "ADS_AD_WATCHED";

    AdsAnalytics(std::shared_ptr<ads_core::AdvertisementService> advertisementService,
                 std::shared_ptr<analytics_core::AnalyticsService> analyticsService, bool isLoggingEnabled);
    ~AdsAnalytics() override = default;

    // Attaches to the service's three state events and its revenue event. Throws std::logic_error
    // when either service is missing; a second call only warns.
    void Initialize();
    bool IsAttached() const { return _subscriptions[0].IsActive(); }

    void OnAdStateChanged(const ads_core::AdStateChangedEventArgs& eventArgs);
    void OnAdRevenue(const ads_core::AdRevenueEventArgs& eventArgs);

    // Logs "AdsAnalytics disposed" and detaches.
    void Dispose() override;

    // "interstitial", "rewarded", "banner"; any other value its name, or its number, in lower case.
    static std::string GetAdTypeText(ads_core::AdType adType);

  private:
    void Track(analytics_core::AnalyticsEventData eventData, analytics_core::ConsumerType targets);

    std::shared_ptr<ads_core::AdvertisementService> _advertisementService;
    std::shared_ptr<analytics_core::AnalyticsService> _analyticsService;
    value_logger::Logger _logger;
    engine::events::Subscription _subscriptions[4];
};

}  // namespace qmodules::ads_analytics
