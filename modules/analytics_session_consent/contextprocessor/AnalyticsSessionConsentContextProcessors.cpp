/*
 * Registers two settings classes whose processors add a deferred factory to a service locator
 * context. Deserialize fills the logging flag from the asset's fields, and ComposeDeferredSystems
 * then copies that flag into a lambda. The lambda takes the dependencies from the context it is
 * handed and passes them to the matching Create function. The built object is returned without a
 * call to Initialize, so it reports nothing until some caller attaches it.
 */
#include "analytics_session_consent/api/ConsentAnalytics.h"
#include "analytics_session_consent/api/SessionAnalytics.h"
#include "analytics_session_consent/contextprocessor/ConsentAnalyticsContextProcessorScriptable.h"
#include "analytics_session_consent/contextprocessor/SessionAnalyticsContextProcessorScriptable.h"

namespace qmodules::analytics_session_consent {

void SessionAnalyticsContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void SessionAnalyticsContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    // The flag is copied when the factory is set, so the factory holds no reference to this
    // processor, and a later change to the member does not reach it.
    context.SetFactory<SessionAnalytics>([logging = isLoggingEnabled](service_locator::AbstractContext& c) {
        auto analyticsService = c.Get<analytics_core::AnalyticsService>();
        auto sessionTracker = c.Get<session_tracker::SessionTracker>();
        return SessionAnalyticsFactory::Create(std::move(sessionTracker), std::move(analyticsService),
                                               logging);
    });
}

void ConsentAnalyticsContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void ConsentAnalyticsContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    context.SetFactory<ConsentAnalytics>([logging = isLoggingEnabled](service_locator::AbstractContext& c) {
        auto consentManager = c.Get<consent::ConsentManager>();
        auto analyticsService = c.Get<analytics_core::AnalyticsService>();
        return ConsentAnalyticsFactory::Create(std::move(consentManager), std::move(analyticsService),
                                               logging);
    });
}

}  // namespace qmodules::analytics_session_consent

ENGINE_REGISTER_SETTINGS_CLASS(
    qmodules::analytics_session_consent::SessionAnalyticsContextProcessorScriptable);
ENGINE_REGISTER_SETTINGS_CLASS(
    qmodules::analytics_session_consent::ConsentAnalyticsContextProcessorScriptable);
