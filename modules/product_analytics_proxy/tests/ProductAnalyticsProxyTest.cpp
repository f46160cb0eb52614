/*
 * Checks the proxy against a recording client: the tests drive it directly, through the flow
 * tracker, through the analytics service or through the composition context, then compare the
 * calls the client received. Arguments are compared as exact JSON text, so names, kinds and order
 * of fields all count. Log lines are checked where they are the visible effect, as for a dropped
 * event or a disposal.
 */
#include <gtest/gtest.h>

#include "analytics_core/api/AnalyticsServiceFactory.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/log/DebugLog.h"
#include "module_testkit/InstallationTokens.h"
#include "product_analytics_proxy/api/ProductAnalyticsProxyFactory.h"
#include "product_analytics_proxy/contextprocessor/ProductAnalyticsProxyContextProcessorScriptable.h"
#include "sdk/product_analytics/ProductAnalyticsClient.h"
#include "sdk/recording/RecordedCalls.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::product_analytics_proxy;
using analyticstest::LogCapture;
using analyticstest::StoreRig;
using qmodules::analytics_core::AnalyticsEventData;
using qmodules::analytics_core::ConsumerType;
using qmodules::analytics_core::ProxyAnalyticsEventData;
using sdk::product_analytics::ScopedDefaultClient;
using Names = std::vector<std::string>;

namespace {

// The application pauses (true) or resumes (false): the flow tracker's fan-out, awaited.
void Pause(analyticstest::StoreRig& rig, bool paused = true) {
    // Awaiting the fan-out means the subscribers' pause handlers have finished on return, so a
    // test can count uploads right away.
    auto fanOut = rig.flowTracker->HandlePauseInterruption(paused);
    rig.Await(fanOut);
}

// Members are built in declaration order and destroyed in reverse, so the log capture is there
// before the rig and the client and outlasts both. The client is shared by all proxies a test
// makes, and its recorded calls add up within that test.
class ProductAnalyticsProxyTest : public ::testing::Test {
  protected:
    std::shared_ptr<ProductAnalyticsProxy> MakeProxy(ProductAnalyticsConfiguration configuration = {}) {
        // An empty key is replaced by a fixed one, which lets tests pass a default configuration
        // and still know what initialize receives.
        if (configuration.apiKey.empty()) configuration.apiKey = "test-api-key";
        return ProductAnalyticsProxyFactory::Create(configuration, module_testkit::MakeTokenProvider(),
                                                    rig.flowTracker);
    }
    // The index picks one of the recorded calls of that name: 0 is the first and -1 the latest.
    std::string Args(const std::string& call, int index = 0) {
        return sdk::recording::ArgumentsOf(client->Recorder(), call, index);
    }

    LogCapture log;
    StoreRig rig;
    ScopedDefaultClient client;
};

}  // namespace

TEST_F(ProductAnalyticsProxyTest, Hello) {
    // Initialize starts the library's default client with the token as the user id; events follow.
    auto proxy = MakeProxy();
    proxy->Initialize();
    AnalyticsEventData event("LAUNCH_SESSION_COMPLETED");
    event.AddParameter("session_time", 42);
    proxy->TrackEvent(ProxyAnalyticsEventData(event));

    // Comparing the whole list pins the order of the setup calls and also shows that nothing else
    // reached the client.
    EXPECT_EQ(sdk::recording::CallNames(client->Recorder()),
              (Names{"enableLogging", "initialize", "setTrackingOptions", "logEvent"}));
    EXPECT_EQ(Args("initialize"),
              "{\"apiKey\":\"test-api-key\",\"userId\":\"" + module_testkit::kTestToken + "\"}");
    EXPECT_EQ(Args("logEvent"),
              "{\"eventType\":\"LAUNCH_SESSION_COMPLETED\",\"eventProperties\":{\"session_time\":42}}");
    EXPECT_TRUE(log.Has("INFO ProductAnalyticsProxy: ProductAnalytics Proxy initialized"));
    EXPECT_EQ(proxy->GetConsumerType(), ConsumerType::ProductAnalytics);
    proxy->Dispose();
}

// Each case holds the country flag, the carrier flag and the expected text. With country false and
// carrier true, disableCountry becomes true and disableCarrier stays false.
TEST_F(ProductAnalyticsProxyTest, TrackingOptionsAreTheNegatedFlagsCountryFirst) {
    const std::vector<std::tuple<bool, bool, std::string>> cases = {
        {true, true, "{\"disableCountry\":false,\"disableCarrier\":false}"},
        {false, true, "{\"disableCountry\":true,\"disableCarrier\":false}"},
        {true, false, "{\"disableCountry\":false,\"disableCarrier\":true}"},
    };
    for (const auto& [country, carrier, options] : cases) {
        ProductAnalyticsConfiguration configuration;
        configuration.isCountryTracked = country;
        configuration.isCarrierTracked = carrier;
        // A fresh proxy is needed for each case, because a second Initialize on the same one only
        // warns and would leave the earlier options in place.
        auto proxy = MakeProxy(configuration);
        proxy->Initialize();
        // The recorder still holds the calls of earlier cases, so the latest one is read.
        EXPECT_EQ(Args("setTrackingOptions", -1), options);
        EXPECT_EQ(Args("enableLogging", -1), "{\"enabled\":true}");
        proxy->Dispose();
    }
}

// One event carries a parameter of each listed kind, added in an order that is not alphabetical,
// so a sorted or stringified result would not match the expected text.
TEST_F(ProductAnalyticsProxyTest, EventPropertiesKeepTheirKindsAndOrder) {
    auto proxy = MakeProxy();
    proxy->Initialize();
    AnalyticsEventData event("E");
    event.AddParameter("text", std::string("a"));
    event.AddParameter("int", 7);
    // 2 to the power 40 is 1099511627776, too large for 32 bits, so narrowing on the way to the
    // client would show.
    event.AddParameter("long", std::int64_t{1} << 40);
    event.AddParameter("double", 1.5);
    event.AddParameter("flag", true);
    // Takes the separate null branch of the conversion and must arrive as a JSON null, not be left
    // out.
    event.AddParameter("none", qmodules::analytics_core::ParameterValue(nullptr));
    event.AddParameter("object", nlohmann::ordered_json{{"x", 1}});
    proxy->TrackEvent(ProxyAnalyticsEventData(event));
    proxy->TrackEvent(ProxyAnalyticsEventData(AnalyticsEventData("BARE")));
    EXPECT_EQ(Args("logEvent", 0),
              "{\"eventType\":\"E\",\"eventProperties\":{\"text\":\"a\",\"int\":7,\"long\":1099511627776,"
              "\"double\":1.5,\"flag\":true,\"none\":null,\"object\":{\"x\":1}}}");
    // An event without parameters takes the library's call without properties.
    EXPECT_EQ(Args("logEvent", 1), "{\"eventType\":\"BARE\"}");
    proxy->Dispose();
}

// The resume comes first, while no upload has been recorded, so the single upload counted later
// can only come from the pause.
TEST_F(ProductAnalyticsProxyTest, PausesUploadAndResumesDoNothing) {
    auto proxy = MakeProxy();
    proxy->Initialize();
    Pause(rig, false);
    EXPECT_TRUE(client->Recorder().Calls("uploadEvents").empty());
    EXPECT_FALSE(log.Has("Uploaded events on pause"));
    Pause(rig, true);
    EXPECT_EQ(client->Recorder().Calls("uploadEvents").size(), 1u);
    EXPECT_TRUE(log.Has("INFO ProductAnalyticsProxy: Uploaded events on pause"));

    proxy->Dispose();
    // With the subscription ended, this pause no longer reaches the proxy and the count stays at
    // 1.
    Pause(rig, true);
    EXPECT_EQ(client->Recorder().Calls("uploadEvents").size(), 1u);
    EXPECT_TRUE(log.Has("INFO ProductAnalyticsProxy: Disposed ProductAnalyticsProxy"));
}

// Covers two ways of not being started: Initialize was never called, or it failed. The shared
// recorder must be empty after both.
TEST_F(ProductAnalyticsProxyTest, WithoutStartNothingReachesTheLibrary) {
    auto proxy = MakeProxy();
    proxy->TrackEvent(ProxyAnalyticsEventData(AnalyticsEventData("EARLY")));
    EXPECT_TRUE(log.Has(
        "WARN ProductAnalyticsProxy: ProductAnalytics Proxy is not initialized, event EARLY is dropped"));
    proxy->Dispose();  // disposes nothing, still logs
    EXPECT_TRUE(log.Has("INFO ProductAnalyticsProxy: Disposed ProductAnalyticsProxy"));

    // The false argument gives a provider whose token cannot be read yet. The settings are left at
    // their defaults, since the token is read before the API key is used.
    auto noToken = ProductAnalyticsProxyFactory::Create(
        {}, module_testkit::MakeTokenProvider(module_testkit::kTestToken, false), rig.flowTracker);
    EXPECT_THROW(noToken->Initialize(), std::logic_error);
    EXPECT_FALSE(noToken->IsInitialized());
    // Not even enableLogging was recorded, which shows that the token is read before the first
    // call on the client.
    EXPECT_TRUE(client->Recorder().Calls().empty());
}

// Three events go through the service, and two should arrive, in the order they were tracked.
TEST_F(ProductAnalyticsProxyTest, RegisteredWithTheAnalyticsServiceItReceivesProductAnalyticsEvents) {
    auto proxy = MakeProxy();
    proxy->Initialize();
    auto service = qmodules::analytics_core::AnalyticsServiceFactory::Create(rig.flowTracker, rig.store, {});
    service->Initialize();
    AnalyticsEventData queued("LAUNCH_FIRST_TIME");
    // Tracked before the service has been given any proxy; it must be held and delivered once
    // composition completes.
    service->TrackEvent(queued, ConsumerType::ProductAnalytics);
    auto composition = service->CompleteCompositionAsync({proxy});
    rig.Await(composition);
    composition.GetResult();
    // Addressed to another consumer, so this proxy must not see it, while the next event, sent to
    // All, must arrive.
    service->TrackEvent(AnalyticsEventData("ATTRIBUTION_ONLY"), ConsumerType::Attribution);
    service->TrackEvent(AnalyticsEventData("LAUNCH_SESSION_STARTED"), ConsumerType::All);

    Names delivered;
    for (const auto& call : client->Recorder().Calls("logEvent"))
        delivered.push_back(call.Arguments["eventType"].get<std::string>());
    EXPECT_EQ(delivered, (Names{"LAUNCH_FIRST_TIME", "LAUNCH_SESSION_STARTED"}));
    proxy->Dispose();
}

// Follows the real wiring, from the settings asset loaded by name to a started proxy, then checks
// what settings without a key do.
TEST(ProductAnalyticsProxyContextProcessor, ComposesTheProxyFromTheShippedSettings) {
    StoreRig rig;
    ScopedDefaultClient client;
    auto processor = std::dynamic_pointer_cast<ProductAnalyticsProxyContextProcessorScriptable>(
        engine::assets::SettingsRegistry::Instance().Load("ProductAnalyticsProxyContextProcessorScriptable"));
    // A fatal check, because the lines below dereference both the processor and its settings.
    ASSERT_TRUE(processor && processor->settings);
    EXPECT_FALSE(processor->settings->Configuration().ApiKey().empty());
    EXPECT_TRUE(processor->settings->Configuration().IsLoggingEnabled());

    qmodules::service_locator::ServiceLocatorContext context;
    // The token provider and the flow tracker are the proxy's two required dependencies; its
    // constructor throws if either is null.
    context.Set(module_testkit::MakeTokenProvider());
    context.Set(rig.flowTracker);
    processor->PrefillContext(context);
    context.CompleteComposition();
    auto proxy = context.Get<ProductAnalyticsProxy>();
    ASSERT_TRUE(proxy);
    proxy->Initialize();
    // Compared with the loaded settings, not a literal, so the shipped key can change without
    // touching the test.
    EXPECT_EQ(client->Recorder().Calls("initialize")[0].Arguments["apiKey"],
              processor->settings->Configuration().ApiKey());
    proxy->Dispose();

    // Settings without an API key say so in the debug log; the logging switch reads true anyway.
    engine::log::ScopedLogCapture debugLog;
    // The capture is already open because the error is written while the settings load. The
    // configuration names only the logging switch, so both tracking flags must keep their default
    // of true, and IsLoggingEnabled must ignore the stored false.
    auto bare = engine::assets::SettingsRegistry::Instance().Create(
        {{"class", "ProductAnalyticsSettings"}, {"configuration", {{"isLoggingEnabled", false}}}});
    auto settings = std::dynamic_pointer_cast<ProductAnalyticsSettings>(bare);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(debugLog.Contains(engine::log::LogType::Error, "API key is not set"));
    EXPECT_TRUE(settings->Configuration().IsLoggingEnabled());
    EXPECT_TRUE(settings->Configuration().IsCountryTracked() && settings->Configuration().IsCarrierTracked());
}
