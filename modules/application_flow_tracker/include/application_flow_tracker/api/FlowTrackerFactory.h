/*
 * Creates a FlowTracker under shared ownership; it has no scene object until the caller runs its
 * Initialize.
 */
#pragma once
#include <memory>

#include "application_flow_tracker/api/FlowTracker.h"

namespace qmodules::application_flow_tracker {

class FlowTrackerFactory {
  public:
    FlowTrackerFactory() = delete;
    static std::shared_ptr<FlowTracker> Create(bool isLoggingEnabled) {
        return std::make_shared<FlowTracker>(isLoggingEnabled);
    }
};

}  // namespace qmodules::application_flow_tracker
