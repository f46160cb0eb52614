#pragma once
// Session analytics' composition asset: a deferred factory for SessionAnalytics over the context's
// AnalyticsService and SessionTracker.
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::analytics_session_consent {

class SessionAnalyticsContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    bool isLoggingEnabled = false;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::analytics_session_consent
