#pragma once
// The settings asset that holds the ad-mediation proxy's configuration (a default one when the file
// has none).
#include "ads_proxy/configuration/MediationConfiguration.h"
#include "engine/assets/SettingsAsset.h"

namespace qmodules::ads_proxy {

class MediationSettings : public engine::assets::SettingsAsset {
  public:
    MediationConfiguration configuration;

    const MediationConfiguration& Configuration() const { return configuration; }

    void Deserialize(const nlohmann::json& fields) override;
};

}  // namespace qmodules::ads_proxy
