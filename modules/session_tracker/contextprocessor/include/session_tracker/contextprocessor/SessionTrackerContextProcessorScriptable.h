#pragma once
// The session tracker's composition asset: a deferred factory for SessionTracker over the context's
// FlowTracker and the configuration of its settings asset.
#include <memory>

#include "service_locator/api/ScriptableContextProcessor.h"
#include "session_tracker/configuration/SessionTrackerSettings.h"

namespace qmodules::session_tracker {

class SessionTrackerContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    // A key of a settings asset, or its fields inline; required.
    std::shared_ptr<SessionTrackerSettings> settings;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::session_tracker
