/*
 * Turns pause and focus changes into fan-outs over the subscribed handlers. Initialize creates a
 * scene object whose view calls back into the tracker, and each callback starts a fan-out that
 * nobody waits for. A fan-out starts the handlers level by level and returns one task for all of
 * them. The subscriber lists live in a shared object that the returned handles hold weakly, so a
 * handle may outlive the tracker. Subscribing works before Initialize, but engine notifications
 * reach the lists only after it.
 */
#include "application_flow_tracker/api/FlowTracker.h"

#include <exception>
#include <span>
#include <stdexcept>

#include "application_flow_tracker/implementation/FlowTrackerView.h"
#include "application_flow_tracker/implementation/SubscriptionDisposables.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/tasks/WhenAll.h"
#include "pools/api/ListPool.h"

namespace qmodules::application_flow_tracker {

using engine::tasks::Task;
using TaskListPool = pools::ListPool<Task<void>>;

namespace {

// Awaits the started handlers together; the pooled list goes back to its pool whatever happens.
Task<void> AwaitAndRelease(TaskListPool::Pointer tasks, std::exception_ptr startFailure) {
    std::exception_ptr failure = startFailure;
    // After a failed start the wait is skipped, so the returned task is already faulted while
    // handlers started earlier keep running.
    if (!failure) {
        try {
            co_await engine::tasks::WhenAll(std::span<Task<void>>(*tasks));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The list must live until here because WhenAll gets only a span over it, and it must be
    // released before the rethrow or a failed fan-out would keep it.
    TaskListPool::Release(std::move(tasks));
    if (failure) std::rethrow_exception(failure);
}

// One fan-out: starts every handler of `levels` in dispatch order, synchronously, then awaits them
// together. Indexes are re-read at each step so that a handler that (wrongly) changes the lists
// cannot invalidate the walk. Only this synchronous part touches the tracker; the awaiting part
// lives in its own task.
template <class Map, class Start>
Task<void> FanOut(const std::array<ImportanceLevel, 3>& order, Map& levels, Start start) {
    auto tasks = TaskListPool::Get();
    std::exception_ptr failure;
    try {
        for (ImportanceLevel level : order) {
            auto it = levels.find(level);
            // After Dispose the map has no levels, so each one is skipped and nothing starts.
            if (it == levels.end()) continue;
            auto& list = it->second;
            for (std::size_t i = 0; i < list.size(); ++i) tasks->push_back(start(*list[i]));
        }
    } catch (...) {
        // A throw from the call itself ends the walk: if the Normal handler throws, the Low ones
        // are never called.
        failure = std::current_exception();
    }
    return AwaitAndRelease(std::move(tasks), failure);
}

}  // namespace

FlowTracker::FlowTracker(bool isLoggingEnabled)
    : _logger(value_logger::Logger::GetLogger<FlowTracker>(isLoggingEnabled)),
      _subscriptions(std::make_shared<FlowTrackerSubscriptions>()) {
    // Indexing creates an empty list per level; the Subscribe methods use at(), which throws for a
    // level without one.
    for (ImportanceLevel level : _importanceLevels) {
        _subscriptions->pause[level];
        _subscriptions->focus[level];
    }
}

FlowTracker::~FlowTracker() {
    DetachView();
}

void FlowTracker::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    engine::Scene* scene = engine::Scene::Current();
    if (!scene) throw std::logic_error("FlowTracker needs a running scene");
    _flowTrackerObject = scene->CreateObject("FlowTracker");
    scene->MarkPersistent(_flowTrackerObject.Get());
    _view = _flowTrackerObject->AddComponent<FlowTrackerView>();
    // Both callbacks capture a raw this, so DetachView has to clear them before the tracker goes
    // away.
    FlowTrackerView::Combine(_view->FocusChangedAction, [this](bool hasFocus) { OnFocusChanged(hasFocus); });
    FlowTrackerView::Combine(_view->PauseChangedAction, [this](bool isPaused) { OnPauseChanged(isPaused); });
    _logger.LogInfo("FlowTracker initialized");
}

std::shared_ptr<engine::IDisposable> FlowTracker::SubscribePause(ImportanceLevel level,
                                                                 IPauseSubscription& pauseSubscription) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Only the address is stored, so the subscriber must outlive its subscription. A repeated
    // subscription adds a second entry and a second call per change.
    _subscriptions->pause.at(level).push_back(&pauseSubscription);
    return std::make_shared<PauseSubscriptionDisposable>(_subscriptions, pauseSubscription);
}

std::shared_ptr<engine::IDisposable> FlowTracker::SubscribeFocus(ImportanceLevel level,
                                                                 IFocusSubscription& focusSubscription) {
    ENGINE_ASSERT_MAIN_THREAD();
    _subscriptions->focus.at(level).push_back(&focusSubscription);
    return std::make_shared<FocusSubscriptionDisposable>(_subscriptions, focusSubscription);
}

Task<void> FlowTracker::HandlePauseInterruption(bool isPaused) {
    _logger.LogInfo("Pause interruption started to handle, isPaused: {0}", isPaused);
    return FanOut(_importanceLevels, _subscriptions->pause,
                  [isPaused](IPauseSubscription& s) { return s.HandlePauseAsync(isPaused); });
}

Task<void> FlowTracker::HandleFocusInterruption(bool hasFocus) {
    _logger.LogInfo("Focus interruption started to handle, hasFocus: {0}", hasFocus);
    return FanOut(_importanceLevels, _subscriptions->focus,
                  [hasFocus](IFocusSubscription& s) { return s.HandleFocusAsync(hasFocus); });
}

void FlowTracker::OnPauseChanged(bool isPaused) {
    ENGINE_ASSERT_MAIN_THREAD();
    engine::tasks::Forget(HandlePauseInterruption(isPaused));
}

void FlowTracker::OnFocusChanged(bool hasFocus) {
    ENGINE_ASSERT_MAIN_THREAD();
    engine::tasks::Forget(HandleFocusInterruption(hasFocus));
}

void FlowTracker::DetachView() {
    if (auto* view = _view.Get()) {
        // Clearing the callbacks first means a notification that arrives before the object is gone
        // finds nothing to call.
        view->FocusChangedAction = nullptr;
        view->PauseChangedAction = nullptr;
    }
    if (auto* object = _flowTrackerObject.Get()) object->GetScene().Destroy(object);
    _view = nullptr;
    _flowTrackerObject = nullptr;
}

void FlowTracker::Dispose() {
    ENGINE_ASSERT_MAIN_THREAD();
    DetachView();
    // This removes the levels themselves, so a later Subscribe throws std::out_of_range, while a
    // handle disposed later finds nothing to remove.
    _subscriptions->pause.clear();
    _subscriptions->focus.clear();
}

}  // namespace qmodules::application_flow_tracker
