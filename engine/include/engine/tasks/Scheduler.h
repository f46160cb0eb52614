#pragma once
// The main thread's scheduler of task continuations. The frame loop calls RunFrame() once per frame
// (its "task continuations" phase); waits for the next frame, for a delay in scaled or real time and
// for a condition resume there. Post() is the one thread-safe entry: it queues work for the main
// thread's next RunFrame().
//
// Shutdown() resumes every pending wait with OperationCanceledException and makes later waits fail
// at once, so that suspended routines unwind instead of leaking at exit.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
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

// Outstanding background work, by what each piece says it is; shared so that work ending after the
// scheduler is gone is harmless.
struct ExternalWorkCounter {
    std::mutex mutex;
    std::condition_variable done;
    int count = 0;
    std::multiset<std::string> names;
    void Begin(const std::string& name) {
        std::lock_guard lock(mutex);
        ++count;
        names.insert(name);
    }
    void End(const std::string& name) {
        {
            std::lock_guard lock(mutex);
            if (count > 0) --count;
            if (auto it = names.find(name); it != names.end()) names.erase(it);
        }
        done.notify_all();
    }
};

// The link through which other threads reach a scheduler; cut when the scheduler goes away.
struct DispatchLink {
    std::mutex mutex;
    Scheduler* target = nullptr;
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

    // Frame-loop side. BeginFrame, at the start of each frame, tells the frame's number and clocks
    // (after this frame's advance), so that a wait started anywhere in frame N resumes in a later
    // frame. RunFrame is the continuation phase.
    void BeginFrame(std::int64_t frameCount, double gameTime, double realTime);
    void RunFrame();
    // BeginFrame and RunFrame at once (tests that drive the scheduler by hand).
    void RunFrame(std::int64_t frameCount, double gameTime, double realTime) {
        BeginFrame(frameCount, gameTime, realTime);
        RunFrame();
    }
    std::int64_t FrameCount() const { return _frame; }
    double GameTime() const { return _gameTime; }
    double RealTime() const { return _realTime; }

    // Thread-safe: runs `work` on the main thread at the next RunFrame().
    void Post(std::function<void()> work);

    // Work handed to another thread whose result comes back through Post (a store's operation),
    // named by what it is ("PersistentStorage Write DeviceData"). Thread-safe; every Begin is matched
    // by one End with the same name, after the result was posted. When waiting is on (the
    // deterministic clock), RunFrame first waits until no such work is outstanding, so a result
    // lands in the same frame on every run; the wait gives up after 10 s with a warning.
    void BeginExternalWork(const std::string& name = {}) { _externalWork->Begin(name); }
    void EndExternalWork(const std::string& name = {}) { _externalWork->End(name); }
    void SetWaitsForExternalWork(bool waits) { _waitsForExternalWork = waits; }
    bool WaitsForExternalWork() const { return _waitsForExternalWork; }
    // The names of the work outstanding now, sorted.
    std::vector<std::string> OutstandingExternalWork() const;
    // Runs posted work until no external work is outstanding and nothing is left posted (the work
    // a quit waits for: what the last notifications started, and what its results start in turn).
    // Waits never resume here: no frame passes. False when `deadline` came first. Main thread.
    bool DrainExternalWork(std::chrono::steady_clock::time_point deadline);
    const std::shared_ptr<detail::ExternalWorkCounter>& ExternalWorkCounter() const { return _externalWork; }
    void Shutdown();
    bool IsShutDown() const { return _shutDown; }
    // Shared with MainThreadDispatcher; its target is cleared when this scheduler is destroyed.
    const std::shared_ptr<detail::DispatchLink>& Link() const { return _link; }
    std::size_t PendingCount() const { return _pending.size(); }

    // Used by the awaiters.
    void Suspend(detail::Waiter& waiter, const CancellationToken& token);
    void TrackExternal(std::weak_ptr<detail::ExternalWait> wait);

  private:
    void Remove(detail::Waiter& waiter);
    bool IsDue(const detail::Waiter& waiter) const;
    void DrainPosted();
    // Runs what is posted now; what that posts waits for the next call. False when nothing was.
    bool RunPosted();

    std::thread::id _mainThread;
    std::vector<detail::Waiter*> _pending;
    // A bound below which nothing pending can be due, so most frames skip the walk over the waits:
    // the earliest due time of each delay kind, and whether a frame or condition wait may be
    // pending. Kept conservative: a wait that leaves early only makes a walk happen sooner.
    double _earliestScaled = 0;
    double _earliestReal = 0;
    bool _mayHaveOtherWaits = false;
    std::vector<detail::Waiter*> _dueSpare;  // reused between frames
    std::mutex _postMutex;
    std::shared_ptr<detail::ExternalWorkCounter> _externalWork =
        std::make_shared<detail::ExternalWorkCounter>();
    bool _waitsForExternalWork = false;
    std::vector<std::function<void()>> _posted;
    std::atomic<bool> _hasPosted{false};              // set with each post, cleared as the list is taken
    std::vector<std::function<void()>> _postedSpare;  // the drained list's storage, kept for the next frame
    std::vector<std::weak_ptr<detail::ExternalWait>> _external;
    std::int64_t _frame = 0;
    double _gameTime = 0;
    double _realTime = 0;
    bool _shutDown = false;
    Scheduler* _previous = nullptr;
    std::shared_ptr<detail::DispatchLink> _link = std::make_shared<detail::DispatchLink>();
};

// One piece of background work of the current scheduler, from construction (on the main thread) to
// destruction (on any thread, after its result was posted). Copies share the one piece. The name
// says what it is when a quit gives up waiting for it.
class ExternalWork {
  public:
    explicit ExternalWork(std::string name = {}) {
        if (Scheduler* s = Scheduler::Current()) {
            s->BeginExternalWork(name);
            _counter = std::shared_ptr<void>(
                nullptr, [c = s->ExternalWorkCounter(), name = std::move(name)](void*) { c->End(name); });
        }
    }

  private:
    std::shared_ptr<void> _counter;
};

}  // namespace engine::tasks
