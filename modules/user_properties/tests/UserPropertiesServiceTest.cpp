/*
 * Checks how the service defers, replays and forwards values, and how it works with the storage
 * handler. Recording proxies write the calls they get into one shared journal, so a test compares
 * the journal with the expected lines, in order and across proxies. The fixture builds a fresh
 * store, handler and service per test, with logging on so that log lines can be checked too. The
 * last test builds the same pair from the settings asset through the service locator.
 */
#include <gtest/gtest.h>

#include "analytics_core/testing/AnalyticsTestRig.h"
#include "engine/assets/SettingsAsset.h"
#include "service_locator/api/ServiceLocatorContext.h"
#include "user_properties/api/UserPropertiesServiceFactory.h"
#include "user_properties/api/UserPropertiesStorageHandlerFactory.h"
#include "user_properties/contextprocessor/UserPropertiesCoreContextProcessorScriptable.h"
#include "user_properties/testing/RecordingUserPropertiesProxy.h"

using namespace qmodules::user_properties;
using analyticstest::LogCapture;
using analyticstest::StoreRig;
using qmodules::user_properties::testing::Journal;
using qmodules::user_properties::testing::RecordingUserPropertiesProxy;

namespace {

class UserPropertiesServiceTest : public ::testing::Test {
  protected:
    UserPropertiesConfiguration Configuration() const {
        UserPropertiesConfiguration configuration;
        configuration.isLoggingEnabled = true;
        return configuration;
    }
    std::shared_ptr<RecordingUserPropertiesProxy> Proxy(const std::string& name) {
        return std::make_shared<RecordingUserPropertiesProxy>(name, journal);
    }

    LogCapture log;
    StoreRig rig;
    // Members are built in the order of declaration: the handler needs rig, and the service needs
    // the handler.
    std::shared_ptr<UserPropertiesStorageHandler> handler =
        UserPropertiesStorageHandlerFactory::Create(rig.store, rig.flowTracker, Configuration());
    std::shared_ptr<UserPropertiesService> service =
        UserPropertiesServiceFactory::Create(handler, Configuration());
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

}  // namespace

TEST_F(UserPropertiesServiceTest, Hello) {
    // Values set before the proxies are known wait, and are replayed when the service starts.
    service->SetUserProperty("session", 3);
    auto proxy = Proxy("A");
    service->Initialize({proxy});
    EXPECT_EQ(*journal, (Journal{"A int session=3"}));

    // Afterwards every value goes straight through.
    service->SetUserProperty("time_spent_in_game", 12.5f);
    EXPECT_EQ(journal->back(), "A float time_spent_in_game=12.5");
    EXPECT_TRUE(log.Has("INFO UserPropertiesService: UserPropertiesManager initialization completed"));
}

TEST_F(UserPropertiesServiceTest, ReplaysByTypeThenByFirstStoredOrderProxyByProxy) {
    // Set in a mixed order; the replay goes type by type (bool, double, float, int, long, string),
    // each type in the order its keys were first stored, and one proxy entirely before the next.
    service->SetUserProperty("text", std::string("a"));
    // 1 << 40 is 1099511627776, too large for an int32, and is recorded as "long".
    service->SetUserProperty("long", std::int64_t{1} << 40);
    service->SetUserProperty("int2", 2);
    service->SetUserProperty("flag", true);
    service->SetUserProperty("float", 0.5f);
    service->SetUserProperty("int1", 1);
    service->SetUserProperty("double", 2.25);
    service->SetUserProperty("int2", 20);  // replaced in place: still before int1

    // A and B write to the same journal, so the seven lines of A must come before the first line
    // of B.
    service->Initialize({Proxy("A"), Proxy("B")});
    const Journal once = {"bool flag=true", "double double=2.25",      "float float=0.5", "int int2=20",
                          "int int1=1",     "long long=1099511627776", "string text=a"};
    Journal expected;
    for (const char* proxy : {"A", "B"}) {
        for (const auto& line : once) expected.push_back(std::string(proxy) + " " + line);
    }
    EXPECT_EQ(*journal, expected);
}

TEST_F(UserPropertiesServiceTest, LastValueWinsWithinATypeAndEachTypeKeepsItsOwn) {
    struct Case {
        const char* name;
        std::function<void(UserPropertiesService&)> set;
        Journal replayed;
    };
    const std::vector<Case> cases = {
        {"3 then 4",
         [](auto& s) { s.SetUserProperty("session", 3), s.SetUserProperty("session", 4); },
         {"A int session=4"}},
        {"string then int",
         [](auto& s) { s.SetUserProperty("session", "three"), s.SetUserProperty("session", 3); },
         {"A int session=3", "A string session=three"}},
        {"removed before start",
         [](auto& s) {
             // gone waits in the bool and the double store, so one removal has to clear both.
             s.SetUserProperty("gone", true), s.SetUserProperty("gone", 1.5), s.SetUserProperty("kept", 1);
             s.RemoveUserProperty("gone");
         },
         {"A int kept=1"}},
        {"removed, then set again at the end",
         [](auto& s) {
             // Setting a again adds it anew at the end, behind b, unlike a plain replacement,
             // which keeps its place.
             s.SetUserProperty("a", 1), s.SetUserProperty("b", 2), s.RemoveUserProperty("a");
             s.SetUserProperty("a", 3);
         },
         {"A int b=2", "A int a=3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A started service would forward instead of defer, so each case needs its own.
        auto fresh = UserPropertiesServiceFactory::Create(handler, Configuration());
        journal->clear();
        c.set(*fresh);
        fresh->Initialize({Proxy("A")});
        EXPECT_EQ(*journal, c.replayed);
    }
}

TEST_F(UserPropertiesServiceTest, AfterInitializeValuesGoToEveryProxyAtOnceAndNothingWaits) {
    service->Initialize({Proxy("A"), Proxy("B")});
    service->SetUserProperty("session", 5);
    service->RemoveUserProperty("old");
    // Unlike the replay, which finishes one proxy first, a direct call goes to A and B before the
    // next call starts. A removal has no value and so no "=" in its line.
    EXPECT_EQ(*journal, (Journal{"A int session=5", "B int session=5", "A remove old", "B remove old"}));

    // A second Initialize only warns: it neither adds proxies nor replays anything.
    journal->clear();
    service->Initialize({Proxy("C")});
    EXPECT_TRUE(log.Has("WARN UserPropertiesService: UserPropertiesManager is already initialized"));
    EXPECT_TRUE(journal->empty());
    EXPECT_EQ(service->ProxyCount(), 2u);
}

TEST_F(UserPropertiesServiceTest, InitializeWithoutProxiesDropsTheWaitingValues) {
    service->SetUserProperty("session", 3);
    // An empty list is a valid start: the replay reaches nobody, and the stores are released all
    // the same.
    service->Initialize({});
    EXPECT_TRUE(service->IsInitialized());
    service->Initialize({Proxy("A")});  // only warns: the value is gone
    EXPECT_TRUE(journal->empty());
    // A null proxy is an error on a fresh service; on the started one above it would end in the
    // warning.
    EXPECT_THROW(UserPropertiesServiceFactory::Create(handler, Configuration())->Initialize({nullptr}),
                 std::invalid_argument);
}

TEST_F(UserPropertiesServiceTest, TextLiteralsReachTheStringOverloadsNotBool) {
    // A `const char*` converts to bool before std::string: each layer offers its own overload.
    service->SetUserProperty("early", "literal");
    auto proxy = Proxy("A");
    service->Initialize({proxy});
    service->SetUserProperty("late", "literal");
    // A null pointer arrives as empty text, so the line keeps its "=" with nothing behind it.
    const char* none = nullptr;
    service->SetUserProperty("null", none);
    // Called through the interface and then through the concrete class, whose own overloads would
    // hide the interface's const char* one without its using-declaration.
    IUserPropertiesProxy& asInterface = *proxy;
    asInterface.SetUserProperty("interface", "literal");
    proxy->SetUserProperty("concrete", "literal");
    EXPECT_EQ(*journal, (Journal{"A string early=literal", "A string late=literal", "A string null=",
                                 "A string interface=literal", "A string concrete=literal"}));
}

TEST_F(UserPropertiesServiceTest, AProxyErrorDuringTheReplayDoesNotKeepProxiesTwiceOnARetry) {
    service->SetUserProperty("session", 3);
    service->SetUserProperty("name", "x");
    auto a = Proxy("A");
    auto b = Proxy("B");
    // The counter goes from 2 to 1 to 0 and throws at 0: session is recorded for B, name is not.
    // It stays at 0 afterwards, so the retry runs through.
    b->throwOnCall = 2;  // fails on its second replayed value
    EXPECT_THROW(service->Initialize({a, b}), std::runtime_error);
    EXPECT_FALSE(service->IsInitialized());
    // The new list was still a local when B threw, so not even A, which had its full replay, was
    // kept.
    EXPECT_EQ(service->ProxyCount(), 0u);

    // The values were kept, so the retry replays them; each proxy is held once afterwards.
    journal->clear();
    service->Initialize({a, b});
    EXPECT_EQ(*journal,
              (Journal{"A int session=3", "A string name=x", "B int session=3", "B string name=x"}));
    journal->clear();
    // A proxy held twice would show up here as a second line.
    service->SetUserProperty("session", 4);
    EXPECT_EQ(*journal, (Journal{"A int session=4", "B int session=4"}));
}

TEST_F(UserPropertiesServiceTest, InitializeDropsTheStorageHandlersLoadedDataAndDisposeForgetsProxies) {
    rig.Put(std::string(UserPropertiesStorageHandler::StorageKey), "Session:{\"session\":2}\n");
    // No tracker is needed for the lines to be loaded; they wait in the handler's map under their
    // names.
    auto load = handler->Initialize({});
    rig.Await(load);
    ASSERT_TRUE(handler->GetTrackerData("Session"));

    service->Initialize({Proxy("A")});
    // Starting the service released the map, so a name found a moment ago is now unknown.
    EXPECT_FALSE(handler->GetTrackerData("Session"));
    EXPECT_TRUE(log.Has("WARN UserPropertiesStorageHandler: No data found for tracker: Session"));

    service->Dispose();
    // The service still counts as started, so the value is forwarded to an empty list and not
    // deferred.
    service->SetUserProperty("session", 1);
    EXPECT_TRUE(journal->empty());
    handler->Dispose();
}

TEST(UserPropertiesCoreContextProcessor, ComposesTheHandlerAndThenTheServiceFromTheShippedAsset) {
    StoreRig rig;
    auto asset =
        engine::assets::SettingsRegistry::Instance().Load("UserPropertiesCoreContextProcessorScriptable");
    auto processor = std::dynamic_pointer_cast<UserPropertiesCoreContextProcessorScriptable>(asset);
    ASSERT_TRUE(processor && processor->settings);
    EXPECT_TRUE(processor->settings->Configuration().IsLoggingEnabled());

    qmodules::service_locator::ServiceLocatorContext context;
    context.Set(rig.store);
    context.Set(rig.flowTracker);
    processor->PrefillContext(context);
    EXPECT_EQ(context.DenseCount(), 4);  // the two instances above and the two factories
    context.CompleteComposition();
    auto handler = context.Get<UserPropertiesStorageHandler>();
    auto service = context.Get<UserPropertiesService>();
    ASSERT_TRUE(handler && service);

    // The service was built over that handler: its start releases the handler's loaded data.
    rig.Put(std::string(UserPropertiesStorageHandler::StorageKey), "Common:{}\n");
    auto load = handler->Initialize({});
    rig.Await(load);
    ASSERT_TRUE(handler->GetTrackerData("Common"));
    // Even without proxies the start releases the handler's map. A service built over another
    // handler would leave Common in place.
    service->Initialize({});
    EXPECT_FALSE(handler->GetTrackerData("Common"));
    handler->Dispose();

    // Made directly instead of loaded from the asset, the processor must refuse to fill a context.
    auto missing = std::make_shared<UserPropertiesCoreContextProcessorScriptable>();
    qmodules::service_locator::ServiceLocatorContext other;
    EXPECT_THROW(missing->PrefillContext(other), std::runtime_error);
}
