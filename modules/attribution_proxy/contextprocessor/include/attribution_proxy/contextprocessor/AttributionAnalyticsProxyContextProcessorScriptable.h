#pragma once
// The attribution proxy's composition asset: a deferred factory for AttributionProxy over the
// context's InstallationTokenProvider, the configuration of its settings asset and the attribution
// library (IAttributionSdk) that the root registered in the context.
#include <memory>

#include "attribution_proxy/configuration/AttributionSettings.h"
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::attribution_proxy {

class AttributionAnalyticsProxyContextProcessorScriptable final
    : public service_locator::ScriptableContextProcessor {
  public:
    // A key of a settings asset, or its fields inline; required.
    std::shared_ptr<AttributionSettings> settings;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::attribution_proxy
