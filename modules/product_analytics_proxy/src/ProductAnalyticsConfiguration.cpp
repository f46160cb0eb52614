/*
 * Reads the proxy's configuration from JSON: the settings asset finds the nested object and lets
 * the configuration read its own fields.
 */
#include "product_analytics_proxy/configuration/ProductAnalyticsConfiguration.h"

#include "engine/assets/SettingsAsset.h"
#include "engine/log/DebugLog.h"
#include "product_analytics_proxy/configuration/ProductAnalyticsSettings.h"

namespace qmodules::product_analytics_proxy {

void ProductAnalyticsConfiguration::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "apiKey", apiKey);
    engine::assets::ReadField(fields, "isCarrierTracked", isCarrierTracked);
    engine::assets::ReadField(fields, "isCountryTracked", isCountryTracked);
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void ProductAnalyticsSettings::Deserialize(const nlohmann::json& fields) {
    auto it = fields.find("configuration");
    // When the object is missing or of another type, the defaults stay in place.
    if (it != fields.end() && it->is_object()) configuration.Deserialize(*it);
    // Checked after the read, so it also catches a missing object; it only logs and does not stop
    // the load.
    if (configuration.ApiKey().empty()) engine::log::DebugLog::Error("API key is not set");
}

}  // namespace qmodules::product_analytics_proxy
