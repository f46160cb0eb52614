#pragma once
// One queued event with its target set. It holds a copy of the event (sharing its map).
#include "analytics_core/api/AnalyticsEventData.h"
#include "analytics_core/api/ConsumerType.h"

namespace qmodules::analytics_core {

class DeferredEvent {
  public:
    // The empty entry: no name, no map, target set 0.
    DeferredEvent() = default;
    DeferredEvent(const AnalyticsEventData& eventData, ConsumerType targetProxies)
        : _eventData(eventData), _targetProxies(targetProxies) {}

    const AnalyticsEventData& EventData() const { return _eventData; }
    AnalyticsEventData& EventData() { return _eventData; }
    ConsumerType TargetProxies() const { return _targetProxies; }

  private:
    AnalyticsEventData _eventData;
    ConsumerType _targetProxies = static_cast<ConsumerType>(0);
};

}  // namespace qmodules::analytics_core
