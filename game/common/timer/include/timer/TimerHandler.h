#pragma once
// TimerHandler: finite and periodic timers driven by the frame loop, in scaled game time (a time
// scale of 0 holds them).
//
// Lifecycle: construct -> Initialize() -> Run() -> Dispose(). Run starts the update loop without
// waiting for it; its first pass runs inside the call, then one pass per frame in the frame loop's
// task-continuation phase. Dispose stops the loop (the lists stay as they are); it is safe before
// Initialize and more than once. The destructor stops the loop too, so a dropped handler is never
// touched again.
//
// Pass order: queued removals; finite timers (count down, then end the ones below zero, once each);
// periodic timers (count down, then call back the ones below zero with the overshoot and restart
// them at their full period). Timers added by a callback wait for the next pass; RemoveTimer takes
// effect at the start of the next pass. A missing callback is skipped. A callback that throws ends
// the loop for good; the error goes to the task library's unobserved-exception handler.
//
// Main thread only. No allocation per pass beyond what callbacks do.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/IDisposable.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "timer/TimerInfo.h"

namespace game {

class TimerHandler final : public engine::IDisposable {
  public:
    static constexpr int TimersCapacity = 5;

    TimerHandler() = default;
    ~TimerHandler() override;
    TimerHandler(const TimerHandler&) = delete;
    TimerHandler& operator=(const TimerHandler&) = delete;

    void Initialize();
    // Throws std::logic_error before Initialize.
    void Run();
    // Throws std::logic_error before Initialize.
    TimerId AddTimer(TimerInfo timerInfo);
    void RemoveTimer(TimerId id);
    void Dispose() override;

    bool IsInitialized() const { return _cancellationTokenSource != nullptr; }
    std::size_t FiniteTimerCount() const { return _finiteTimers.size(); }
    std::size_t PeriodicTimerCount() const { return _periodicTimers.size(); }
    // Passes the update loop has made (the first inside Run).
    std::int64_t PassCount() const { return _passCount; }

  private:
    engine::tasks::Task<void> UpdateLoop(engine::tasks::CancellationToken token);
    void UpdatePass(float dt);

    std::unique_ptr<engine::tasks::CancellationTokenSource> _cancellationTokenSource;
    std::int32_t _currentTimerId = 0;
    std::int64_t _passCount = 0;
    std::vector<FiniteTimerEntry> _finiteTimers;
    std::vector<PeriodicTimerEntry> _periodicTimers;
    std::vector<TimerId> _timersToRemove;  // first in, first out; drained whole at each pass
};

// Disposing queues the removal of one timer; nothing happens when the handler is gone.
class TimerDisposable final : public engine::IDisposable {
  public:
    TimerDisposable(const std::shared_ptr<TimerHandler>& timerHandler, TimerId timerId)
        : _timerHandler(timerHandler), _timerId(timerId) {}

    void Dispose() override {
        if (auto handler = _timerHandler.lock()) handler->RemoveTimer(_timerId);
    }

  private:
    std::weak_ptr<TimerHandler> _timerHandler;
    TimerId _timerId;
};

}  // namespace game
