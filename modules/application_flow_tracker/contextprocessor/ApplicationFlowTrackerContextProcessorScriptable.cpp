/*
 * Reads the logging switch from the asset's fields and, at composition, registers a finished
 * FlowTracker rather than a factory. Deserialize has to come first.
 */
#include "application_flow_tracker/contextprocessor/ApplicationFlowTrackerContextProcessorScriptable.h"

#include "application_flow_tracker/api/FlowTrackerFactory.h"

namespace qmodules::application_flow_tracker {

void ApplicationFlowTrackerContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void ApplicationFlowTrackerContextProcessorScriptable::ComposeImmediateSystems(
    service_locator::ServiceLocatorContext& context) {
    // The tracker takes the switch by value, so changing the field later does not affect it.
    context.Set<FlowTracker>(FlowTrackerFactory::Create(isLoggingEnabled));
}

}  // namespace qmodules::application_flow_tracker

ENGINE_REGISTER_SETTINGS_CLASS(
    qmodules::application_flow_tracker::ApplicationFlowTrackerContextProcessorScriptable);
