/*
 * Holds events in a pooled list, added at either end and taken from the front. Both ways of adding
 * pass through Refuse, and once Dispose has given the list back, the null pointer makes the queue
 * count as empty and refuse new events.
 */
#include "analytics_core/implementation/DeferredEventsQueue.h"

#include "engine/core/MainThread.h"
namespace qmodules::analytics_core {

DeferredEventsQueue::DeferredEventsQueue(bool isLoggingEnabled)
    : _events(ListPool::Get()),
      _logger(value_logger::Logger::GetLogger<DeferredEventsQueue>(isLoggingEnabled)) {}

// True means that the event was turned away and is already disposed. With 49 events held another
// gets in, with 50 it does not.
bool DeferredEventsQueue::Refuse(AnalyticsEventData& eventData) {
    if (_events && _events->size() < MaxQueueSize) return false;
    _logger.LogWarning("Deferred events queue is full, skipping event. Maximum size is {0}",
                       static_cast<int>(MaxQueueSize));
    eventData.Dispose();
    return true;
}

bool DeferredEventsQueue::EnqueueEvent(AnalyticsEventData eventData, ConsumerType targetProxies) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (Refuse(eventData)) return false;
    _events->emplace_back(eventData, targetProxies);
    return true;
}

bool DeferredEventsQueue::EnqueueEventToFront(AnalyticsEventData eventData, ConsumerType targetProxies) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (Refuse(eventData)) return false;
    // Each call lands ahead of the one before, so a caller that wants several events in order
    // passes them last to first.
    _events->emplace(_events->begin(), eventData, targetProxies);
    return true;
}

bool DeferredEventsQueue::TryDequeue(DeferredEvent& deferredEvent) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_events || _events->empty()) {
        // Overwrites whatever an earlier call left in the caller's variable.
        deferredEvent = DeferredEvent();
        return false;
    }
    deferredEvent = std::move(_events->front());
    _events->erase(_events->begin());
    return true;
}

void DeferredEventsQueue::Clear() {
    ENGINE_ASSERT_MAIN_THREAD();
    const int count = static_cast<int>(Count());
    if (_events) _events->clear();
    _logger.LogInfo("Cleared {0} events from queue", count);
}

void DeferredEventsQueue::CopyEventsTo(std::vector<DeferredEvent>& targetList) const {
    if (_events) targetList.insert(targetList.end(), _events->begin(), _events->end());
}

void DeferredEventsQueue::Dispose() {
    if (_events) ListPool::Release(std::move(_events));
    // Makes a second call, such as the destructor's after an explicit one, do nothing.
    _events = nullptr;
}

}  // namespace qmodules::analytics_core
