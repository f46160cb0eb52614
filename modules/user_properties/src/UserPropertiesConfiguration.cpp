/*
 * Reads the logging switch from the settings JSON: the settings object looks up its
 * "configuration" member and hands that object on to be read.
 */
#include "user_properties/configuration/UserPropertiesConfiguration.h"

#include "engine/assets/SettingsAsset.h"
#include "user_properties/configuration/UserPropertiesSettings.h"

namespace qmodules::user_properties {

void UserPropertiesConfiguration::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void UserPropertiesSettings::Deserialize(const nlohmann::json& fields) {
    // A missing or non-object member leaves the configuration as it was.
    auto it = fields.find("configuration");
    if (it != fields.end() && it->is_object()) configuration.Deserialize(*it);
}

}  // namespace qmodules::user_properties
