#pragma once
// Consent analytics' composition asset: a deferred factory for ConsentAnalytics over the context's
// ConsentManager and AnalyticsService. Nothing attaches it to the manager.
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::analytics_session_consent {

class ConsentAnalyticsContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    bool isLoggingEnabled = false;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::analytics_session_consent
