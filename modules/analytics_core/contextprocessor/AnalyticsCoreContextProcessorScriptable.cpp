/*
 * Reads a reference to the analytics settings and registers a factory that builds the
 * AnalyticsService from them. Deserialize has to supply the settings before the deferred systems
 * are composed.
 */
#include "analytics_core/contextprocessor/AnalyticsCoreContextProcessorScriptable.h"

#include <stdexcept>

#include "analytics_core/api/AnalyticsServiceFactory.h"
#include "engine/assets/SettingsReference.h"

namespace qmodules::analytics_core {

void AnalyticsCoreContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    settings = engine::assets::ReadSettingsReference<AnalyticsSettings>(fields, "settings");
}

void AnalyticsCoreContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    // Missing settings fail here, during composition, and not later when the service is first
    // requested.
    if (!settings) throw std::runtime_error("AnalyticsCoreContextProcessorScriptable has no settings");
    // The lambda keeps its own copy of the configuration, so it needs neither this processor nor
    // the settings when it runs.
    const AnalyticsConfiguration configuration = settings->Configuration();
    context.SetFactory<AnalyticsService>([configuration](service_locator::AbstractContext& c) {
        auto flowTracker = c.Get<application_flow_tracker::FlowTracker>();
        auto persistentStorage = c.Get<persistent_storage::PersistentStorage>();
        return AnalyticsServiceFactory::Create(std::move(flowTracker), std::move(persistentStorage),
                                               configuration);
    });
}

}  // namespace qmodules::analytics_core

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::analytics_core::AnalyticsSettings);
ENGINE_REGISTER_SETTINGS_CLASS(qmodules::analytics_core::AnalyticsCoreContextProcessorScriptable);
