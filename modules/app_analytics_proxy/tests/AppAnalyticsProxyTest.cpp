/*
 * Checks AppAnalyticsProxy against a recording client that is the library's default during each
 * fixture test. MakeProxy builds a proxy over a test token provider, Initialize runs the loop
 * until the asynchronous start is done, and Logged returns the recorded arguments of one logEvent
 * call as JSON text. The comparisons are with exact text, so the order and kind of parameters
 * count. Scripted dependency results and injected failures lead into the unavailable and throwing
 * paths, and the last test composes the proxy from its shipped asset without the fixture.
 */
#include <gtest/gtest.h>

#include <thread>

#include "analytics_core/testing/AnalyticsTestRig.h"
#include "app_analytics_proxy/api/AppAnalyticsProxyFactory.h"
#include "app_analytics_proxy/contextprocessor/AppAnalyticsProxyContextProcessorScriptable.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/testing/TestLoop.h"
#include "module_testkit/InstallationTokens.h"
#include "sdk/app_analytics/AppAnalyticsClient.h"
#include "sdk/recording/RecordedCalls.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::app_analytics_proxy;
using analyticstest::LogCapture;
using qmodules::analytics_core::AnalyticsEventData;
using qmodules::analytics_core::ParameterValue;
using qmodules::analytics_core::ProxyAnalyticsEventData;
using sdk::app_analytics::DependencyStatus;
using sdk::app_analytics::ScopedDefaultClient;
using Names = std::vector<std::string>;
using sdk::recording::ArgumentsOf;
using sdk::recording::CallNames;

namespace {

class AppAnalyticsProxyTest : public ::testing::Test {
  protected:
    std::shared_ptr<AppAnalyticsProxy> MakeProxy(bool collection = true) {
        AppAnalyticsConfiguration configuration;
        configuration.isAnalyticsCollectionEnabled = collection;
        return AppAnalyticsProxyFactory::Create(configuration, module_testkit::MakeTokenProvider());
    }
    void Initialize(AppAnalyticsProxy& proxy) {
        auto initialize = proxy.InitializeAsync();
        // InitializeAsync returns to the main thread before it finishes, so this thread has to
        // keep the loop running instead of blocking on the task. A failed ASSERT_TRUE leaves only
        // this helper, not the calling test.
        ASSERT_TRUE(loop.RunUntil([&] { return initialize.IsCompleted(); }));
        initialize.GetResult();
    }
    // The index counts logEvent calls from 0 in the order they were made; -1 picks the latest.
    std::string Logged(int index = 0) { return ArgumentsOf(client->Recorder(), "logEvent", index); }

    LogCapture log;
    engine::testkit::TestLoop loop;
    ScopedDefaultClient client;
};

}  // namespace

TEST_F(AppAnalyticsProxyTest, Hello) {
    // Once the library's dependencies are confirmed, collection and the user id are set; events
    // go over with their parameters converted to the library's kinds.
    auto proxy = MakeProxy();
    Initialize(*proxy);
    AnalyticsEventData event("ad_impression");
    event.AddParameter("value", 0.25);
    event.AddParameter("count", 2);
    proxy->TrackEvent(ProxyAnalyticsEventData(event));

    // The order matters: collection and user id may be set only once the dependency status is in.
    EXPECT_EQ(CallNames(client->Recorder()),
              (Names{"checkAndFixDependencies", "dependencyStatus", "setAnalyticsCollectionEnabled",
                     "setUserId", "logEvent"}));
    EXPECT_EQ(client->Recorder().Calls("setUserId")[0].Arguments["userId"], module_testkit::kTestToken);
    // The plain int 2 arrives as the library's "long", while 0.25 stays a double.
    EXPECT_EQ(Logged(),
              "{\"name\":\"ad_impression\",\"parameters\":[{\"name\":\"value\",\"double\":0.25},"
              "{\"name\":\"count\",\"long\":2}]}");
    EXPECT_TRUE(log.Has("INFO AppAnalyticsProxy: AppAnalytics Proxy initialized successfully"));
}

TEST_F(AppAnalyticsProxyTest, ConvertsEachParameterByItsKind) {
    struct Case {
        const char* name;
        ParameterValue value;
        std::string parameter;  // the library parameter, or "" when left out
        bool warns;
    };
    // 2^40 = 1099511627776 does not fit in 32 bits, so a narrowing on the way would show. The
    // object {"x":1} arrives as text, which is why its quotes are escaped in the record.
    const std::vector<Case> cases = {
        {"string", std::string("abc"), "{\"name\":\"p\",\"string\":\"abc\"}", false},
        {"64-bit integer", std::int64_t{1} << 40, "{\"name\":\"p\",\"long\":1099511627776}", false},
        {"32-bit integer", std::int32_t{7}, "{\"name\":\"p\",\"long\":7}", false},
        {"double", 2.5, "{\"name\":\"p\",\"double\":2.5}", false},
        {"true", true, "{\"name\":\"p\",\"string\":\"true\"}", false},
        {"false", false, "{\"name\":\"p\",\"string\":\"false\"}", false},
        {"null", nullptr, "", false},
        {"other object", nlohmann::ordered_json{{"x", 1}}, "{\"name\":\"p\",\"string\":\"{\\\"x\\\":1}\"}",
         true},
    };
    auto proxy = MakeProxy();
    Initialize(*proxy);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has looks through everything captured, so a warning left from one case would count for
        // the next.
        log.Clear();
        AnalyticsEventData event("E");
        event.AddParameter("p", c.value);
        proxy->TrackEvent(ProxyAnalyticsEventData(event));
        // For null the expected parameter is "", which makes the whole text end in
        // "parameters":[]: the list is still passed, just without an entry.
        EXPECT_EQ(Logged(-1), "{\"name\":\"E\",\"parameters\":[" + c.parameter + "]}");
        // Compared with the flag, not merely expected, so a warning for a supported kind fails as
        // well.
        EXPECT_EQ(
            log.Has("WARN AppAnalyticsProxy: Converting unsupported type object to string for parameter p"),
            c.warns);
    }
}

TEST_F(AppAnalyticsProxyTest,
       AnEventWithoutParametersIsLoggedByNameAndOneWithOnlyEmptyValuesWithAnEmptyList) {
    auto proxy = MakeProxy();
    Initialize(*proxy);
    proxy->TrackEvent(ProxyAnalyticsEventData(AnalyticsEventData("BARE")));
    AnalyticsEventData empty("EMPTY");
    // Two null parameters make the event non-empty, so it takes the list path, where both are left
    // out.
    empty.AddParameter("a", ParameterValue(nullptr));
    empty.AddParameter("b", ParameterValue(nullptr));
    proxy->TrackEvent(ProxyAnalyticsEventData(empty));
    EXPECT_EQ(Logged(0), "{\"name\":\"BARE\"}");
    EXPECT_EQ(Logged(1), "{\"name\":\"EMPTY\",\"parameters\":[]}");
}

TEST_F(AppAnalyticsProxyTest, TheLibraryIsConfiguredOnTheMainThreadAfterItsWorkerReports) {
    // The delay makes the report arrive later from the library's worker, and so puts the switch
    // back to the main thread to use.
    client->ScriptDependencyCheck(DependencyStatus::Available, std::chrono::milliseconds(15));
    auto proxy = MakeProxy(false);
    Initialize(*proxy);
    const auto main = std::this_thread::get_id();
    // Shows first that the check did run on another thread; without that, the match on the next
    // line would prove nothing.
    EXPECT_NE(client->LastCheckThread(), main);
    EXPECT_EQ(client->LastConfigurationThread(), main);
    EXPECT_EQ(ArgumentsOf(client->Recorder(), "setAnalyticsCollectionEnabled"), "{\"enabled\":false}");
}

TEST_F(AppAnalyticsProxyTest, UnavailableDependenciesLeaveTheLibraryUnconfigured) {
    client->ScriptDependencyCheck(DependencyStatus::UnavailableMissing, std::chrono::milliseconds(5));
    auto proxy = MakeProxy();
    // Also shows that the task completes without a fault, since the helper calls GetResult, which
    // would throw one.
    Initialize(*proxy);
    EXPECT_TRUE(
        log.Has("ERROR AppAnalyticsProxy: Could not resolve app-analytics dependencies: UnavailableMissing"));
    // Neither the collection switch nor the user id was set after the failed check.
    EXPECT_EQ(CallNames(client->Recorder()), (Names{"checkAndFixDependencies", "dependencyStatus"}));

    // Events still go to the library, which decides what they mean before its start.
    proxy->TrackEvent(ProxyAnalyticsEventData(AnalyticsEventData("EARLY")));
    EXPECT_EQ(Logged(), "{\"name\":\"EARLY\",\"dropped\":\"dependencies not available\"}");
}

TEST_F(AppAnalyticsProxyTest, FailuresReachTheCallerAndTheParameterListGoesBackToItsPool) {
    // The false asks for a provider whose token is not ready.
    auto noToken = AppAnalyticsProxyFactory::Create(
        {}, module_testkit::MakeTokenProvider(module_testkit::kTestToken, false));
    auto initialize = noToken->InitializeAsync();
    // The token is read before the first wait, so the task has already failed on return and the
    // loop need not run. The error is kept in the task and comes out of GetResult.
    ASSERT_TRUE(initialize.IsCompleted());
    EXPECT_THROW(initialize.GetResult(), std::logic_error);
    EXPECT_TRUE(client->Recorder().Calls().empty());  // the library was not touched

    // Never initialised: TrackEvent does not depend on it.
    auto proxy = MakeProxy();
    AnalyticsEventData event("E");
    event.AddParameter("n", 1);
    proxy->TrackEvent(ProxyAnalyticsEventData(event));  // takes a list and returns it
    // Counted after one successful event, so the pool already holds the returned list. The failing
    // call takes a list out and must put it back; were it lost, the count would end one lower.
    const auto pooled = AppAnalyticsProxy::ParameterListPool::PooledCount();
    client->Failures().FailNext("logEvent", 1, "quota");
    EXPECT_THROW(proxy->TrackEvent(ProxyAnalyticsEventData(event)), sdk::recording::ServiceError);
    EXPECT_EQ(AppAnalyticsProxy::ParameterListPool::PooledCount(), pooled);

    proxy->Dispose();
    EXPECT_TRUE(log.Has("INFO AppAnalyticsProxy: Disposed AppAnalyticsProxy"));
}

TEST(AppAnalyticsProxyContextProcessor, ComposesTheProxyFromTheShippedSettings) {
    auto processor = std::dynamic_pointer_cast<AppAnalyticsProxyContextProcessorScriptable>(
        engine::assets::SettingsRegistry::Instance().Load("AppAnalyticsProxyContextProcessorScriptable"));
    ASSERT_TRUE(processor && processor->settings);
    EXPECT_TRUE(processor->settings->Configuration().IsAnalyticsCollectionEnabled());
    qmodules::service_locator::ServiceLocatorContext context;
    // The asset registers only the proxy, whose factory takes the token provider from the context,
    // so the test supplies it before composition.
    context.Set(module_testkit::MakeTokenProvider());
    processor->PrefillContext(context);
    context.CompleteComposition();
    auto proxy = context.Get<AppAnalyticsProxy>();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->GetConsumerType(), qmodules::analytics_core::ConsumerType::AppAnalytics);

    auto quiet =
        std::dynamic_pointer_cast<AppAnalyticsSettings>(engine::assets::SettingsRegistry::Instance().Create(
            {{"class", "AppAnalyticsSettings"}, {"configuration", {{"isLoggingEnabled", false}}}}));
    ASSERT_TRUE(quiet);
    // The asset stores false and the accessor still answers true, since it returns a constant and
    // does not read the field.
    EXPECT_TRUE(quiet->Configuration().IsLoggingEnabled());
}
