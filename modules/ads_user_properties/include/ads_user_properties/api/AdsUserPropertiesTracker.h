#pragma once
// AdsUserPropertiesTracker ("Ads"): four lifetime counters kept as user properties. Every closed
// interstitial or rewarded ad counts as ended (and "ads_ended" is their sum); every paid impression
// adds its revenue to "ads_lifetime_revenue". Each change is stored in Data and set as its user
// property at once.
//
// Initialize attaches the handlers to the advertisement service; Dispose (and destruction) detaches
// them. The storage handler is held for the user-properties module's start-up, which hands it the
// tracker to restore and save. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "ads_core/api/AdvertisementService.h"
#include "ads_user_properties/data/AdsUserPropertiesData.h"
#include "engine/core/IDisposable.h"
#include "engine/events/Event.h"
#include "user_properties/api/TypedAbstractUserPropertiesTracker.h"
#include "user_properties/api/UserPropertiesService.h"
#include "user_properties/api/UserPropertiesStorageHandler.h"
#include "value_logger/api/Logger.h"

namespace qmodules::ads_user_properties {

class AdsUserPropertiesTracker final
    : public user_properties::TypedAbstractUserPropertiesTracker<AdsUserPropertiesData>,
      public engine::IDisposable {
  public:
    static constexpr const char* LifetimeRevenueProperty = "ads_lifetime_revenue";
    static constexpr const char* EndedRewardedProperty = "ads_ended_rewarded";
    static constexpr const char* EndedInterstitialProperty = "ads_ended_interstitial";
    static constexpr const char* EndedProperty = "ads_ended";

    AdsUserPropertiesTracker(std::shared_ptr<user_properties::UserPropertiesService> userPropertiesService,
                             std::shared_ptr<user_properties::UserPropertiesStorageHandler> storageHandler,
                             std::shared_ptr<ads_core::AdvertisementService> advertisementService,
                             bool isLoggingEnabled);
    ~AdsUserPropertiesTracker() override = default;

    std::string Name() const override { return "Ads"; }

    // Attaches to the service's interstitial and rewarded states and its revenue. Throws
    // std::logic_error when the advertisement or user-properties service is missing; a second call
    // only warns.
    void Initialize();
    bool IsAttached() const { return _subscriptions[0].IsActive(); }

    double AdsLifetimeRevenue() const { return Data.adsLifetimeRevenue; }
    void SetAdsLifetimeRevenue(double value);
    std::int32_t AdsEndedRewarded() const { return Data.adsEndedRewarded; }
    void SetAdsEndedRewarded(std::int32_t value);
    std::int32_t AdsEndedInterstitial() const { return Data.adsEndedInterstitial; }
    void SetAdsEndedInterstitial(std::int32_t value);
    void SetAdsEnded(std::int32_t value);

    void OnInterstitialAdStateChanged(const ads_core::AdStateChangedEventArgs& eventArgs);
    void OnRewardedAdStateChanged(const ads_core::AdStateChangedEventArgs& eventArgs);
    void OnAdRevenue(const ads_core::AdRevenueEventArgs& eventArgs);

    // Logs "Disposing AdsUserPropertiesTracker" and detaches.
    void Dispose() override;

  private:
    template <class T>
    void Publish(const char* key, T value);

    std::shared_ptr<user_properties::UserPropertiesService> _userPropertiesService;
    std::shared_ptr<user_properties::UserPropertiesStorageHandler> _storageHandler;
    std::shared_ptr<ads_core::AdvertisementService> _advertisementService;
    value_logger::Logger _logger;
    engine::events::Subscription _subscriptions[3];
};

}  // namespace qmodules::ads_user_properties
