#pragma once
// DeferredEventsQueue: the events tracked before the analytics service has completed its
// composition, front first, at most MaxQueueSize of them. The queue owns what it holds; an event it
// refuses because it is full is dropped (its map released) with a warning. Main thread only.
#include <cstddef>

#include "analytics_core/implementation/DeferredEvent.h"
#include "engine/core/IDisposable.h"
#include "pools/api/ListPool.h"
#include "value_logger/api/Logger.h"

namespace qmodules::analytics_core {

class DeferredEventsQueue final : public engine::IDisposable {
  public:
    static constexpr std::size_t MaxQueueSize = 50;
    using ListPool = pools::ListPool<DeferredEvent>;

    explicit DeferredEventsQueue(bool isLoggingEnabled);
    ~DeferredEventsQueue() override { Dispose(); }
    DeferredEventsQueue(const DeferredEventsQueue&) = delete;
    DeferredEventsQueue& operator=(const DeferredEventsQueue&) = delete;

    std::size_t Count() const { return _events ? _events->size() : 0; }

    // Appends at the back / inserts at the front; false when the queue was full and the event was
    // dropped.
    bool EnqueueEvent(AnalyticsEventData eventData, ConsumerType targetProxies);
    bool EnqueueEventToFront(AnalyticsEventData eventData, ConsumerType targetProxies);
    // Removes and gives the front event; the empty entry and false when there is none.
    bool TryDequeue(DeferredEvent& deferredEvent);
    void Clear();
    // Appends every queued event, front first; the queue is unchanged.
    void CopyEventsTo(std::vector<DeferredEvent>& targetList) const;
    // Returns the list to its pool; the queue is empty afterwards.
    void Dispose() override;

  private:
    bool Refuse(AnalyticsEventData& eventData);

    ListPool::Pointer _events;
    value_logger::Logger _logger;
};

}  // namespace qmodules::analytics_core
