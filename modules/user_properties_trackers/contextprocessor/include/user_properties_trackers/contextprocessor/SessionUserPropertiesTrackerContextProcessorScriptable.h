#pragma once
// The Session tracker's composition asset: a deferred factory for SessionUserPropertiesTracker over
// the context's UserPropertiesService, UserPropertiesStorageHandler, SessionTracker and
// AnalyticsService, in that order.
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::user_properties_trackers {

class SessionUserPropertiesTrackerContextProcessorScriptable final
    : public service_locator::ScriptableContextProcessor {
  public:
    bool isLoggingEnabled = false;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::user_properties_trackers
