#include "product_analytics_user_properties/api/ProductAnalyticsUserPropertiesProxy.h"

#include "engine/core/MainThread.h"
#include "sdk/product_analytics/IProductAnalyticsClient.h"

namespace qmodules::product_analytics_user_properties {

using sdk::product_analytics::RequireDefaultClient;

void ProductAnalyticsUserPropertiesProxy::SetUserProperty(const std::string& key, bool value) {
    RequireDefaultClient()->SetUserProperty(key, value);
}
void ProductAnalyticsUserPropertiesProxy::SetUserProperty(const std::string& key, double value) {
    RequireDefaultClient()->SetUserProperty(key, value);
}
void ProductAnalyticsUserPropertiesProxy::SetUserProperty(const std::string& key, float value) {
    RequireDefaultClient()->SetUserProperty(key, value);
}
void ProductAnalyticsUserPropertiesProxy::SetUserProperty(const std::string& key, std::int32_t value) {
    RequireDefaultClient()->SetUserProperty(key, value);
}
void ProductAnalyticsUserPropertiesProxy::SetUserProperty(const std::string& key, std::int64_t value) {
    RequireDefaultClient()->SetUserProperty(key, value);
}
void ProductAnalyticsUserPropertiesProxy::SetUserProperty(const std::string& key, const std::string& value) {
    RequireDefaultClient()->SetUserProperty(key, value);
}
void ProductAnalyticsUserPropertiesProxy::RemoveUserProperty(const std::string& key) {
    ENGINE_ASSERT_MAIN_THREAD();
    RequireDefaultClient()->UnsetUserProperty(key);
}

}  // namespace qmodules::product_analytics_user_properties
