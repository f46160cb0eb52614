#pragma once
// The product-analytics proxy's composition asset: a deferred factory for ProductAnalyticsProxy over
// the context's InstallationTokenProvider and FlowTracker and the configuration of its settings.
#include <memory>

#include "product_analytics_proxy/configuration/ProductAnalyticsSettings.h"
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::product_analytics_proxy {

class ProductAnalyticsProxyContextProcessorScriptable final
    : public service_locator::ScriptableContextProcessor {
  public:
    // A key of a settings asset, or its fields inline; required.
    std::shared_ptr<ProductAnalyticsSettings> settings;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::product_analytics_proxy
