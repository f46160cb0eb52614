#pragma once
// The settings asset that holds the analytics core's configuration (a default one when the file
// has none).
#include "analytics_core/configuration/AnalyticsConfiguration.h"
#include "engine/assets/SettingsAsset.h"

namespace qmodules::analytics_core {

class AnalyticsSettings : public engine::assets::SettingsAsset {
  public:
    AnalyticsConfiguration configuration;

    const AnalyticsConfiguration& Configuration() const { return configuration; }

    void Deserialize(const nlohmann::json& fields) override;
};

}  // namespace qmodules::analytics_core
