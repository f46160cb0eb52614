/*
 * Registers a deferred factory that builds the attribution proxy from a settings asset's
 * configuration and from the token provider and attribution library held by the context.
 * Deserialize has to supply the settings before composition, because ComposeDeferredSystems throws
 * without them. The registrations at the end make both classes known to the settings system.
 */
#include "attribution_proxy/contextprocessor/AttributionAnalyticsProxyContextProcessorScriptable.h"

#include <stdexcept>

#include "attribution_proxy/api/AttributionProxyFactory.h"
#include "engine/assets/SettingsReference.h"
#include "service_locator/api/RequireService.h"

namespace qmodules::attribution_proxy {

void AttributionAnalyticsProxyContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    settings = engine::assets::ReadSettingsReference<AttributionSettings>(fields, "settings");
}

void AttributionAnalyticsProxyContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    // Fails while the factory is being registered, so a missing settings asset is reported before
    // any proxy is requested.
    if (!settings)
        throw std::runtime_error("AttributionAnalyticsProxyContextProcessorScriptable has no settings");
    const AttributionConfiguration configuration = settings->Configuration();
    // The lambda holds its own copy of the configuration, so it needs neither this object nor the
    // settings asset when it runs later.
    context.SetFactory<AttributionProxy>([configuration](service_locator::AbstractContext& c) {
        auto tokenProvider = c.Get<installation_token::InstallationTokenProvider>();
        auto library = service_locator::RequireService<sdk::attribution::IAttributionSdk>(
            c, "AttributionProxy", "the attribution library");
        return AttributionProxyFactory::Create(configuration, std::move(tokenProvider), std::move(library));
    });
}

}  // namespace qmodules::attribution_proxy

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::attribution_proxy::AttributionSettings);
ENGINE_REGISTER_SETTINGS_CLASS(
    qmodules::attribution_proxy::AttributionAnalyticsProxyContextProcessorScriptable);
