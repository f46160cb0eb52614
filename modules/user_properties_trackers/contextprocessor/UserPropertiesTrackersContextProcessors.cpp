/*
 * Turns two settings assets into deferred factories, one for each user-properties tracker. A
 * processor reads its logging flag from the asset's JSON fields, then puts a factory into the
 * service locator context; the tracker itself is built when that factory runs and fetches the
 * services it needs from the context passed to it. Deserialize has to run before
 * ComposeDeferredSystems, since the flag is copied at registration. The factories only build:
 * calling Initialize is left to whoever gets the tracker.
 */
#include "user_properties_trackers/api/CommonUserPropertiesTracker.h"
#include "user_properties_trackers/api/SessionUserPropertiesTracker.h"
#include "user_properties_trackers/contextprocessor/CommonUserPropertiesContextProcessorScriptable.h"
#include "user_properties_trackers/contextprocessor/SessionUserPropertiesTrackerContextProcessorScriptable.h"

namespace qmodules::user_properties_trackers {

void CommonUserPropertiesContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void CommonUserPropertiesContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    // The flag is captured by value, so the factory does not refer back to this asset and a later
    // change of isLoggingEnabled does not reach it.
    context.SetFactory<CommonUserPropertiesTracker>([logging = isLoggingEnabled](
                                                        service_locator::AbstractContext& c) {
        // Fetched when the factory runs, not at registration, so these services may enter the
        // context after this processor.
        auto userPropertiesService = c.Get<user_properties::UserPropertiesService>();
        auto storageHandler = c.Get<user_properties::UserPropertiesStorageHandler>();
        auto installationTokenProvider = c.Get<installation_token::InstallationTokenProvider>();
        auto attributionProxy = c.Get<attribution_proxy::AttributionProxy>();
        auto consentManager = c.Get<consent::ConsentManager>();
        return CommonUserPropertiesTrackerFactory::Create(
            std::move(userPropertiesService), std::move(storageHandler), std::move(installationTokenProvider),
            std::move(attributionProxy), std::move(consentManager), logging);
    });
}

void SessionUserPropertiesTrackerContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void SessionUserPropertiesTrackerContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    context.SetFactory<SessionUserPropertiesTracker>(
        [logging = isLoggingEnabled](service_locator::AbstractContext& c) {
            auto userPropertiesService = c.Get<user_properties::UserPropertiesService>();
            auto storageHandler = c.Get<user_properties::UserPropertiesStorageHandler>();
            auto sessionTracker = c.Get<session_tracker::SessionTracker>();
            auto analyticsService = c.Get<analytics_core::AnalyticsService>();
            // The session tracker and the user-properties service must not be null here, or the
            // constructor throws std::invalid_argument.
            return SessionUserPropertiesTrackerFactory::Create(
                std::move(sessionTracker), std::move(userPropertiesService), std::move(storageHandler),
                std::move(analyticsService), logging);
        });
}

}  // namespace qmodules::user_properties_trackers

ENGINE_REGISTER_SETTINGS_CLASS(
    qmodules::user_properties_trackers::CommonUserPropertiesContextProcessorScriptable);
ENGINE_REGISTER_SETTINGS_CLASS(
    qmodules::user_properties_trackers::SessionUserPropertiesTrackerContextProcessorScriptable);
