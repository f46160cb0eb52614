#pragma once
// The settings asset of the attribution proxy. Loading it validates it: an empty Android app token
// writes the error "Android App Token is not set" to the debug log.
#include "attribution_proxy/configuration/AttributionConfiguration.h"
#include "engine/assets/SettingsAsset.h"

namespace qmodules::attribution_proxy {

class AttributionSettings : public engine::assets::SettingsAsset {
  public:
    AttributionConfiguration configuration;

    const AttributionConfiguration& Configuration() const { return configuration; }

    void Deserialize(const nlohmann::json& fields) override;
    void OnValidate() const;
};

}  // namespace qmodules::attribution_proxy
