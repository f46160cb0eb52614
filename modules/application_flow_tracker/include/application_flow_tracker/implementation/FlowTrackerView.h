#pragma once
// The scene component through which the engine's pause and focus notifications reach the tracker.
// It forwards each notification to its callbacks while they are set; its destroy hook clears them.
#include <functional>

#include "engine/core/Component.h"

namespace qmodules::application_flow_tracker {

class FlowTrackerView final : public engine::Component {
  public:
    using Action = std::function<void(bool)>;

    // Module-internal: set by FlowTracker::Initialize.
    Action FocusChangedAction;
    Action PauseChangedAction;

    // Adds `action` after whatever `field` already calls.
    static void Combine(Action& field, Action action);

  protected:
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;
};

}  // namespace qmodules::application_flow_tracker
