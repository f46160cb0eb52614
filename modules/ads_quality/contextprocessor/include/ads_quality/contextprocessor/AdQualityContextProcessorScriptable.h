#pragma once
// The ad-quality service's composition asset: a deferred factory over the context's
// InstallationTokenProvider, the configuration of its settings asset and the ad-quality library
// (IAdQualitySdk) that the root registered in the context.
#include <memory>

#include "ads_quality/configuration/AdQualitySettings.h"
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::ads_quality {

class AdQualityContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    // A key of a settings asset, or its fields inline; required.
    std::shared_ptr<AdQualitySettings> settings;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::ads_quality
