#pragma once
// The main thread's scheduler of task continuations. The frame loop calls RunFrame() once per frame
// (its "task continuations" phase); waits for the next frame, for a delay in scaled or real time and
// for a condition resume there. Post() is the one thread-safe entry: it queues work for the main
// thread's next RunFrame().
//
// Shutdown() resumes every pending wait with OperationCanceledException and makes later waits fail
// at once, so that suspended routines unwind instead of leaking at exit.
#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/tasks/CancellationToken.h"

namespace engine::tasks {

enum class DelayType { Scaled, Realtime };

class Scheduler;

namespace detail {
// One suspended wait; lives inside the waiting coroutine's frame.
struct Waiter {
    enum class Kind { NextFrame, Delay, Until };
    Kind kind = Kind::NextFrame;
    DelayType delayType = DelayType::Scaled;
    std::int64_t frame = 0;           // NextFrame: resumes in a frame after this one
    double dueTime = 0;               // Delay: game or real time at which it is due
    std::function<bool()> predicate;  // Until
    std::coroutine_handle<> handle;
    bool cancelled = false;
    bool pending = false;
    CancellationRegistration registration;
    Scheduler* scheduler = nullptr;
};

// A wait on something outside the scheduler (a completion source) that Shutdown() must end.
struct ExternalWait {
    virtual ~ExternalWait() = default;
    virtual void CancelForShutdown() = 0;
};
}  // namespace detail

class Scheduler {
  public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The scheduler of the running frame loop (the newest live one).
    static Scheduler* Current();
    bool IsMainThread() const { return std::this_thread::get_id() == _mainThread; }

    // Frame-loop side. `gameTime` and `realTime` are the loop's clocks after this frame's advance.
    void RunFrame(std::int64_t frameCount, double gameTime, double realTime);
    std::int64_t FrameCount() const { return _frame; }
    double GameTime() const { return _gameTime; }
    double RealTime() const { return _realTime; }

    // Thread-safe: runs `work` on the main thread at the next RunFrame().
    void Post(std::function<void()> work);
    void Shutdown();
    bool IsShutDown() const { return _shutDown; }
    std::size_t PendingCount() const { return _pending.size(); }

    // Used by the awaiters.
    void Suspend(detail::Waiter& waiter, const CancellationToken& token);
    void TrackExternal(std::weak_ptr<detail::ExternalWait> wait);

  private:
    void Remove(detail::Waiter& waiter);
    bool IsDue(const detail::Waiter& waiter) const;
    void DrainPosted();

    std::thread::id _mainThread;
    std::vector<detail::Waiter*> _pending;
    std::mutex _postMutex;
    std::deque<std::function<void()>> _posted;
    std::vector<std::weak_ptr<detail::ExternalWait>> _external;
    std::int64_t _frame = 0;
    double _gameTime = 0;
    double _realTime = 0;
    bool _shutDown = false;
    Scheduler* _previous = nullptr;
};

}  // namespace engine::tasks
