#pragma once
// The advertising core's composition asset: the AdvertisementService, built at once over the
// configuration of its settings asset and registered as a ready instance.
#include <memory>

#include "ads_core/configuration/AdvertisementSettings.h"
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::ads_core {

class AdsCoreContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    // A key of a settings asset, or its fields inline; required.
    std::shared_ptr<AdvertisementSettings> settings;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeImmediateSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::ads_core
