/*
 * Turns the settings asset into a registered factory for the proxy. Deserialize must have filled
 * `settings` before ComposeDeferredSystems runs, and the proxy itself is built only when the
 * context calls the factory.
 */
#include "product_analytics_proxy/contextprocessor/ProductAnalyticsProxyContextProcessorScriptable.h"

#include <stdexcept>

#include "engine/assets/SettingsReference.h"
#include "product_analytics_proxy/api/ProductAnalyticsProxyFactory.h"

namespace qmodules::product_analytics_proxy {

void ProductAnalyticsProxyContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    settings = engine::assets::ReadSettingsReference<ProductAnalyticsSettings>(fields, "settings");
}

void ProductAnalyticsProxyContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    // Fails during composition instead of when the proxy is first requested.
    if (!settings)
        throw std::runtime_error("ProductAnalyticsProxyContextProcessorScriptable has no settings");
    // A copy, which the lambda then captures, so the factory depends on neither this processor nor
    // the settings object staying alive.
    const ProductAnalyticsConfiguration configuration = settings->Configuration();
    context.SetFactory<ProductAnalyticsProxy>([configuration](service_locator::AbstractContext& c) {
        // Looked up when the factory runs, not when it is registered.
        auto installationToken = c.Get<installation_token::InstallationTokenProvider>();
        auto flowTracker = c.Get<application_flow_tracker::FlowTracker>();
        return ProductAnalyticsProxyFactory::Create(configuration, std::move(installationToken),
                                                    std::move(flowTracker));
    });
}

}  // namespace qmodules::product_analytics_proxy

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::product_analytics_proxy::ProductAnalyticsSettings);
ENGINE_REGISTER_SETTINGS_CLASS(
    qmodules::product_analytics_proxy::ProductAnalyticsProxyContextProcessorScriptable);
