/*
 * Fills the advertisement settings from JSON: the asset passes its nested "configuration" object
 * on, and a missing or non-object one leaves the current values as they are.
 */
#include "ads_core/configuration/AdvertisementConfiguration.h"

#include "ads_core/configuration/AdvertisementSettings.h"

namespace qmodules::ads_core {

void AdvertisementConfiguration::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void AdvertisementSettings::Deserialize(const nlohmann::json& fields) {
    auto it = fields.find("configuration");
    if (it != fields.end() && it->is_object()) configuration.Deserialize(*it);
}

}  // namespace qmodules::ads_core
