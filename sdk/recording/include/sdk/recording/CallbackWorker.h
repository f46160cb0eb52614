#pragma once
// CallbackWorker: the thread on which a stand-in makes its callbacks, as the real library makes
// them on a thread of its own. Jobs run one at a time, in the order they fall due (posting order
// among jobs due at once). The thread starts with the first job. Destruction waits for the job in
// progress and drops the rest; a job that throws is reported to the debug log. Post is safe from
// any thread, a job included.
//
// Delays are real time, or, once told to follow the game's clock (a run on the fixed clock), the
// frame loop's real time: a job posted from the main thread falls due in the frame whose clock
// has passed its delay, and the main thread then waits while it runs on this thread, so that its
// calls and callbacks land between the same two frames on every run. Jobs that a job posts follow
// once it is done. Where no frame loop runs on the posting thread, delays stay real time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace sdk::recording {

class CallbackWorker {
  public:
    using Clock = std::chrono::steady_clock;

    CallbackWorker() = default;
    ~CallbackWorker();
    CallbackWorker(const CallbackWorker&) = delete;
    CallbackWorker& operator=(const CallbackWorker&) = delete;

    void Post(std::function<void()> job, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    void SetFollowsGameClock(bool follows) { _followsGameClock = follows; }
    // Blocks until no job is queued or running (tests). Jobs posted meanwhile are waited for too.
    void WaitIdle();
    bool IsWorkerThread() const { return std::this_thread::get_id() == _thread.get_id(); }

  private:
    // Shared with the thread, which may outlive the worker when a job destroys it.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::map<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> jobs;
        std::uint64_t nextOrder = 0;
        bool running = false;
        bool stopping = false;
        // Posted by a job that the main thread waits for, on the game's clock.
        std::vector<std::pair<std::function<void()>, std::chrono::milliseconds>> postedByJob;
    };
    static void Run(std::shared_ptr<State> state);
    // On the game's clock: waits for the delay on the frame loop, then runs the job here while the
    // main thread waits.
    void PostOnGameClock(std::function<void()> job, std::chrono::milliseconds delay);
    void RunAndWait(std::function<void()> job);
    // `state` by value: once the lock is released, the job may run and destroy this worker.
    void Enqueue(std::shared_ptr<State> state, Clock::time_point due, std::function<void()> job);

    std::shared_ptr<State> _state = std::make_shared<State>();
    std::thread _thread;
    std::atomic<bool> _followsGameClock = false;
};

}  // namespace sdk::recording
