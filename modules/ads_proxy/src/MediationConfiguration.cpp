/*
 * Fills the ad configuration from a settings asset's JSON and looks up the ad unit id for an ad
 * type. The asset passes its nested object on to the configuration, which reads it field by field.
 */
#include "ads_proxy/configuration/MediationConfiguration.h"

#include "ads_proxy/configuration/MediationSettings.h"

namespace qmodules::ads_proxy {

std::string MediationConfiguration::GetAdUnitId(ads_core::AdType adType) const {
    switch (adType) {
        case ads_core::AdType::Banner:
            return androidBannerAdUnitId;
        case ads_core::AdType::Rewarded:
            return androidRewardedAdUnitId;
        case ads_core::AdType::Interstitial:
            return androidInterstitialAdUnitId;
    }
    // A value outside the enum gets an empty id, which the proxy treats as not configured.
    return {};
}

void MediationConfiguration::Deserialize(const nlohmann::json& fields) {
    using engine::assets::ReadField;
    ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
    ReadField(fields, "sdkVerboseLogging", sdkVerboseLogging);
    ReadField(fields, "androidInterstitialAdUnitId", androidInterstitialAdUnitId);
    ReadField(fields, "iosInterstitialAdUnitId", iosInterstitialAdUnitId);
    ReadField(fields, "androidRewardedAdUnitId", androidRewardedAdUnitId);
    ReadField(fields, "iosRewardedAdUnitId", iosRewardedAdUnitId);
    ReadField(fields, "androidBannerAdUnitId", androidBannerAdUnitId);
    ReadField(fields, "iosBannerAdUnitId", iosBannerAdUnitId);
}

void MediationSettings::Deserialize(const nlohmann::json& fields) {
    auto it = fields.find("configuration");
    // When the entry is missing or is not an object, the configuration keeps the values it had and
    // nothing is thrown.
    if (it != fields.end() && it->is_object()) configuration.Deserialize(*it);
}

}  // namespace qmodules::ads_proxy
