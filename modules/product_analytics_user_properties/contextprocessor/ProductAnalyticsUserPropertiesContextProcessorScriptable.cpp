/*
 * Puts the user-properties proxy into the service context while immediate systems are composed,
 * and registers this asset class with the engine's settings, from which the test loads it by its
 * short class name.
 */
#include "product_analytics_user_properties/contextprocessor/ProductAnalyticsUserPropertiesContextProcessorScriptable.h"

#include "product_analytics_user_properties/api/ProductAnalyticsUserPropertiesProxy.h"

namespace qmodules::product_analytics_user_properties {

void ProductAnalyticsUserPropertiesContextProcessorScriptable::ComposeImmediateSystems(
    service_locator::ServiceLocatorContext& context) {
    // Stored under the concrete proxy type, so a lookup names that type, as the test's Get does.
    context.Set<ProductAnalyticsUserPropertiesProxy>(ProductAnalyticsUserPropertiesProxyFactory::Create());
}

}  // namespace qmodules::product_analytics_user_properties

ENGINE_REGISTER_SETTINGS_CLASS(
    qmodules::product_analytics_user_properties::ProductAnalyticsUserPropertiesContextProcessorScriptable);
