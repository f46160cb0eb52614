#pragma once
#include "engine/tasks/Task.h"

namespace qmodules::application_flow_tracker {

// A service that reacts to the application being paused (true) or resumed (false). The handler
// runs synchronously up to its first wait inside the pause notification.
class IPauseSubscription {
  public:
    virtual ~IPauseSubscription() = default;
    virtual engine::tasks::Task<void> HandlePauseAsync(bool pauseStatus) = 0;
};

}  // namespace qmodules::application_flow_tracker
