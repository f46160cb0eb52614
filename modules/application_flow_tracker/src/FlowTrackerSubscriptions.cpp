#include "application_flow_tracker/api/FlowTracker.h"

#include <algorithm>

namespace qmodules::application_flow_tracker {
namespace {
// Removes the first occurrence of `subscriber` from every level, whatever level it was made for.
template <class Map, class Subscriber>
void RemoveFirstFromEveryLevel(Map& levels, Subscriber* subscriber) {
    for (auto& [level, list] : levels) {
        auto it = std::find(list.begin(), list.end(), subscriber);
        if (it != list.end()) list.erase(it);
    }
}
}  // namespace

void FlowTrackerSubscriptions::UnsubscribePause(IPauseSubscription& pauseSubscription) {
    RemoveFirstFromEveryLevel(pause, &pauseSubscription);
}

void FlowTrackerSubscriptions::UnsubscribeFocus(IFocusSubscription& focusSubscription) {
    RemoveFirstFromEveryLevel(focus, &focusSubscription);
}

}  // namespace qmodules::application_flow_tracker
