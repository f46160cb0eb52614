#pragma once
// The ads tracker's lifetime counters, stored as {"adsLifetimeRevenue":..,"adsEndedRewarded":..,
// "adsEndedInterstitial":..,"adsEnded":..} in the line "Ads:" of the user-properties record.
#include <cstdint>
#include <tuple>

#include "user_properties/data/JsonFields.h"

namespace qmodules::ads_user_properties {

struct AdsUserPropertiesData {
    double adsLifetimeRevenue = 0;
    std::int32_t adsEndedRewarded = 0;
    std::int32_t adsEndedInterstitial = 0;
    std::int32_t adsEnded = 0;

    static auto JsonFields() {
        using user_properties::JsonField;
        return std::make_tuple(
            JsonField("adsLifetimeRevenue", &AdsUserPropertiesData::adsLifetimeRevenue),
            JsonField("adsEndedRewarded", &AdsUserPropertiesData::adsEndedRewarded),
            JsonField("adsEndedInterstitial", &AdsUserPropertiesData::adsEndedInterstitial),
            JsonField("adsEnded", &AdsUserPropertiesData::adsEnded));
    }
};

}  // namespace qmodules::ads_user_properties
