#pragma once
// The app-analytics proxy's composition asset: a deferred factory for AppAnalyticsProxy over the
// context's InstallationTokenProvider and the configuration of its settings.
#include <memory>

#include "app_analytics_proxy/configuration/AppAnalyticsSettings.h"
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::app_analytics_proxy {

class AppAnalyticsProxyContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    // A key of a settings asset, or its fields inline; required.
    std::shared_ptr<AppAnalyticsSettings> settings;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::app_analytics_proxy
