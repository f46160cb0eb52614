#pragma once
// The settings asset that holds the user-properties configuration (a default one when the file has
// none).
#include "engine/assets/SettingsAsset.h"
#include "user_properties/configuration/UserPropertiesConfiguration.h"

namespace qmodules::user_properties {

class UserPropertiesSettings : public engine::assets::SettingsAsset {
  public:
    UserPropertiesConfiguration configuration;

    const UserPropertiesConfiguration& Configuration() const { return configuration; }

    void Deserialize(const nlohmann::json& fields) override;
};

}  // namespace qmodules::user_properties
