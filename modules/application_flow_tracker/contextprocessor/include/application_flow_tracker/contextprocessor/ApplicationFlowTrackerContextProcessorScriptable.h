#pragma once
// The flow tracker's composition asset: registers a ready FlowTracker (the bootstrap initialises
// it). Its one field is the tracker's logging switch.
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::application_flow_tracker {

class ApplicationFlowTrackerContextProcessorScriptable final
    : public service_locator::ScriptableContextProcessor {
  public:
    bool isLoggingEnabled = true;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeImmediateSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::application_flow_tracker
