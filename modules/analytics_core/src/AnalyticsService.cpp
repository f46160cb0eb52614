/*
 * Delivers tracked events to the proxies that their target set selects, after the pre-processors
 * have run over them. Until composition is done, TrackEvent only queues; CompleteCompositionAsync
 * registers the proxies, has the stored events put ahead of the queued ones, delivers the whole
 * queue and then switches to direct delivery. Initialize must come first, and composition can be
 * started once. An exception from a pre-processor or a proxy's TrackEvent is logged and does not
 * keep the event from the rest.
 */
#include "analytics_core/api/AnalyticsService.h"

#include <exception>
#include <stdexcept>

#include "analytics_core/implementation/DeferredEventsQueue.h"
#include "analytics_core/implementation/DeferredEventsStorage.h"
#include "engine/core/MainThread.h"
#include "engine/core/TypeName.h"

namespace qmodules::analytics_core {

namespace {
// An exception_ptr gives no access to what it holds, so it is rethrown to reach the message;
// anything not derived from std::exception has none to give.
std::string Describe(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown error";
    }
}
}  // namespace

// Takes out one entry at most: a pre-processor subscribed twice still runs once per event after
// one removal, and an absent one changes nothing.
void RemoveFirst(PreProcessorList& list, IAnalyticsPreProcessor& preProcessor) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == &preProcessor) {
            list.erase(it);
            return;
        }
    }
}

// The list is held weakly, so a handle that outlives the service finds nothing to change. Both
// members are cleared, so a second call cannot remove a later subscription of the same
// pre-processor.
void AnalyticsPreProcessorDisposable::Dispose() {
    auto list = _analyticsService.lock();
    _analyticsService.reset();
    if (list && _preProcessor) RemoveFirst(*list, *_preProcessor);
    _preProcessor = nullptr;
}

AnalyticsService::AnalyticsService(
    std::shared_ptr<application_flow_tracker::FlowTracker> applicationFlowTracker,
    std::shared_ptr<persistent_storage::PersistentStorage> persistentStorage,
    AnalyticsConfiguration configuration)
    : _preProcessors(std::make_shared<PreProcessorList>()),
      _applicationFlowTracker(std::move(applicationFlowTracker)),
      _persistentStorage(std::move(persistentStorage)),
      _configuration(configuration) {}

AnalyticsService::~AnalyticsService() = default;

void AnalyticsService::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    // The queue pointer is null again after composition, so the two flags are what turn away a
    // late second call.
    if (_deferredEvents || _isInitialized || _compositionStarted)
        throw std::logic_error("AnalyticsService is already initialized");
    if (!_applicationFlowTracker || !_persistentStorage)
        throw std::invalid_argument("AnalyticsService needs a FlowTracker and a PersistentStorage");
    const bool logging = _configuration.IsLoggingEnabled();
    _logger = value_logger::Logger::GetLogger<AnalyticsService>(logging);
    _deferredEvents = std::make_shared<DeferredEventsQueue>(logging);
    _deferredEventsStorage =
        std::make_shared<DeferredEventsStorage>(_deferredEvents, _applicationFlowTracker, _persistentStorage);
    _deferredEventsStorage->Initialize(logging);
    _logger.LogInfo("Core AnalyticsService initialization completed");
}

void AnalyticsService::TrackEvent(AnalyticsEventData eventData, ConsumerType targetProxies) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Stays false while composition waits for the store, so events tracked in that time join the
    // back of the queue, behind the restored ones.
    if (_isInitialized) {
        TrackEventInternal(eventData, targetProxies);
        return;
    }
    if (!_deferredEvents) throw std::logic_error("AnalyticsService.Initialize must run before TrackEvent");
    _deferredEvents->EnqueueEvent(std::move(eventData), targetProxies);
}

void AnalyticsService::TrackEventInternal(AnalyticsEventData& eventData, ConsumerType targetProxies) {
    const int reached = TrackEventThroughProxies(eventData, targetProxies);
    _logger.LogInfo("Event {0} tracked in {1}/{2} targeted proxies", eventData.EventName(), reached,
                    static_cast<int>(_proxies.size()));
    eventData.Dispose();
}

// Gives the number of proxies that took the event without throwing: with three registered, two
// selected and one of those failing, the result is 1.
int AnalyticsService::TrackEventThroughProxies(AnalyticsEventData& eventData, ConsumerType targetProxies) {
    const ProxyAnalyticsEventData view(eventData);
    // Indexes are re-read at each step: a pre-processor may unsubscribe itself while it runs.
    auto preProcessors = _preProcessors;
    for (std::size_t i = 0; i < preProcessors->size(); ++i) {
        IAnalyticsPreProcessor* preProcessor = (*preProcessors)[i];
        try {
            preProcessor->PreProcessEvent(eventData);
        } catch (...) {
            _logger.LogError("A pre-processor failed on event {0}: {1}", view.EventName(),
                             Describe(std::current_exception()));
        }
    }
    int reached = 0;
    for (std::size_t i = 0; i < _proxies.size(); ++i) {
        // Copied out of the list: if the call leads to Dispose, which clears _proxies, the entry
        // in use lives on until the call returns, and the loop then ends.
        auto [key, proxy] = _proxies[i];
        if (!SharesBit(key, targetProxies)) continue;
        try {
            proxy->TrackEvent(view);
            ++reached;
        } catch (...) {
            _logger.LogError("Proxy of type {0} failed to track event {1}: {2}", key, view.EventName(),
                             Describe(std::current_exception()));
        }
    }
    return reached;
}

engine::tasks::Task<void> AnalyticsService::CompleteCompositionAsync(
    std::vector<std::shared_ptr<IAnalyticsProxy>> proxies,
    engine::tasks::CancellationToken cancellationToken) {
    // The storage is null both before Initialize and after a finished composition;
    // _compositionStarted tells the two apart for the message.
    if (!_deferredEventsStorage) {
        throw std::logic_error(_compositionStarted
                                   ? "AnalyticsService composition has already run"
                                   : "AnalyticsService.Initialize must run before composition");
    }
    // Turns away a second call while the first still waits for the restore, or after the first has
    // failed.
    if (_compositionStarted) throw std::logic_error("AnalyticsService composition has already run");
    // Set before the steps that can fail, so a null proxy or a cancelled restore cannot be
    // followed by another attempt.
    _compositionStarted = true;

    for (const auto& proxy : proxies) {
        if (!proxy) throw std::invalid_argument("A null analytics proxy cannot be registered");
        const ConsumerType key = proxy->GetConsumerType();
        bool present = false;
        // The first proxy of a type wins. Keys are compared for equality, and a later proxy with
        // an equal key is skipped with a warning.
        for (const auto& [registered, _] : _proxies) present = present || registered == key;
        if (present) {
            _logger.LogWarning("Proxy of type {0} is already registered", key);
            continue;
        }
        _proxies.emplace_back(key, proxy);
    }
    _logger.LogInfo("Registered {0} analytics proxies", static_cast<int>(_proxies.size()));

    // Held here: the routine must not lose the storage if the service is disposed meanwhile.
    auto storage = _deferredEventsStorage;
    // If this throws or is cancelled, _isInitialized stays false and events go on being queued.
    co_await storage->RestoreEventsAsync(std::move(cancellationToken));

    // The queue is drained before the flag is set, so an event that a proxy tracks during the
    // drain is queued and goes out in its turn. Nothing suspends between the two steps, so no
    // caller on the main thread finds the queue gone and the flag still false.
    ProcessDeferredEvents();
    _isInitialized = true;
    _logger.LogInfo("AnalyticsService composition completed");
}

void AnalyticsService::ProcessDeferredEvents() {
    int events = 0;
    int deliveries = 0;
    DeferredEvent deferred;
    // The queue is asked again on each pass, which picks up events added during delivery. Two
    // events that reach 2 and 1 proxies count as 2 events and 3 deliveries.
    while (_deferredEvents->TryDequeue(deferred)) {
        ++events;
        deliveries += TrackEventThroughProxies(deferred.EventData(), deferred.TargetProxies());
        deferred.EventData().Dispose();
    }
    _logger.LogInfo("Processed {0} deferred events ({1} successful tracking)", events, deliveries);
    _deferredEvents->Clear();
    // The storage's state still holds the queue, so it lives on until the storage disposes it
    // below.
    _deferredEvents = nullptr;
    // Ends the pause subscription, so that no later pause is handled for events already delivered.
    _deferredEventsStorage->Dispose();
    _deferredEventsStorage = nullptr;
    // Comes after the storage has disposed the queue, because that step hands the queue's list
    // back to this pool.
    DeferredEventsQueue::ListPool::DisposePool();
}

std::shared_ptr<AnalyticsPreProcessorDisposable> AnalyticsService::SubscribeAnalyticsPreProcessor(
    IAnalyticsPreProcessor& preProcessor) {
    // Only the address is kept, so the pre-processor must outlive its subscription, which ends
    // through the returned handle or UnsubscribeAnalyticsPreProcessor. Pre-processors run in the
    // order of subscription.
    _preProcessors->push_back(&preProcessor);
    return std::make_shared<AnalyticsPreProcessorDisposable>(_preProcessors, preProcessor);
}

void AnalyticsService::UnsubscribeAnalyticsPreProcessor(IAnalyticsPreProcessor& preProcessor) {
    RemoveFirst(*_preProcessors, preProcessor);
}

void AnalyticsService::Dispose() {
    ENGINE_ASSERT_MAIN_THREAD();
    _proxies.clear();
    _logger.LogInfo("AnalyticsService disposed");
}

// Parameters a (1) and b (true) give "a=1, b=True", in insertion order.
std::string AnalyticsService::FormatParameters(const ParameterMap& parameters) {
    if (parameters.empty()) return "none";
    std::string text;
    for (const auto& parameter : parameters) {
        if (!text.empty()) text += ", ";
        text += parameter.Key;
        text += '=';
        text += ToText(parameter.Value);
    }
    return text;
}

}  // namespace qmodules::analytics_core
