/*
 * Exercises the attribution proxy against a library object whose recorder keeps the calls it
 * receives, so most tests compare recorded arguments with the configuration they passed in. The
 * fixture supplies the loop, an in-memory style setup of storage and token, and one library per
 * test. Reports travel from the library's thread to the loop, so those tests wait for the
 * callbacks first and then run a frame to deliver them. The last two tests go through the
 * analytics service and the service locator instead of calling the proxy alone.
 */
#include <gtest/gtest.h>

#include <thread>

#include "analytics_core/api/AnalyticsServiceFactory.h"
#include "application_flow_tracker/api/FlowTrackerFactory.h"
#include "attribution_proxy/api/AttributionProxyFactory.h"
#include "attribution_proxy/configuration/AttributionSettings.h"
#include "attribution_proxy/contextprocessor/AttributionAnalyticsProxyContextProcessorScriptable.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/core/Scene.h"
#include "engine/log/DebugLog.h"
#include "engine/platform/Environment.h"
#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/platform/SharedPreferences.h"
#include "engine/testing/TestLoop.h"
#include "installation_token/api/InstallationTokenFactory.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "sdk/attribution/AttributionComponent.h"
#include "secure_storage/api/SecureStorageFactory.h"
#include "service_locator/api/ServiceLocatorContext.h"
#include "value_logger/implementation/LoggerManager.h"

using namespace qmodules::attribution_proxy;
using qmodules::analytics_core::AnalyticsEventData;
using qmodules::analytics_core::ConsumerType;
using qmodules::analytics_core::ProxyAnalyticsEventData;
using Json = nlohmann::ordered_json;
using Names = std::vector<std::string>;

namespace {

// Collects the proxy's log lines while it is alive. Level is not checked, so the information line
// written by Initialize is collected along with the warnings.
class Warnings {
  public:
    Warnings() {
        qmodules::value_logger::LoggerManager::SetEntryObserver(
            [this](qmodules::value_logger::LogLevel, const qmodules::value_logger::LogEntry& e) {
                // Entries of other loggers, such as those of storage or the analytics service,
                // would otherwise break the exact comparisons.
                if (e.Context != "AttributionProxy") return;
                // The prefix "AttributionProxy - " is 19 characters long, so adding 19 to its
                // position leaves just the message.
                lines.push_back(e.Log.substr(e.Log.find("AttributionProxy - ") + 19));
            });
    }
    // The observer captures this object, so it must be removed before the object goes away.
    ~Warnings() { qmodules::value_logger::LoggerManager::SetEntryObserver(nullptr); }
    std::vector<std::string> lines;
};

AttributionConfiguration Configure(const Json& fields) {
    AttributionConfiguration configuration;
    configuration.Deserialize(fields);
    return configuration;
}

class AttributionProxyTest : public ::testing::Test {
  protected:
    // Passing false leaves the provider without a token, which makes GetToken throw. Each call
    // builds new storage and a new provider over the fixture's file system.
    std::shared_ptr<qmodules::installation_token::InstallationTokenProvider> Token(bool initialize = true) {
        auto storage = qmodules::secure_storage::SecureStorageFactory::Create(
            false, std::make_shared<engine::platform::SharedPreferencesBridge>(fs, "/data"));
        storage->Initialize();
        auto provider = qmodules::installation_token::InstallationTokenFactory::Create(storage);
        if (initialize) provider->Initialize();
        return provider;
    }
    // Returns a proxy that is already initialized. All proxies made here share the fixture's
    // library, so their calls add up in one recorder.
    std::shared_ptr<AttributionProxy> Proxy(const AttributionConfiguration& configuration) {
        auto proxy = AttributionProxyFactory::Create(configuration, Token(), library);
        proxy->Initialize();
        return proxy;
    }
    // What the library was asked to track, as "<token>(k=v, ...)".
    Names Tracked() const {
        // Builds one text per recorded call, in call order. Parameters are read as strings, so a
        // value recorded as a number or a null would throw here. An event without parameters gives
        // "token()".
        Names names;
        for (const auto& call : library->Recorder().Calls("trackEvent")) {
            std::string text = call.Arguments["eventToken"].get<std::string>() + "(";
            bool first = true;
            for (const auto& [key, value] : call.Arguments["callbackParameters"].items()) {
                text += (first ? "" : ", ") + key + "=" + value.get<std::string>();
                first = false;
            }
            names.push_back(text + ")");
        }
        return names;
    }
    static void Send(AttributionProxy& proxy, AnalyticsEventData event) {
        proxy.TrackEvent(ProxyAnalyticsEventData(event));
    }

    // Declared before the library, so it is created first and destroyed last. Initialize needs the
    // running scene that it provides.
    engine::testkit::TestLoop loop;
    engine::platform::FaultInjectingFileSystem fs;
    std::shared_ptr<sdk::attribution::AttributionSdk> library =
        std::make_shared<sdk::attribution::AttributionSdk>();
};

}  // namespace

// Follows one event from configuration to library: the name is swapped for its token, and the
// number 0.25 arrives as the text "0.25".
TEST_F(AttributionProxyTest, Hello) {
    auto configuration =
        Configure({{"androidAppToken", "abcdef123456"},
                   {"eventTokenMappings", {{{"eventName", "ADS_AD_WATCHED"}, {"androidToken", "w4tch3"}}}}});
    auto token = Token();
    auto proxy = AttributionProxyFactory::Create(configuration, token, library);
    proxy->Initialize();
    AnalyticsEventData watched("ADS_AD_WATCHED");
    watched.AddParameter("revenue", 0.25);
    Send(*proxy, watched);
    EXPECT_EQ(Tracked(), (Names{"w4tch3(revenue=0.25)"}));

    // Only the app token was configured, so the background, cost data and interval values below
    // are the defaults of AttributionConfiguration. The environment and log level are fixed by
    // Initialize.
    auto init = library->Recorder().Calls("initSdk").at(0).Arguments;
    EXPECT_EQ(init["appToken"], "abcdef123456");
    EXPECT_EQ(init["externalDeviceId"], token->GetToken().Token());
    EXPECT_EQ(init["environment"], "production");
    EXPECT_EQ(init["logLevel"], "verbose");
    EXPECT_EQ(init["sendInBackground"], true);
    EXPECT_EQ(init["costDataInAttribution"], true);
    EXPECT_EQ(init["attConsentWaitingInterval"], 60);
    EXPECT_EQ(init["urlStrategy"], nullptr);
    auto object = proxy->AttributionSceneObject();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->Name(), "Attribution");
    EXPECT_TRUE(object->GetComponent<sdk::attribution::AttributionComponent>());
    EXPECT_EQ(proxy->GetConsumerType(), ConsumerType::Attribution);
}

TEST_F(AttributionProxyTest, TheMappingTableDecidesWhatIsTrackedAndWithWhichToken) {
    Warnings log;
    // Covers the table's special rows: TWICE appears two times and the later row wins, the row
    // without a name is ignored, and NO_TOKEN has only an iOS token, which is never read, so its
    // Android token is empty.
    auto proxy = Proxy(Configure({{"androidAppToken", "app"},
                                  {"eventTokenMappings",
                                   {{{"eventName", "TWICE"}, {"androidToken", "first"}},
                                    {{"eventName", ""}, {"androidToken", "nameless"}},
                                    {{"eventName", "NO_TOKEN"}, {"iosToken", "ios-only"}},
                                    {{"eventName", "TWICE"}, {"androidToken", "second"}},
                                    {{"eventName", "PARAMS"}, {"androidToken", "p4r4ms"}}}}}));
    struct Case {
        std::string name;
        std::string warning;  // empty: tracked
    };
    const std::vector<Case> cases = {
        {"TWICE", ""},
        {"twice", "No event token mapping found for event name: twice. Event will not be tracked."},
        {"NO_TOKEN",
         "Found a mapping for event name: NO_TOKEN, but the platform-specific token is empty. Event will "
         "not be tracked."},
        {"UNKNOWN", "No event token mapping found for event name: UNKNOWN. Event will not be tracked."},
    };
    for (const auto& c : cases) {
        // Drops the line logged by Initialize on the first pass, and the previous case's warning
        // on later ones.
        log.lines.clear();
        Send(*proxy, AnalyticsEventData(c.name));
        if (c.warning.empty()) {
            EXPECT_TRUE(log.lines.empty()) << c.name;
        } else {
            EXPECT_EQ(log.lines, (Names{c.warning})) << c.name;
        }
    }
    AnalyticsEventData params("PARAMS");
    params.AddParameter("i", 3);
    // This value does not fit in 32 bits, so a conversion through a narrower integer would show up
    // in the expected text.
    params.AddParameter("l", std::int64_t{5000000000});
    params.AddParameter("d", 1.5);
    params.AddParameter("b", true);
    params.AddParameter("s", "text");
    params.AddParameter("n", nullptr);
    params.AddParameter("o", Json{{"k", 1}});
    Send(*proxy, params);
    // Of the four cases only TWICE was tracked, and with the token of its later row. The
    // parameters keep the order in which they were added; true becomes "True", null becomes "null"
    // and the object becomes compact JSON.
    EXPECT_EQ(Tracked(),
              (Names{"second()", "p4r4ms(i=3, l=5000000000, d=1.5, b=True, s=text, n=null, o={\"k\":1})"}));
}

// A null list means there is no table at all, unlike an empty list, yet the lookup fails in the
// same way and does not throw.
TEST_F(AttributionProxyTest, WithoutAMappingListEveryEventWarns) {
    Warnings log;
    auto proxy = Proxy(Configure({{"androidAppToken", "app"}, {"eventTokenMappings", nullptr}}));
    Send(*proxy, AnalyticsEventData("ANY"));
    // Uses the last line because the one written by Initialize comes before it.
    EXPECT_EQ(log.lines.back(),
              "No event token mapping found for event name: ANY. Event will not be tracked.");
    EXPECT_TRUE(Tracked().empty());
}

// Starts two proxies on the same library, so the recorder holds two initSdk calls in this order.
// The first has an empty domain list and the second has one domain.
TEST_F(AttributionProxyTest, TheUrlStrategyIsSetOnlyForAListWithDomains) {
    Proxy(Configure({{"androidAppToken", "app"}, {"urlStrategyDomains", Json::array()}}));
    Proxy(Configure({{"androidAppToken", "app"},
                     {"urlStrategyDomains", {"eu.example"}},
                     {"urlStrategyDataResidency", true},
                     {"isSendingInBackgroundEnabled", false},
                     {"attConsentWaitingInterval", 12}}));
    auto inits = library->Recorder().Calls("initSdk");
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[0].Arguments["urlStrategy"], nullptr);
    // The subdomain flag was not configured, so its default of false is passed on with the domain.
    EXPECT_EQ(inits[1].Arguments["urlStrategy"].dump(),
              "{\"domains\":[\"eu.example\"],\"useSubdomains\":false,\"isDataResidency\":true}");
    EXPECT_EQ(inits[1].Arguments["sendInBackground"], false);
    EXPECT_EQ(inits[1].Arguments["attConsentWaitingInterval"], 12);
}

// Sends three reports: one before anybody subscribes, one with a subscriber and one after Dispose.
// Only the second may be seen.
TEST_F(AttributionProxyTest, ReportsFromTheLibrarysThreadAreRaisedOnTheMainThread) {
    auto proxy = Proxy(Configure({{"androidAppToken", "app"}}));
    sdk::attribution::AttributionRecord paid;
    paid.network = "Ads";
    paid.campaign = "spring";
    paid.costAmount = 0.5;
    library->ScriptAttributionReport(paid);
    library->WaitForCallbacks();  // reported on the library's thread; nobody listens yet
    // Runs the posted task while the event has no subscribers, so the "spring" report is discarded
    // here and does not reach the subscriber added below.
    loop.RunFrames(1);

    std::vector<std::string> seen;
    std::thread::id raisedOn;
    auto subscription = proxy->AttributionChanged().Add([&](const Attribution& a) {
        raisedOn = std::this_thread::get_id();
        // An absent cost would appear as -1.000000, which keeps it distinct from a real amount;
        // 0.5 is printed as 0.500000.
        seen.push_back(a.Network() + "/" + a.Campaign() + "/" + std::to_string(a.CostAmount().value_or(-1)));
    });
    paid.campaign = "summer";  // the library reports changes only
    library->ScriptAttributionReport(paid);
    library->WaitForCallbacks();
    // The callback has finished by now but has only queued the task, which waits for the next
    // frame.
    EXPECT_TRUE(seen.empty());  // not on the library's thread
    loop.RunFrames(1);
    EXPECT_EQ(seen, (Names{"Ads/summer/0.500000"}));
    EXPECT_EQ(raisedOn, std::this_thread::get_id());

    // The proxy object itself stays alive, so the callback still finds the event. The "autumn"
    // report is dropped because the event has no subscribers, not because the event is gone.
    proxy->Dispose();  // forgets the subscribers and the scene object
    paid.campaign = "autumn";
    library->ScriptAttributionReport(paid);
    library->WaitForCallbacks();
    loop.RunFrames(1);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(proxy->AttributionSceneObject());
}

// The proxy has no pause handling of its own. The component that Initialize adds to the scene
// object passes true on as onPause and false as onResume.
TEST_F(AttributionProxyTest, TheSceneComponentTellsTheLibraryAboutPauses) {
    auto proxy = Proxy(Configure({{"androidAppToken", "app"}}));
    loop.RunFrames(1);
    loop.GetScene().BroadcastApplicationPause(true);
    loop.GetScene().BroadcastApplicationPause(false);
    EXPECT_EQ(library->Recorder().Calls("onPause").size(), 1u);
    EXPECT_EQ(library->Recorder().Calls("onResume").size(), 1u);
}

// Builds the proxy through the factory because the Proxy helper would initialize both the token
// and the proxy. GetToken throws before the scene object is created, so neither the handle nor the
// scene has one afterwards.
TEST_F(AttributionProxyTest, WithoutAnInitialisedTokenNothingStarts) {
    auto proxy =
        AttributionProxyFactory::Create(Configure({{"androidAppToken", "app"}}), Token(false), library);
    EXPECT_THROW(proxy->Initialize(), std::logic_error);
    EXPECT_FALSE(library->IsStarted());
    EXPECT_FALSE(proxy->AttributionSceneObject());
    EXPECT_FALSE(loop.GetScene().Find("Attribution"));
}

// Checks the two filters together: the service selects by consumer type, and the proxy then
// selects by its table. The events tracked before composition reach the proxy once it has been
// handed to the service.
TEST_F(AttributionProxyTest, OnlyMappedEventsAimedAtAttributionReachTheLibraryThroughTheService) {
    auto proxy = Proxy(
        Configure({{"androidAppToken", "app"},
                   {"eventTokenMappings", {{{"eventName", "ADS_AD_WATCHED"}, {"androidToken", "w4tch3"}}}}}));
    auto fileSystem = std::make_shared<engine::platform::FaultInjectingFileSystem>();
    auto store =
        std::make_shared<qmodules::persistent_storage::PersistentStorage>(fileSystem, false, "/data");
    store->Initialize();
    qmodules::analytics_core::AnalyticsConfiguration analyticsConfiguration;
    auto service = qmodules::analytics_core::AnalyticsServiceFactory::Create(
        qmodules::application_flow_tracker::FlowTrackerFactory::Create(false), store, analyticsConfiguration);
    service->Initialize();
    service->TrackEvent(AnalyticsEventData("LAUNCH_FIRST_TIME"), ConsumerType::ProductAnalytics);
    service->TrackEvent(AnalyticsEventData("ADS_AD_WATCHED"),
                        ConsumerType::Attribution | ConsumerType::ProductAnalytics);
    // Aimed at every consumer, so it is the missing table row that keeps this one out.
    service->TrackEvent(AnalyticsEventData("UNMAPPED"), ConsumerType::All);
    auto composition = service->CompleteCompositionAsync({proxy});
    ASSERT_TRUE(loop.RunUntil([&] { return composition.IsCompleted(); }, 6000));
    composition.GetResult();
    // Has a row in the table but is not aimed at Attribution, so the expected list still holds
    // just the one call made before composition.
    service->TrackEvent(AnalyticsEventData("ADS_AD_WATCHED"), ConsumerType::AppAnalytics);  // not aimed at it
    EXPECT_EQ(Tracked(), (Names{"w4tch3()"}));
    store->Dispose();
}

TEST_F(AttributionProxyTest, TheShippedAssetsComposeAProxyOverTheContextsToken) {
    engine::log::ScopedLogCapture debugLog;
    // The asset is loaded by the class name under which the processor was registered, and the cast
    // below confirms the type.
    auto asset = engine::assets::SettingsRegistry::Instance().Load(
        "AttributionAnalyticsProxyContextProcessorScriptable");
    auto processor = std::dynamic_pointer_cast<AttributionAnalyticsProxyContextProcessorScriptable>(asset);
    ASSERT_TRUE(processor && processor->settings);
    EXPECT_FALSE(processor->settings->Configuration().AndroidAppToken().empty());
    // Has to stay ahead of the empty settings at the end of the test, because the capture covers
    // the whole test and would then contain this error.
    EXPECT_FALSE(debugLog.Contains(engine::log::LogType::Error, "Android App Token is not set"));

    // Without the library the root registers, the composition names what is missing.
    qmodules::service_locator::ServiceLocatorContext bare;
    bare.Set(Token());
    // Stays outside the try block: prefilling only registers the factory and must succeed without
    // the library. The lookup that fails happens in CompleteComposition.
    processor->PrefillContext(bare);
    try {
        bare.CompleteComposition();
        ADD_FAILURE() << "composed without the attribution library";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(
            e.what(),
            "AttributionProxy needs the attribution library, which is not registered in the context");
    }

    qmodules::service_locator::ServiceLocatorContext context;
    auto library = std::make_shared<sdk::attribution::AttributionSdk>();
    // Registered under the interface type because that is what the factory asks for. This local
    // library hides the fixture's one, so its recorder starts without calls.
    context.Set<sdk::attribution::IAttributionSdk>(library);  // what the root registers
    context.Set(Token());
    processor->PrefillContext(context);
    context.CompleteComposition();
    auto proxy = context.Get<AttributionProxy>();
    ASSERT_TRUE(proxy);
    // Composition creates the proxy but does not start it, so this call is what produces the
    // single initSdk entry.
    proxy->Initialize();
    EXPECT_EQ(library->Recorder().Calls("initSdk").size(), 1u) << "the proxy drives the registered library";

    // An empty object leaves the Android token at its empty default, and deserializing is enough
    // to trigger the validation error.
    AttributionSettings empty;
    empty.Deserialize(Json::object());
    EXPECT_TRUE(debugLog.Contains(engine::log::LogType::Error, "Android App Token is not set"));
}
