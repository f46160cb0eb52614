/*
 * Follows an event through the service: before composition TrackEvent queues it,
 * CompleteCompositionAsync drains the queue to the registered proxies, and after that TrackEvent
 * delivers at once. The order of calls is fixed: Initialize once, then one composition with the
 * proxies. Each test gets a fresh rig, log capture and Attribution proxy from the fixture, and
 * Compose runs the rig's frame loop until the composition task ends. Results are read from what
 * the proxies received and from the captured log lines, so wording changes in the service's
 * messages break these tests.
 */
#include <gtest/gtest.h>

#include "analytics_core/api/AnalyticsServiceFactory.h"
#include "analytics_core/contextprocessor/AnalyticsCoreContextProcessorScriptable.h"
#include "analytics_core/implementation/DeferredEventsQueue.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "engine/assets/SettingsAsset.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::analytics_core;
using analyticstest::LogCapture;
using analyticstest::RecordingProxy;
using analyticstest::StoreRig;
using Names = std::vector<std::string>;

namespace {

class AnalyticsServiceTest : public ::testing::Test {
  protected:
    // Turns logging on because the tests use the service's log lines as evidence, and initializes
    // it because TrackEvent throws on a service that is not initialized.
    std::shared_ptr<AnalyticsService> MakeService() {
        AnalyticsConfiguration configuration;
        configuration.isLoggingEnabled = true;
        auto service = AnalyticsServiceFactory::Create(rig.flowTracker, rig.store, configuration);
        service->Initialize();
        return service;
    }
    // Await only waits for the task to end, in success or failure. GetResult then rethrows a
    // failed composition's exception, so the test cannot go on as if it had succeeded.
    void Compose(AnalyticsService& service, std::vector<std::shared_ptr<IAnalyticsProxy>> proxies) {
        auto composition = service.CompleteCompositionAsync(std::move(proxies));
        rig.Await(composition);
        composition.GetResult();
    }
    // A negative value means no parameter: Event("LATE") is recorded as "LATE(none)", while
    // Event("EARLY", 1) is recorded as "EARLY(n=1)".
    static AnalyticsEventData Event(const std::string& name, int value = -1) {
        AnalyticsEventData event(name);
        if (value >= 0) event.AddParameter("n", value);
        return event;
    }

    // Declared before the rig and so destroyed after it: the capture still observes the log while
    // the rig disposes its store.
    LogCapture log;
    StoreRig rig;
    std::shared_ptr<RecordingProxy> attribution = std::make_shared<RecordingProxy>(ConsumerType::Attribution);
};

// Counts its calls, adds session=7 and then misbehaves on request. The order matters: the
// parameter enters the shared map before `eventData` is replaced or the exception leaves, so it
// survives both.
class AddsParameter final : public IAnalyticsPreProcessor {
  public:
    void PreProcessEvent(AnalyticsEventData& eventData) override {
        ++calls;
        eventData.AddParameter("session", 7);
        if (replace) eventData = AnalyticsEventData("REPLACED");
        if (throws) throw std::runtime_error("tracker broken");
    }
    int calls = 0;
    bool replace = false;
    bool throws = false;
};

}  // namespace

TEST_F(AnalyticsServiceTest, Hello) {
    auto service = MakeService();
    service->TrackEvent(Event("EARLY", 1), ConsumerType::Attribution);  // queued until composition
    Compose(*service, {attribution});
    service->TrackEvent(Event("LATE"), ConsumerType::All);  // delivered at once
    EXPECT_EQ(attribution->received, (Names{"EARLY(n=1)", "LATE(none)"}));
    EXPECT_TRUE(service->IsInitialized());
}

TEST_F(AnalyticsServiceTest, RoutingWithOnlyTheAttributionProxyRegistered) {
    auto service = MakeService();
    Compose(*service, {attribution});
    struct Case {
        int targets;
        std::string line;
    };
    // Matching is a bitwise test against the key of Attribution, which is 1: 3 (1 + 2) shares that
    // bit, 6 (2 + 4) does not, and -1 has every bit set. The number after the slash counts the
    // registered proxies, not the ones the event was aimed at, so an event for nobody reads 0/1.
    const std::vector<Case> cases = {
        {2, "Event E2 tracked in 0/1 targeted proxies"},   {4, "Event E4 tracked in 0/1 targeted proxies"},
        {0, "Event E0 tracked in 0/1 targeted proxies"},   {1, "Event E1 tracked in 1/1 targeted proxies"},
        {3, "Event E3 tracked in 1/1 targeted proxies"},   {6, "Event E6 tracked in 0/1 targeted proxies"},
        {-1, "Event E-1 tracked in 1/1 targeted proxies"},
    };
    for (const auto& c : cases) {
        log.Clear();
        service->TrackEvent(Event("E" + std::to_string(c.targets)), static_cast<ConsumerType>(c.targets));
        EXPECT_TRUE(log.Has("INFO AnalyticsService: " + c.line)) << c.targets;
    }
    EXPECT_EQ(attribution->received, (Names{"E1(none)", "E3(none)", "E-1(none)"}));
}

TEST_F(AnalyticsServiceTest, EveryProxyWhoseKeySharesABitInRegistrationOrder) {
    std::vector<std::string> order;
    auto product = std::make_shared<RecordingProxy>(ConsumerType::ProductAnalytics);
    auto app = std::make_shared<RecordingProxy>(ConsumerType::AppAnalytics);
    for (auto* p : {app.get(), attribution.get(), product.get()}) {
        // Captures the raw pointer, not the shared_ptr, so that a proxy does not own itself
        // through its own callback and leak.
        p->onTrack = [&order, p](const ProxyAnalyticsEventData&) {
            order.push_back(std::string(EnumName(p->GetConsumerType())));
        };
    }
    auto service = MakeService();
    Compose(*service, {app, attribution, product});
    service->TrackEvent(Event("ALL"), ConsumerType::All);
    EXPECT_EQ(order, (Names{"AppAnalytics", "Attribution", "ProductAnalytics"}));
    EXPECT_TRUE(log.Has("Event ALL tracked in 3/3 targeted proxies"));
    service->TrackEvent(Event("TWO"), ConsumerType::Attribution | ConsumerType::AppAnalytics);
    EXPECT_TRUE(log.Has("Event TWO tracked in 2/3 targeted proxies"));
    EXPECT_EQ(product->received, (Names{"ALL(none)"}));
}

TEST_F(AnalyticsServiceTest, ASecondProxyWithARegisteredKeyIsIgnoredWithOneWarning) {
    auto second = std::make_shared<RecordingProxy>(ConsumerType::Attribution);
    auto service = MakeService();
    Compose(*service, {attribution, second});
    // The first proxy with a key wins. The duplicate neither replaces it nor fails the
    // composition, and it is left out of the registered count.
    EXPECT_EQ(log.Count("WARN AnalyticsService: Proxy of type Attribution is already registered"), 1);
    EXPECT_TRUE(log.Has("INFO AnalyticsService: Registered 1 analytics proxies"));
    service->TrackEvent(Event("E"), ConsumerType::Attribution);
    EXPECT_EQ(attribution->received.size(), 1u);
    EXPECT_TRUE(second->received.empty());
    service->Dispose();
    EXPECT_EQ(service->ProxyCount(), 0u);
    EXPECT_FALSE(attribution->disposed);  // proxies are forgotten, not disposed
}

TEST_F(AnalyticsServiceTest, CompositionDeliversTheQueueInOrderAndSwitchesToDirectDelivery) {
    auto service = MakeService();
    service->TrackEvent(Event("A"), ConsumerType::Attribution);
    service->TrackEvent(Event("B"), ConsumerType::ProductAnalytics);  // reaches nobody
    service->TrackEvent(Event("C"), ConsumerType::All);
    // The gate is local to the test, so it is destroyed before the fixture's rig. If an assertion
    // ends the test early, it still frees the store's thread before the store is disposed.
    analyticstest::StoreGate read;
    // Armed before composition starts, or the store's thread could pass this call before the hook
    // is in place.
    read.Arm(rig, "GetFileType", "deferred_events");
    auto composition = service->CompleteCompositionAsync({attribution});
    // Once the gate is reached, the store's thread is held inside the restore, so the checks that
    // follow run at a known point and not in a race.
    ASSERT_TRUE(rig.Pump([&] { return read.Reached(); }));
    // While the restore waits for the store, events are still queued, behind the others.
    EXPECT_FALSE(composition.IsCompleted());
    service->TrackEvent(Event("D"), ConsumerType::Attribution);
    EXPECT_TRUE(attribution->received.empty());
    read.Open();
    rig.Await(composition);
    composition.GetResult();
    EXPECT_EQ(attribution->received, (Names{"A(none)", "C(none)", "D(none)"}));
    // The four are A, B, C and D. B counts as processed but not as successful, because it targets
    // ProductAnalytics and no such proxy is registered.
    EXPECT_TRUE(log.Has("INFO AnalyticsService: Processed 4 deferred events (3 successful tracking)"));
    // Zero, because the drain has already taken every event out by the time the queue is cleared.
    EXPECT_TRUE(log.Has("INFO DeferredEventsQueue: Cleared 0 events from queue"));
    EXPECT_TRUE(log.Has("INFO DeferredEventsStorage: DeferredEventsStorage disposed and unsubscribed"));
    EXPECT_TRUE(log.Has("INFO AnalyticsService: AnalyticsService composition completed"));
    EXPECT_EQ(log.Count("tracked in"), 0);  // deferred deliveries log no tracked-in line
    // The service gives up its queue after composition, so a caller of DeferredEvents must be
    // ready for null.
    EXPECT_EQ(service->DeferredEvents(), nullptr);
    EXPECT_EQ(DeferredEventsQueue::ListPool::PooledCount(), 0u);  // the list pool is closed for good
}

TEST_F(AnalyticsServiceTest, PreProcessorsSeeEveryEventFirstAndTheirParametersReachTheProxies) {
    auto product = std::make_shared<RecordingProxy>(ConsumerType::ProductAnalytics);
    AddsParameter tracker;
    auto service = MakeService();
    // The service calls this very object, as the `calls` checks show, so the pre-processor is
    // declared before the service in order to outlive it.
    auto handle = service->SubscribeAnalyticsPreProcessor(tracker);
    service->TrackEvent(Event("QUEUED", 1), ConsumerType::All);
    Compose(*service, {attribution, product});
    service->TrackEvent(Event("DIRECT"), ConsumerType::All);
    EXPECT_EQ(attribution->received, (Names{"QUEUED(n=1, session=7)", "DIRECT(session=7)"}));
    EXPECT_EQ(product->received, attribution->received);
    // Two events to two proxies make two calls: pre-processing runs once for an event, not once
    // for each delivery, and a queued event is not processed again when it is drained.
    EXPECT_EQ(tracker.calls, 2);

    // The view is taken first: a new event put in place by a pre-processor is not what proxies see.
    tracker.replace = true;
    service->TrackEvent(Event("KEPT"), ConsumerType::Attribution);
    EXPECT_EQ(attribution->received.back(), "KEPT(session=7)");

    handle->Dispose();
    handle->Dispose();
    service->TrackEvent(Event("AFTER"), ConsumerType::Attribution);
    // The three calls are QUEUED, DIRECT and KEPT. AFTER is not seen, since the subscription ended
    // with the first dispose and the second did nothing.
    EXPECT_EQ(tracker.calls, 3);
}

TEST_F(AnalyticsServiceTest, AThrowingProxyOrPreProcessorBlocksNothing) {
    auto product = std::make_shared<RecordingProxy>(ConsumerType::ProductAnalytics);
    attribution->throws = true;
    AddsParameter broken;
    broken.throws = true;
    AddsParameter healthy;
    auto service = MakeService();
    auto h1 = service->SubscribeAnalyticsPreProcessor(broken);
    auto h2 = service->SubscribeAnalyticsPreProcessor(healthy);
    service->TrackEvent(Event("Q1"), ConsumerType::All);
    service->TrackEvent(Event("Q2"), ConsumerType::All);
    Compose(*service, {attribution, product});  // the drain goes on past the failures
    // Both pre-processors add "session", yet it appears once, since adding an existing key
    // replaces its value.
    EXPECT_EQ(product->received, (Names{"Q1(session=7)", "Q2(session=7)"}));
    // `healthy` is subscribed after `broken`, so its two calls show that an exception stops only
    // the pre-processor that threw it.
    EXPECT_EQ(healthy.calls, 2);
    // An event counts as successful when at least one proxy took it. Attribution threw on both,
    // but ProductAnalytics received them.
    EXPECT_TRUE(log.Has("Processed 2 deferred events (2 successful tracking)"));
    EXPECT_TRUE(
        log.Has("ERROR AnalyticsService: Proxy of type Attribution failed to track event Q1: backend down"));
    EXPECT_TRUE(log.Has("ERROR AnalyticsService: A pre-processor failed on event Q2: tracker broken"));

    EXPECT_NO_THROW(service->TrackEvent(Event("D"), ConsumerType::All));
    // A proxy that throws is left out of the first number, though it was targeted and is still
    // registered.
    EXPECT_TRUE(log.Has("Event D tracked in 1/2 targeted proxies"));
    EXPECT_EQ(product->received.back(), "D(session=7)");
}

TEST_F(AnalyticsServiceTest, MisuseIsAProgrammingError) {
    AnalyticsConfiguration configuration;
    auto raw = AnalyticsServiceFactory::Create(rig.flowTracker, rig.store, configuration);
    EXPECT_THROW(raw->TrackEvent(Event("E"), ConsumerType::All), std::logic_error);
    // Unlike TrackEvent, the asynchronous call does not throw at the call itself. It returns a
    // task that has already failed, with no frames pumped, and the exception comes out of
    // GetResult.
    auto early = raw->CompleteCompositionAsync({attribution});
    ASSERT_TRUE(early.IsFaulted());
    EXPECT_THROW(early.GetResult(), std::logic_error);

    auto service = MakeService();
    EXPECT_THROW(service->Initialize(), std::logic_error);
    auto nullProxy = service->CompleteCompositionAsync({nullptr});
    ASSERT_TRUE(nullProxy.IsFaulted());
    EXPECT_THROW(nullProxy.GetResult(), std::invalid_argument);
    // A composition that failed leaves the service not initialized: IsInitialized reports a
    // finished composition, not merely a call to Initialize.
    EXPECT_FALSE(service->IsInitialized());
}

TEST_F(AnalyticsServiceTest, TheCompositionAssetRegistersAFactoryOverTheContextsServices) {
    auto asset = engine::assets::SettingsRegistry::Instance().Load("AnalyticsCoreContextProcessorScriptable");
    auto processor = std::dynamic_pointer_cast<AnalyticsCoreContextProcessorScriptable>(asset);
    ASSERT_TRUE(processor);
    ASSERT_TRUE(processor->settings);
    qmodules::service_locator::ServiceLocatorContext context;
    context.Set(rig.flowTracker);
    context.Set(rig.store);
    processor->PrefillContext(context);
    // The two services set above plus the one registration that PrefillContext adds for the
    // analytics service.
    EXPECT_EQ(context.RegistrationCount(), 3u);
    context.CompleteComposition();
    auto service = context.Get<AnalyticsService>();
    ASSERT_TRUE(service);
    service->Initialize();
    EXPECT_TRUE(log.Has("INFO AnalyticsService: Core AnalyticsService initialization completed"));
    // An empty proxy list is valid: composition completes with nobody to deliver to.
    Compose(*service, {});

    // Here the settings are written inside the asset's own JSON, and the flag must arrive in the
    // configuration from there.
    auto inlineSettings = engine::assets::SettingsRegistry::Instance().Create(
        {{"class", "AnalyticsCoreContextProcessorScriptable"},
         {"settings", {{"configuration", {{"isLoggingEnabled", false}}}}}});
    EXPECT_FALSE(std::dynamic_pointer_cast<AnalyticsCoreContextProcessorScriptable>(inlineSettings)
                     ->settings->Configuration()
                     .IsLoggingEnabled());
    // Built directly, with no settings assigned, so PrefillContext reports an exception.
    auto missing = std::make_shared<AnalyticsCoreContextProcessorScriptable>();
    EXPECT_THROW(missing->PrefillContext(context), std::runtime_error);
}
