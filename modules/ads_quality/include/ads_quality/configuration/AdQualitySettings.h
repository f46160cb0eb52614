#pragma once
// The settings asset that holds the ad-quality service's configuration (a default one, log level
// Info, when the file has none).
#include "ads_quality/configuration/AdQualityConfiguration.h"
#include "engine/assets/SettingsAsset.h"

namespace qmodules::ads_quality {

class AdQualitySettings : public engine::assets::SettingsAsset {
  public:
    AdQualityConfiguration configuration;

    const AdQualityConfiguration& Configuration() const { return configuration; }

    void Deserialize(const nlohmann::json& fields) override;
};

}  // namespace qmodules::ads_quality
