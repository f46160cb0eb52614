#pragma once
// An analytics backend. Its key is one single-bit ConsumerType, fixed for its lifetime; TrackEvent
// delivers one event synchronously on the main thread and keeps nothing of the view.
#include "analytics_core/api/ConsumerType.h"
#include "analytics_core/api/ProxyAnalyticsEventData.h"
#include "engine/core/IDisposable.h"

namespace qmodules::analytics_core {

class IAnalyticsProxy : public engine::IDisposable {
  public:
    virtual ConsumerType GetConsumerType() const = 0;
    virtual void TrackEvent(const ProxyAnalyticsEventData& eventData) = 0;
};

}  // namespace qmodules::analytics_core
