#pragma once
// Sees every delivered event, in place, before any proxy does; it may add or change parameters.
#include "analytics_core/api/AnalyticsEventData.h"

namespace qmodules::analytics_core {

class IAnalyticsPreProcessor {
  public:
    virtual ~IAnalyticsPreProcessor() = default;
    virtual void PreProcessEvent(AnalyticsEventData& eventData) = 0;
};

}  // namespace qmodules::analytics_core
