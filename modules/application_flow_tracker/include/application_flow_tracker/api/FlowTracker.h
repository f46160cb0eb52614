#pragma once
// FlowTracker: passes the application's pause and focus changes to subscribed services. On each
// change it starts every subscriber's handler synchronously, High before Normal before Low and in
// subscription order within a level (each runs up to its first wait before the next is called),
// then awaits them all together without holding up the notification. Each change is its own
// fan-out: there is no queue and no time-out, and a fan-out's failure reaches only the task
// library's unobserved-exception report.
//
// Subscribers are held by reference: a subscriber keeps its handle and disposes it before it goes
// away (dropping the handle disposes it too). The same subscriber may be subscribed more than once;
// disposing one handle removes the first occurrence of that subscriber from every level.
//
// Changes reach the tracker only after Initialize, which puts a FlowTrackerView on the persistent
// scene object "FlowTracker" of the current scene. Main thread only; no lock is taken.
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "application_flow_tracker/api/IFocusSubscription.h"
#include "application_flow_tracker/api/IPauseSubscription.h"
#include "application_flow_tracker/api/ImportanceLevel.h"
#include "engine/core/Handle.h"
#include "engine/core/IDisposable.h"
#include "engine/core/SceneObject.h"
#include "engine/tasks/Task.h"
#include "value_logger/api/Logger.h"

namespace qmodules::application_flow_tracker {

class FlowTrackerView;

// The subscription lists, shared with the handles so that a handle outliving the tracker is harmless.
struct FlowTrackerSubscriptions {
    std::map<ImportanceLevel, std::vector<IPauseSubscription*>> pause;
    std::map<ImportanceLevel, std::vector<IFocusSubscription*>> focus;

    void UnsubscribePause(IPauseSubscription& pauseSubscription);
    void UnsubscribeFocus(IFocusSubscription& focusSubscription);
};

class FlowTracker final : public engine::IDisposable {
  public:
    explicit FlowTracker(bool isLoggingEnabled);
    // Detaches from the view, so a scene object that outlives the tracker dispatches nothing.
    ~FlowTracker() override;
    FlowTracker(const FlowTracker&) = delete;
    FlowTracker& operator=(const FlowTracker&) = delete;

    // Creates the scene object and attaches the tracker to it. Throws std::logic_error without a
    // current scene. Called once.
    void Initialize();

    // Appends the subscriber to the level's list (duplicates allowed) and returns its handle.
    // A level that is not one of the three throws std::out_of_range, and nothing is added.
    std::shared_ptr<engine::IDisposable> SubscribePause(ImportanceLevel level,
                                                        IPauseSubscription& pauseSubscription);
    std::shared_ptr<engine::IDisposable> SubscribeFocus(ImportanceLevel level,
                                                        IFocusSubscription& focusSubscription);

    // The fan-outs. A handler that throws while being started stops the starting (later ones are
    // not called); any failure fails the returned task once the started handlers have finished.
    engine::tasks::Task<void> HandlePauseInterruption(bool isPaused);
    engine::tasks::Task<void> HandleFocusInterruption(bool hasFocus);

    // Destroys the scene object and forgets every subscription; later changes dispatch nothing and
    // later subscriptions throw std::out_of_range.
    void Dispose() override;

    engine::Handle<engine::SceneObject> FlowTrackerObject() const { return _flowTrackerObject; }

  private:
    void OnPauseChanged(bool isPaused);
    void OnFocusChanged(bool hasFocus);
    void DetachView();

    value_logger::Logger _logger;
    engine::Handle<engine::SceneObject> _flowTrackerObject;
    engine::Handle<FlowTrackerView> _view;
    const std::array<ImportanceLevel, 3> _importanceLevels{ImportanceLevel::High, ImportanceLevel::Normal,
                                                           ImportanceLevel::Low};
    std::shared_ptr<FlowTrackerSubscriptions> _subscriptions;
};

}  // namespace qmodules::application_flow_tracker
