/*
 * Fills the two switches from JSON, with the settings asset handing its nested object on to the
 * configuration.
 */
#include "app_analytics_proxy/configuration/AppAnalyticsConfiguration.h"

#include "app_analytics_proxy/configuration/AppAnalyticsSettings.h"
#include "engine/assets/SettingsAsset.h"

namespace qmodules::app_analytics_proxy {

void AppAnalyticsConfiguration::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
    engine::assets::ReadField(fields, "isAnalyticsCollectionEnabled", isAnalyticsCollectionEnabled);
}

void AppAnalyticsSettings::Deserialize(const nlohmann::json& fields) {
    auto it = fields.find("configuration");
    // A missing or non-object "configuration" is skipped and the current values stay; on a new
    // asset collection is then on.
    if (it != fields.end() && it->is_object()) configuration.Deserialize(*it);
}

}  // namespace qmodules::app_analytics_proxy
