#pragma once
// What a proxy sees of an event: its name and its parameter map (the event's own map, not a copy).
// Taken before the pre-processors run, so parameters they add or change are seen, while a new name
// or map they put into the event is not. A proxy reads it only during its TrackEvent call.
#include <memory>
#include <string>

#include "analytics_core/api/AnalyticsEventData.h"

namespace qmodules::analytics_core {

class ProxyAnalyticsEventData {
  public:
    explicit ProxyAnalyticsEventData(const AnalyticsEventData& eventData)
        : _eventName(eventData.EventName()), _parameters(eventData.SharedParameters()) {}

    const std::string& EventName() const { return _eventName; }
    const ParameterMap& Parameters() const;

  private:
    std::string _eventName;
    std::shared_ptr<const ParameterMap> _parameters;
};

}  // namespace qmodules::analytics_core
