#pragma once
// CallbackWorker: the thread on which a stand-in makes its callbacks, as the real library makes
// them on a thread of its own. Jobs run one at a time, in the order they fall due (posting order
// among jobs due at once). The thread starts with the first job. Destruction waits for the job in
// progress and drops the rest; a job that throws is reported to the debug log. Post is safe from
// any thread, a job included.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace sdk::recording {

class CallbackWorker {
  public:
    using Clock = std::chrono::steady_clock;

    CallbackWorker() = default;
    ~CallbackWorker();
    CallbackWorker(const CallbackWorker&) = delete;
    CallbackWorker& operator=(const CallbackWorker&) = delete;

    void Post(std::function<void()> job, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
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
    };
    static void Run(std::shared_ptr<State> state);

    std::shared_ptr<State> _state = std::make_shared<State>();
    std::thread _thread;
};

}  // namespace sdk::recording
