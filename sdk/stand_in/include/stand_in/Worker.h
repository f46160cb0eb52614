#pragma once
// Worker: a stand-in library's own thread. Jobs run there one at a time, each once its delay (on the
// steady clock) has passed, in order of due time and, for equal times, of scheduling. The thread is
// started by the first job, so a library that is never called starts none. Stop() (and the
// destructor) drops the jobs not yet started, lets the running one finish and joins; it must not be
// called from a job. Thread-safe.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace sdk::stand_in {

class Worker {
  public:
    Worker() = default;
    ~Worker() { Stop(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Negative and not-a-number delays count as 0. Ignored once stopped.
    void Schedule(double delaySeconds, std::function<void()> job);
    void Stop();

    // No job waiting or running.
    bool IsIdle() const;
    // Blocks until idle or `timeout` has passed; true when idle.
    bool WaitIdle(std::chrono::milliseconds timeout) const;
    std::thread::id ThreadId() const;

  private:
    using Clock = std::chrono::steady_clock;
    void Run();

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::multimap<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> _jobs;
    std::uint64_t _nextOrder = 0;
    bool _running = false;  // a job is executing
    bool _stopped = false;
    std::thread _thread;
};

}  // namespace sdk::stand_in
