#pragma once
// The handles returned by FlowTracker::SubscribePause / SubscribeFocus. The first Dispose removes
// the subscriber (its first occurrence in every level) and clears the handle's tracker; later ones
// do nothing. Destroying a handle disposes it.
#include <memory>
#include <type_traits>
#include <utility>

#include "application_flow_tracker/api/FlowTracker.h"

namespace qmodules::application_flow_tracker {

template <class Subscription>
class SubscriptionDisposable final : public engine::IDisposable {
  public:
    SubscriptionDisposable(std::weak_ptr<FlowTrackerSubscriptions> flowTracker, Subscription& subscription)
        : _flowTracker(std::move(flowTracker)), _subscription(&subscription) {}
    ~SubscriptionDisposable() override { Dispose(); }

    void Dispose() override {
        auto tracker = std::exchange(_flowTracker, {}).lock();
        if (!tracker) return;
        if constexpr (std::is_same_v<Subscription, IPauseSubscription>) {
            tracker->UnsubscribePause(*_subscription);
        } else {
            tracker->UnsubscribeFocus(*_subscription);
        }
    }

  private:
    std::weak_ptr<FlowTrackerSubscriptions> _flowTracker;
    Subscription* _subscription;
};

using PauseSubscriptionDisposable = SubscriptionDisposable<IPauseSubscription>;
using FocusSubscriptionDisposable = SubscriptionDisposable<IFocusSubscription>;

}  // namespace qmodules::application_flow_tracker
