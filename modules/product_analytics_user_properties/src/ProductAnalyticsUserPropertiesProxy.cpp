/*
 * Forwards user-property changes to the product-analytics client and keeps nothing itself. The
 * default client is asked for on each call instead of being cached, so a client installed later,
 * such as a test's ScopedDefaultClient, receives the calls that follow.
 */
#include "product_analytics_user_properties/api/ProductAnalyticsUserPropertiesProxy.h"

#include "engine/core/MainThread.h"
#include "sdk/product_analytics/ProductAnalyticsClient.h"

namespace qmodules::product_analytics_user_properties {

using sdk::product_analytics::GetDefaultClient;

// The setters share one body but cannot be merged: the static type of the value picks the client's
// overload, and with it the recorded type.
void ProductAnalyticsUserPropertiesProxy::SetUserProperty(const std::string& key, bool value) {
    GetDefaultClient()->SetUserProperty(key, value);
}
void ProductAnalyticsUserPropertiesProxy::SetUserProperty(const std::string& key, double value) {
    GetDefaultClient()->SetUserProperty(key, value);
}
// Passed on as a float; widened to double, 2.5f would be recorded as double instead of float.
void ProductAnalyticsUserPropertiesProxy::SetUserProperty(const std::string& key, float value) {
    GetDefaultClient()->SetUserProperty(key, value);
}
void ProductAnalyticsUserPropertiesProxy::SetUserProperty(const std::string& key, std::int32_t value) {
    GetDefaultClient()->SetUserProperty(key, value);
}
void ProductAnalyticsUserPropertiesProxy::SetUserProperty(const std::string& key, std::int64_t value) {
    GetDefaultClient()->SetUserProperty(key, value);
}
void ProductAnalyticsUserPropertiesProxy::SetUserProperty(const std::string& key, const std::string& value) {
    GetDefaultClient()->SetUserProperty(key, value);
}
void ProductAnalyticsUserPropertiesProxy::RemoveUserProperty(const std::string& key) {
    ENGINE_ASSERT_MAIN_THREAD();
    GetDefaultClient()->UnsetUserProperty(key);
}

}  // namespace qmodules::product_analytics_user_properties
