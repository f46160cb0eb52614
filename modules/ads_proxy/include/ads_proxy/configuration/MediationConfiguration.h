#pragma once
// The ad-mediation proxy's settings: the Android ad unit ids (the iOS ones are stored, not read). The
// proxy's logger and the library's verbose logging stay off whatever is stored.
#include <nlohmann/json.hpp>
#include <string>

#include "ads_core/data/AdType.h"

namespace qmodules::ads_proxy {

class MediationConfiguration {
  public:
    bool isLoggingEnabled = false;
    bool sdkVerboseLogging = false;
    std::string androidInterstitialAdUnitId;
    std::string iosInterstitialAdUnitId;
    std::string androidRewardedAdUnitId;
    std::string iosRewardedAdUnitId;
    std::string androidBannerAdUnitId;
    std::string iosBannerAdUnitId;

    bool IsLoggingEnabled() const { return false; }
    bool SDKVerboseLogging() const { return false; }
    const std::string& InterstitialAdUnitId() const { return androidInterstitialAdUnitId; }
    const std::string& RewardedAdUnitId() const { return androidRewardedAdUnitId; }
    const std::string& BannerAdUnitId() const { return androidBannerAdUnitId; }

    // The Android id of the type; empty for a value outside the enumeration.
    std::string GetAdUnitId(ads_core::AdType adType) const;

    void Deserialize(const nlohmann::json& fields);
};

}  // namespace qmodules::ads_proxy
