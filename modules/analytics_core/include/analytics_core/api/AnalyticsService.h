#pragma once
// AnalyticsService: the one entry for analytics events. TrackEvent takes the event over (the caller
// never disposes it). Until CompleteCompositionAsync has finished, events wait in the deferred
// queue (at most 50, saved at every application pause); afterwards each event passes the
// pre-processors in subscription order, then every registered proxy whose key shares a bit with its
// target set, in registration order, synchronously, and its map goes back to the pool.
//
// A pre-processor or proxy that throws is logged and skipped: the others, the drain and the caller
// go on (the count of proxies reached leaves it out).
//
// Lifecycle: factory -> Initialize() -> TrackEvent ... -> CompleteCompositionAsync() (once) ->
// TrackEvent ... -> Dispose(). TrackEvent before Initialize, and a second Initialize or
// CompleteCompositionAsync, throw std::logic_error. Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analytics_core/api/AnalyticsEventData.h"
#include "analytics_core/api/AnalyticsPreProcessorDisposable.h"
#include "analytics_core/api/ConsumerType.h"
#include "analytics_core/api/IAnalyticsPreProcessor.h"
#include "analytics_core/api/IAnalyticsProxy.h"
#include "analytics_core/configuration/AnalyticsConfiguration.h"
#include "application_flow_tracker/api/FlowTracker.h"
#include "engine/core/IDisposable.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "value_logger/api/Logger.h"

namespace qmodules::analytics_core {

class DeferredEventsQueue;
class DeferredEventsStorage;

class AnalyticsService final : public engine::IDisposable {
  public:
    // Only stores the three; nothing is queued before Initialize.
    AnalyticsService(std::shared_ptr<application_flow_tracker::FlowTracker> applicationFlowTracker,
                     std::shared_ptr<persistent_storage::PersistentStorage> persistentStorage,
                     AnalyticsConfiguration configuration);
    ~AnalyticsService() override;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // Creates the deferred queue and its storage, which subscribes to application pauses.
    void Initialize();

    void TrackEvent(AnalyticsEventData eventData, ConsumerType targetProxies);

    // Registers the proxies (a second one with a key already registered is ignored with a warning;
    // a null one throws std::invalid_argument), restores the stored events in front of the queue,
    // delivers the queue in order and switches to direct delivery. The token reaches the store's
    // read and delete. A failure (or cancellation) faults the task and leaves the service queueing.
    engine::tasks::Task<void> CompleteCompositionAsync(
        std::vector<std::shared_ptr<IAnalyticsProxy>> proxies,
        engine::tasks::CancellationToken cancellationToken = {});

    // Appends the pre-processor (duplicates allowed); the handle removes it again. The service
    // holds it by reference: keep the handle no longer than the pre-processor lives.
    std::shared_ptr<AnalyticsPreProcessorDisposable> SubscribeAnalyticsPreProcessor(
        IAnalyticsPreProcessor& preProcessor);
    // Removes the first occurrence (nothing when absent).
    void UnsubscribeAnalyticsPreProcessor(IAnalyticsPreProcessor& preProcessor);

    // Forgets the proxies (they are not disposed).
    void Dispose() override;

    // "none" for an empty map, else "key=value" texts in map order joined with ", ".
    static std::string FormatParameters(const ParameterMap& parameters);

    bool IsInitialized() const { return _isInitialized; }
    std::size_t ProxyCount() const { return _proxies.size(); }
    // The deferred queue while the service is collecting; null before Initialize and once composed.
    const DeferredEventsQueue* DeferredEvents() const { return _deferredEvents.get(); }

  private:
    void TrackEventInternal(AnalyticsEventData& eventData, ConsumerType targetProxies);
    int TrackEventThroughProxies(AnalyticsEventData& eventData, ConsumerType targetProxies);
    void ProcessDeferredEvents();

    std::vector<std::pair<ConsumerType, std::shared_ptr<IAnalyticsProxy>>> _proxies;
    std::shared_ptr<PreProcessorList> _preProcessors;
    std::shared_ptr<application_flow_tracker::FlowTracker> _applicationFlowTracker;
    std::shared_ptr<persistent_storage::PersistentStorage> _persistentStorage;
    AnalyticsConfiguration _configuration;
    value_logger::Logger _logger;
    std::shared_ptr<DeferredEventsQueue> _deferredEvents;
    std::shared_ptr<DeferredEventsStorage> _deferredEventsStorage;
    bool _isInitialized = false;
    bool _compositionStarted = false;
};

}  // namespace qmodules::analytics_core
