#pragma once
// Waits that resume on the frame loop's "task continuations" phase. Each takes an optional token:
// a cancelled token (before or during the wait) ends the wait with OperationCanceledException, and
// so does the scheduler's shutdown.
#include <coroutine>
#include <functional>
#include <stdexcept>

#include "engine/tasks/Scheduler.h"

namespace engine::tasks {

namespace detail {
inline Scheduler& RequireScheduler() {
    Scheduler* s = Scheduler::Current();
    if (!s) throw std::logic_error("No frame-loop scheduler is running");
    return *s;
}

struct WaitAwaiter {
    Waiter waiter;
    CancellationToken token;
    bool immediate = false;

    bool await_ready() {
        Scheduler& s = RequireScheduler();
        if (s.IsShutDown() || token.IsCancellationRequested()) {
            waiter.cancelled = true;
            return true;
        }
        return immediate;
    }
    void await_suspend(std::coroutine_handle<> h) {
        waiter.handle = h;
        RequireScheduler().Suspend(waiter, token);
    }
    void await_resume() const {
        if (waiter.cancelled) throw OperationCanceledException();
    }
};
}  // namespace detail

// Resumes in the next frame's continuation phase.
inline detail::WaitAwaiter NextFrame(CancellationToken token = {}) {
    detail::WaitAwaiter a;
    a.waiter.kind = detail::Waiter::Kind::NextFrame;
    a.waiter.frame = detail::RequireScheduler().FrameCount();
    a.token = std::move(token);
    return a;
}

// Resumes in the first frame after `seconds` of game time (Scaled: held while the time scale is 0)
// or of real time have passed; never in the frame that started it.
inline detail::WaitAwaiter Delay(double seconds, DelayType type = DelayType::Scaled,
                                 CancellationToken token = {}) {
    Scheduler& s = detail::RequireScheduler();
    detail::WaitAwaiter a;
    a.waiter.kind = detail::Waiter::Kind::Delay;
    a.waiter.delayType = type;
    a.waiter.frame = s.FrameCount();
    a.waiter.dueTime = (type == DelayType::Scaled ? s.GameTime() : s.RealTime()) + seconds;
    a.token = std::move(token);
    return a;
}
inline detail::WaitAwaiter Delay(double seconds, CancellationToken token) {
    return Delay(seconds, DelayType::Scaled, std::move(token));
}

// Resumes at the first continuation phase in which `predicate` holds; at once when it holds now.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate, CancellationToken token = {}) {
    detail::WaitAwaiter a;
    a.immediate = predicate();
    a.waiter.kind = detail::Waiter::Kind::Until;
    a.waiter.predicate = std::move(predicate);
    a.token = std::move(token);
    return a;
}

// Continues on the main thread: at once when already there, else at the next frame.
struct SwitchToMainThread {
    bool await_ready() const { return detail::RequireScheduler().IsMainThread(); }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::RequireScheduler().Post([h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace engine::tasks
