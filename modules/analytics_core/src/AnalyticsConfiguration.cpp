/*
 * Fills the settings from JSON fields: the asset passes its nested "configuration" object on, and
 * a missing or non-object one leaves the defaults in place.
 */
#include "analytics_core/configuration/AnalyticsConfiguration.h"

#include "analytics_core/configuration/AnalyticsSettings.h"

namespace qmodules::analytics_core {

void AnalyticsConfiguration::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void AnalyticsSettings::Deserialize(const nlohmann::json& fields) {
    auto it = fields.find("configuration");
    if (it != fields.end() && it->is_object()) configuration.Deserialize(*it);
}

}  // namespace qmodules::analytics_core
