#pragma once
// The settings asset that holds the advertisement service's configuration (a default one when the
// file has none).
#include "ads_core/configuration/AdvertisementConfiguration.h"
#include "engine/assets/SettingsAsset.h"

namespace qmodules::ads_core {

class AdvertisementSettings : public engine::assets::SettingsAsset {
  public:
    AdvertisementConfiguration configuration;

    const AdvertisementConfiguration& Configuration() const { return configuration; }

    void Deserialize(const nlohmann::json& fields) override;
};

}  // namespace qmodules::ads_core
