#pragma once
// ParallelRunner: a few helper threads that run jobs side by side with the calling thread, so that
// blocking calls issued together (the syncs of a run of writes) reach the file system at once and
// it can commit them together. The helpers start with the runner and wait idle between calls.
//
// RunAll is called from one thread at a time (the store's flush thread); the destructor stops and
// joins the helpers and must not run during RunAll. Jobs must not throw.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qmodules::persistent_storage {

class ParallelRunner {
  public:
    explicit ParallelRunner(std::size_t helpers);
    ~ParallelRunner();
    ParallelRunner(const ParallelRunner&) = delete;
    ParallelRunner& operator=(const ParallelRunner&) = delete;

    // Runs every job once, the first on the calling thread and the rest on the helpers (more jobs
    // than helpers wait for a free one); returns when all have ended.
    void RunAll(const std::vector<std::function<void()>>& jobs);

  private:
    void Help();

    std::mutex _mutex;
    std::condition_variable _work;
    std::condition_variable _idle;
    const std::vector<std::function<void()>>* _jobs = nullptr;
    std::size_t _next = 0;
    std::size_t _running = 0;
    bool _stop = false;
    std::vector<std::thread> _helpers;
};

}  // namespace qmodules::persistent_storage
