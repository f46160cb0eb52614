#pragma once
// The settings asset that holds the product-analytics configuration (a default one, both tracking
// flags set, when the file has none). Loading it with an empty API key writes the error
// "API key is not set" to the engine's debug log.
#include "engine/assets/SettingsAsset.h"
#include "product_analytics_proxy/configuration/ProductAnalyticsConfiguration.h"

namespace qmodules::product_analytics_proxy {

class ProductAnalyticsSettings : public engine::assets::SettingsAsset {
  public:
    ProductAnalyticsConfiguration configuration;

    const ProductAnalyticsConfiguration& Configuration() const { return configuration; }

    void Deserialize(const nlohmann::json& fields) override;
};

}  // namespace qmodules::product_analytics_proxy
