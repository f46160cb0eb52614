/*
 * Checks what the analytics library receives when properties go through the proxy, either directly
 * or by way of the user-properties service. A ScopedDefaultClient is created before the first
 * call, so the proxy's lookups of the default client find it, and its recorder keeps the calls.
 * Received turns that record into short strings, which the tests compare in order.
 */
#include <gtest/gtest.h>

#include "analytics_core/testing/AnalyticsTestRig.h"
#include "engine/assets/SettingsAsset.h"
#include "product_analytics_user_properties/api/ProductAnalyticsUserPropertiesProxy.h"
#include "product_analytics_user_properties/contextprocessor/ProductAnalyticsUserPropertiesContextProcessorScriptable.h"
#include "sdk/product_analytics/ProductAnalyticsClient.h"
#include "service_locator/api/ServiceLocatorContext.h"
#include "user_properties/api/UserPropertiesServiceFactory.h"
#include "user_properties/api/UserPropertiesStorageHandlerFactory.h"

using namespace qmodules::product_analytics_user_properties;
using sdk::product_analytics::ScopedDefaultClient;
using Names = std::vector<std::string>;

namespace {
// "<key>:<type>=<value>" of each user-property call the library received.
Names Received(sdk::product_analytics::ProductAnalyticsClient& client) {
    Names seen;
    for (const auto& call : client.Recorder().Calls()) {
        // Other recorded calls are skipped, so the expected lists hold only sets and unsets.
        if (call.Name == "setUserProperty") {
            // The value is printed as JSON, so text keeps its quotes (s:string="x") while numbers
            // and booleans have none.
            seen.push_back(call.Arguments["key"].get<std::string>() + ":" +
                           call.Arguments["type"].get<std::string>() + "=" + call.Arguments["value"].dump());
        } else if (call.Name == "unsetUserProperty") {
            seen.push_back(call.Arguments["key"].get<std::string>() + ":unset");
        }
    }
    return seen;
}
}  // namespace

TEST(ProductAnalyticsUserPropertiesProxy, Hello) {
    // Each user property reaches the library's default client with its own type.
    ScopedDefaultClient client;
    ProductAnalyticsUserPropertiesProxy proxy;
    // A plain 3 is an int and picks the 32-bit overload, hence the recorded type int.
    proxy.SetUserProperty("session", 3);
    proxy.RemoveUserProperty("session");
    EXPECT_EQ(Received(*client), (Names{"session:int=3", "session:unset"}));
}

TEST(ProductAnalyticsUserPropertiesProxy, EveryTypeKeepsItsTypeAndTextLiteralsAreText) {
    ScopedDefaultClient client;
    ProductAnalyticsUserPropertiesProxy proxy;
    qmodules::user_properties::IUserPropertiesProxy& asInterface = proxy;
    proxy.SetUserProperty("b", false);
    proxy.SetUserProperty("d", 0.5);
    proxy.SetUserProperty("f", 2.5f);
    proxy.SetUserProperty("i", std::int32_t{-4});
    // Above the 32-bit maximum of 2147483647, so a narrowing on the way would change the recorded
    // number.
    proxy.SetUserProperty("l", std::int64_t{5'000'000'000});
    proxy.SetUserProperty("s", std::string("x"));
    // A literal is a const char*, which overload resolution would sooner turn into a bool than a
    // std::string; the expected string type shows that text stays text.
    proxy.SetUserProperty("install_parameters_updated", "2024-05-01");
    // The same check through the base class, where the proxy's own overload set is not what the
    // compiler searches.
    asInterface.SetUserProperty("through_interface", "text");
    EXPECT_EQ(Received(*client),
              (Names{"b:bool=false", "d:double=0.5", "f:float=2.5", "i:int=-4", "l:long=5000000000",
                     "s:string=\"x\"", "install_parameters_updated:string=\"2024-05-01\"",
                     "through_interface:string=\"text\""}));
}

TEST(ProductAnalyticsUserPropertiesProxy, TheShippedAssetRegistersAReadyProxyThatTheServiceReplaysTo) {
    ScopedDefaultClient client;
    // The cast gives null when the loaded asset is of another class, which the assertion below
    // then reports.
    auto processor = std::dynamic_pointer_cast<ProductAnalyticsUserPropertiesContextProcessorScriptable>(
        engine::assets::SettingsRegistry::Instance().Load(
            "ProductAnalyticsUserPropertiesContextProcessorScriptable"));
    ASSERT_TRUE(processor);
    qmodules::service_locator::ServiceLocatorContext context;
    processor->PrefillContext(context);
    auto proxy = context.Get<ProductAnalyticsUserPropertiesProxy>();  // a ready instance, before composition
    ASSERT_TRUE(proxy);

    analyticstest::StoreRig rig;
    auto handler = qmodules::user_properties::UserPropertiesStorageHandlerFactory::Create(
        rig.store, rig.flowTracker, {});
    auto service = qmodules::user_properties::UserPropertiesServiceFactory::Create(handler, {});
    // Both values are set before the service knows the proxy, so they can reach the client only by
    // the replay in Initialize.
    service->SetUserProperty("time_spent_in_game", 10.5f);
    service->SetUserProperty("session", 2);
    service->Initialize({proxy});
    // Set after Initialize, so it goes straight on; session thus appears twice, first as int 2 and
    // then as a string.
    service->SetUserProperty("session", "three");
    EXPECT_EQ(Received(*client),
              (Names{"time_spent_in_game:float=10.5", "session:int=2", "session:string=\"three\""}));
}
