#pragma once
// The analytics core's composition asset: a deferred factory for AnalyticsService over the
// context's FlowTracker and PersistentStorage and the configuration of its settings asset.
#include <memory>

#include "analytics_core/configuration/AnalyticsSettings.h"
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::analytics_core {

class AnalyticsCoreContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    // A key of a settings asset, or its fields inline; required.
    std::shared_ptr<AnalyticsSettings> settings;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::analytics_core
