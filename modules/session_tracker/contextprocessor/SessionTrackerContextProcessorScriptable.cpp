/*
 * Reads the tracker's settings reference and registers a factory that builds the tracker when it
 * is first needed.
 */
#include "session_tracker/contextprocessor/SessionTrackerContextProcessorScriptable.h"

#include <stdexcept>

#include "engine/assets/SettingsReference.h"
#include "session_tracker/api/SessionTrackerFactory.h"

namespace qmodules::session_tracker {

void SessionTrackerContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    settings = engine::assets::ReadSettingsReference<SessionTrackerSettings>(fields, "settings");
}

void SessionTrackerContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    // Fails while the context is being filled, before any factory is registered.
    if (!settings) throw std::runtime_error("SessionTrackerContextProcessorScriptable has no settings");
    const SessionTrackerConfiguration configuration = settings->Configuration();
    // The configuration is captured by copy, so the factory needs neither this asset nor its
    // settings later. FlowTracker is looked up only when the factory runs, so it may be registered
    // afterwards.
    context.SetFactory<SessionTracker>([configuration](service_locator::AbstractContext& c) {
        return SessionTrackerFactory::Create(c.Get<application_flow_tracker::FlowTracker>(), configuration);
    });
}

}  // namespace qmodules::session_tracker

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::session_tracker::SessionTrackerSettings);
ENGINE_REGISTER_SETTINGS_CLASS(qmodules::session_tracker::SessionTrackerContextProcessorScriptable);
