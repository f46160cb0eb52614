#include "timer/TimerHandler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/tasks/Awaiters.h"

namespace game {

namespace {
template <class Entries>
void RemoveFirst(Entries& entries, TimerId id) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.Id == id; });
    if (it != entries.end()) entries.erase(it);
}
}  // namespace

TimerHandler::~TimerHandler() {
    // A loop still waiting for its next frame must not come back to a freed handler.
    if (_cancellationTokenSource) _cancellationTokenSource->Cancel();
}

void TimerHandler::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    // A second Initialize must not leave the first loop running over the new lists.
    if (_cancellationTokenSource) _cancellationTokenSource->Cancel();
    _finiteTimers.clear();
    _finiteTimers.reserve(TimersCapacity);
    _periodicTimers.clear();
    _periodicTimers.reserve(TimersCapacity);
    _timersToRemove.clear();
    _timersToRemove.reserve(2);
    _cancellationTokenSource = std::make_unique<engine::tasks::CancellationTokenSource>();
    _currentTimerId = 0;
}

void TimerHandler::Run() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_cancellationTokenSource) throw std::logic_error("TimerHandler.Run called before Initialize");
    engine::tasks::Forget(UpdateLoop(_cancellationTokenSource->Token()));
}

TimerId TimerHandler::AddTimer(TimerInfo timerInfo) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_cancellationTokenSource) throw std::logic_error("TimerHandler.AddTimer called before Initialize");
    const TimerId id(_currentTimerId++);
    if (timerInfo.WithPeriodicUpdate) {
        _periodicTimers.push_back(PeriodicTimerEntry{
            id, timerInfo.Period, std::move(timerInfo.PeriodicCallback), timerInfo.Period});
    }
    if (timerInfo.DurationType == TimerDurationType::Finite) {
        _finiteTimers.push_back(FiniteTimerEntry{id, std::move(timerInfo.EndCallback), timerInfo.TimeRange});
    }
    return id;
}

void TimerHandler::RemoveTimer(TimerId id) {
    ENGINE_ASSERT_MAIN_THREAD();
    _timersToRemove.push_back(id);
}

void TimerHandler::Dispose() {
    ENGINE_ASSERT_MAIN_THREAD();
    // Before Initialize there is no loop and no source: nothing to stop, and the owner's disposal
    // walk must go on to its older entries.
    if (!_cancellationTokenSource) return;
    _cancellationTokenSource->Cancel();
    _cancellationTokenSource->Dispose();
}

engine::tasks::Task<void> TimerHandler::UpdateLoop(engine::tasks::CancellationToken token) {
    while (!token.IsCancellationRequested()) {
        ++_passCount;
        UpdatePass(engine::Time::DeltaTime());
        try {
            co_await engine::tasks::NextFrame(token);
        } catch (const engine::tasks::OperationCanceledException&) {
            co_return;  // disposed, or the frame loop is shutting down
        }
    }
}

void TimerHandler::UpdatePass(float dt) {
    for (const TimerId& id : _timersToRemove) {
        RemoveFirst(_periodicTimers, id);
        RemoveFirst(_finiteTimers, id);
    }
    _timersToRemove.clear();

    // Callbacks may append timers and so move the list's storage; each callback is moved out of its
    // entry for the call and back afterwards (by index: entries are only appended during a pass).
    const std::size_t finiteCount = _finiteTimers.size();
    for (std::size_t i = 0; i < finiteCount; ++i) _finiteTimers[i].LeftTime -= dt;
    for (std::size_t i = 0; i < finiteCount; ++i) {
        if (!(_finiteTimers[i].LeftTime < 0)) continue;
        const TimerId id = _finiteTimers[i].Id;
        if (_finiteTimers[i].EndCallback) {
            auto callback = std::move(_finiteTimers[i].EndCallback);
            callback();
            _finiteTimers[i].EndCallback = std::move(callback);
        }
        _timersToRemove.push_back(id);
    }

    const std::size_t periodicCount = _periodicTimers.size();
    for (std::size_t i = 0; i < periodicCount; ++i) _periodicTimers[i].Period -= dt;
    for (std::size_t i = 0; i < periodicCount; ++i) {
        PeriodicTimerEntry& entry = _periodicTimers[i];
        if (!(entry.Period < 0)) continue;
        const float overshoot = -entry.Period;
        entry.Period = entry.PeriodRange;
        if (entry.PeriodicCallback) {
            auto callback = std::move(entry.PeriodicCallback);
            callback(overshoot);
            _periodicTimers[i].PeriodicCallback = std::move(callback);
        }
    }
}

}  // namespace game
