/*
 * Passes engine focus and pause changes to one callback each, which may itself be a chain of
 * several.
 */
#include "application_flow_tracker/implementation/FlowTrackerView.h"

namespace qmodules::application_flow_tracker {

void FlowTrackerView::Combine(Action& field, Action action) {
    if (!field) {
        field = std::move(action);
        return;
    }
    // The old callback is moved into the new one before the field is overwritten, so earlier
    // callbacks run first.
    field = [first = std::move(field), second = std::move(action)](bool value) {
        first(value);
        second(value);
    };
}

void FlowTrackerView::OnApplicationFocus(bool focused) {
    if (FocusChangedAction) FocusChangedAction(focused);
}

void FlowTrackerView::OnApplicationPause(bool paused) {
    if (PauseChangedAction) PauseChangedAction(paused);
}

void FlowTrackerView::OnDestroy() {
    FocusChangedAction = nullptr;
    PauseChangedAction = nullptr;
}

}  // namespace qmodules::application_flow_tracker
