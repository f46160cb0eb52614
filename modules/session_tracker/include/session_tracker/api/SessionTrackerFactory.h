/*
 * Builds a shared SessionTracker from its flow tracker, configuration and clocks.
 */
#pragma once
#include <memory>

#include "session_tracker/api/SessionTracker.h"

namespace qmodules::session_tracker {

class SessionTrackerFactory {
  public:
    SessionTrackerFactory() = delete;
    // Only constructs the tracker; the caller still has to call Initialize with a session record.
    // Passing clocks replaces the engine's.
    static std::shared_ptr<SessionTracker> Create(
        std::shared_ptr<application_flow_tracker::FlowTracker> flowTracker,
        const SessionTrackerConfiguration& configuration, SessionClocks clocks = SessionClocks::Engine()) {
        return std::make_shared<SessionTracker>(std::move(flowTracker), configuration, std::move(clocks));
    }
};

}  // namespace qmodules::session_tracker
