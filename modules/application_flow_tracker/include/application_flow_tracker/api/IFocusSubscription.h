#pragma once
#include "engine/tasks/Task.h"

namespace qmodules::application_flow_tracker {

// A service that reacts to the application gaining (true) or losing (false) focus. The handler
// runs synchronously up to its first wait inside the focus notification.
class IFocusSubscription {
  public:
    virtual ~IFocusSubscription() = default;
    virtual engine::tasks::Task<void> HandleFocusAsync(bool hasFocus) = 0;
};

}  // namespace qmodules::application_flow_tracker
