/*
 * Counts ended ads and sums ad revenue, and passes each new value on as a user property.
 * Initialize subscribes to three events of the advertisement service; each handler works out a new
 * value from Data and hands it to a setter, which stores it in Data and then publishes it.
 * Counting goes on from whatever Data holds, so values restored earlier are carried forward.
 * Dispose ends the subscriptions but leaves the counters as they are.
 */
#include "ads_user_properties/api/AdsUserPropertiesTracker.h"

#include <stdexcept>
#include "engine/core/MainThread.h"

namespace qmodules::ads_user_properties {

using ads_core::AdState;

AdsUserPropertiesTracker::AdsUserPropertiesTracker(
    std::shared_ptr<user_properties::UserPropertiesService> userPropertiesService,
    std::shared_ptr<user_properties::UserPropertiesStorageHandler> storageHandler,
    std::shared_ptr<ads_core::AdvertisementService> advertisementService, bool isLoggingEnabled)
    : _userPropertiesService(std::move(userPropertiesService)),
      _storageHandler(std::move(storageHandler)),
      _advertisementService(std::move(advertisementService)),
      _logger(value_logger::Logger::GetLogger<AdsUserPropertiesTracker>(isLoggingEnabled)) {}

void AdsUserPropertiesTracker::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_advertisementService)
        throw std::logic_error("AdsUserPropertiesTracker needs the AdvertisementService");
    if (!_userPropertiesService)
        throw std::logic_error("AdsUserPropertiesTracker needs the UserPropertiesService");
    // A second call must not subscribe again, or one ended ad would be counted twice.
    if (IsAttached()) {
        _logger.LogWarning("AdsUserPropertiesTracker is already attached");
        return;
    }
    // The callbacks hold a bare this, so the subscriptions must end before the tracker does.
    _subscriptions[0] = _advertisementService->OnInterstitialAdStateChanged.Add(
        [this](const ads_core::AdStateChangedEventArgs& e) { OnInterstitialAdStateChanged(e); });
    _subscriptions[1] = _advertisementService->OnRewardedAdStateChanged.Add(
        [this](const ads_core::AdStateChangedEventArgs& e) { OnRewardedAdStateChanged(e); });
    _subscriptions[2] = _advertisementService->OnAdRevenue.Add(
        [this](const ads_core::AdRevenueEventArgs& e) { OnAdRevenue(e); });
}

void AdsUserPropertiesTracker::Dispose() {
    _logger.LogInfo("Disposing AdsUserPropertiesTracker");
    for (auto& subscription : _subscriptions) subscription.Dispose();
}

template <class T>
void AdsUserPropertiesTracker::Publish(const char* key, T value) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Without a service the new value is still kept in Data; it is just not published.
    if (_userPropertiesService) _userPropertiesService->SetUserProperty(key, value);
}

void AdsUserPropertiesTracker::SetAdsLifetimeRevenue(double value) {
    Data.adsLifetimeRevenue = value;
    Publish(LifetimeRevenueProperty, value);
}

void AdsUserPropertiesTracker::SetAdsEndedRewarded(std::int32_t value) {
    Data.adsEndedRewarded = value;
    Publish(EndedRewardedProperty, value);
}

void AdsUserPropertiesTracker::SetAdsEndedInterstitial(std::int32_t value) {
    Data.adsEndedInterstitial = value;
    Publish(EndedInterstitialProperty, value);
}

void AdsUserPropertiesTracker::SetAdsEnded(std::int32_t value) {
    Data.adsEnded = value;
    Publish(EndedProperty, value);
}

void AdsUserPropertiesTracker::OnInterstitialAdStateChanged(
    const ads_core::AdStateChangedEventArgs& eventArgs) {
    // Hidden is the one state that counts as an ended ad.
    if (eventArgs.State() != AdState::Hidden) return;
    SetAdsEndedInterstitial(Data.adsEndedInterstitial + 1);
    // The total is worked out from both counters, so this must follow the line above: with 2
    // rewarded ads, the first interstitial publishes 1 and then a total of 3.
    SetAdsEnded(Data.adsEndedRewarded + Data.adsEndedInterstitial);
}

void AdsUserPropertiesTracker::OnRewardedAdStateChanged(const ads_core::AdStateChangedEventArgs& eventArgs) {
    if (eventArgs.State() != AdState::Hidden) return;
    SetAdsEndedRewarded(Data.adsEndedRewarded + 1);
    SetAdsEnded(Data.adsEndedRewarded + Data.adsEndedInterstitial);
}

void AdsUserPropertiesTracker::OnAdRevenue(const ads_core::AdRevenueEventArgs& eventArgs) {
    SetAdsLifetimeRevenue(Data.adsLifetimeRevenue + eventArgs.AdInfo().Revenue());
}

}  // namespace qmodules::ads_user_properties
