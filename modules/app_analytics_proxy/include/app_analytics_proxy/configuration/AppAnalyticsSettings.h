#pragma once
// The settings asset that holds the app-analytics configuration (a default one when the file has
// none).
#include "app_analytics_proxy/configuration/AppAnalyticsConfiguration.h"
#include "engine/assets/SettingsAsset.h"

namespace qmodules::app_analytics_proxy {

class AppAnalyticsSettings : public engine::assets::SettingsAsset {
  public:
    AppAnalyticsConfiguration configuration;

    const AppAnalyticsConfiguration& Configuration() const { return configuration; }

    void Deserialize(const nlohmann::json& fields) override;
};

}  // namespace qmodules::app_analytics_proxy
