/*
 * Shares out the jobs of one call through an index under the mutex: the caller runs job 0, idle
 * helpers claim the rest, and the last helper to finish wakes the caller.
 */
#include "persistent_storage/implementation/ParallelRunner.h"

namespace qmodules::persistent_storage {

ParallelRunner::ParallelRunner(std::size_t helpers) {
    _helpers.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) _helpers.emplace_back([this] { Help(); });
}

ParallelRunner::~ParallelRunner() {
    {
        // Without the lock, a helper about to sleep could miss the wake-up and block the join.
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _work.notify_all();
    for (auto& helper : _helpers) helper.join();
}

void ParallelRunner::RunAll(const std::vector<std::function<void()>>& jobs) {
    if (jobs.empty()) return;
    if (jobs.size() == 1 || _helpers.empty()) {
        for (const auto& job : jobs) job();
        return;
    }
    {
        std::lock_guard lock(_mutex);
        _jobs = &jobs;
        _next = 1;  // the first is this thread's
        _running = 0;
    }
    _work.notify_all();
    jobs[0]();
    std::unique_lock lock(_mutex);
    // With 3 jobs, _next is 3 once the last is claimed, but that job may still be using the
    // caller's vector.
    _idle.wait(lock, [this] { return _next >= _jobs->size() && _running == 0; });
    _jobs = nullptr;
}

void ParallelRunner::Help() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _work.wait(lock, [this] { return _stop || (_jobs && _next < _jobs->size()); });
        if (_stop) return;
        const std::function<void()>& job = (*_jobs)[_next++];
        // Counted under the same lock as the claim, so RunAll cannot return in between.
        ++_running;
        lock.unlock();
        job();
        lock.lock();
        --_running;
        if (_next >= _jobs->size() && _running == 0) _idle.notify_one();
    }
}

}  // namespace qmodules::persistent_storage
