/*
 * Turns a settings asset into a deferred factory for the analytics proxy. Deserialize has to run
 * before composition, which throws when no settings were read. The registrations at the end let
 * the settings registry create both classes.
 */
#include "app_analytics_proxy/contextprocessor/AppAnalyticsProxyContextProcessorScriptable.h"

#include <stdexcept>

#include "app_analytics_proxy/api/AppAnalyticsProxyFactory.h"
#include "engine/assets/SettingsReference.h"

namespace qmodules::app_analytics_proxy {

void AppAnalyticsProxyContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    settings = engine::assets::ReadSettingsReference<AppAnalyticsSettings>(fields, "settings");
}

void AppAnalyticsProxyContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    if (!settings) throw std::runtime_error("AppAnalyticsProxyContextProcessorScriptable has no settings");
    // Copied so that the factory holds its own values and needs neither this object nor the
    // settings when it runs. The token provider is looked up only at that moment.
    const AppAnalyticsConfiguration configuration = settings->Configuration();
    context.SetFactory<AppAnalyticsProxy>([configuration](service_locator::AbstractContext& c) {
        return AppAnalyticsProxyFactory::Create(configuration,
                                                c.Get<installation_token::InstallationTokenProvider>());
    });
}

}  // namespace qmodules::app_analytics_proxy

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::app_analytics_proxy::AppAnalyticsSettings);
ENGINE_REGISTER_SETTINGS_CLASS(qmodules::app_analytics_proxy::AppAnalyticsProxyContextProcessorScriptable);
