/*
 * Runs scheduled jobs one at a time on a background thread that the first accepted job starts.
 * Jobs are keyed by due time and then by a rising number, so equal times keep their scheduling
 * order. Stop is final: it drops waiting jobs, lets a running one finish and joins the thread.
 */
#include "stand_in/Worker.h"

#include <algorithm>

namespace sdk::stand_in {

void Worker::Schedule(double delaySeconds, std::function<void()> job) {
    // The negated test also turns NaN into 0. The cap below makes a delay of 5000 seconds run
    // after 3600.
    if (!(delaySeconds > 0)) delaySeconds = 0;
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(std::min(delaySeconds, 3600.0)));
    std::lock_guard lock(_mutex);
    if (_stopped) return;
    _jobs.emplace(std::make_pair(due, _nextOrder++), std::move(job));
    if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
    _changed.notify_all();
}

void Worker::Run() {
    std::unique_lock lock(_mutex);
    while (!_stopped) {
        if (_jobs.empty()) {
            _changed.wait(lock);
            continue;
        }
        auto first = _jobs.begin();
        if (Clock::now() < first->first.first) {
            // The loop starts over after waking, because an earlier job may now be first.
            _changed.wait_until(lock, first->first.first);
            continue;
        }
        auto job = std::move(first->second);
        _jobs.erase(first);
        _running = true;
        // Unlocked so the job can call Schedule itself; _running keeps the worker from looking
        // idle meanwhile.
        lock.unlock();
        job();
        lock.lock();
        _running = false;
        _changed.notify_all();
    }
}

void Worker::Stop() {
    std::thread thread;
    decltype(_jobs) dropped;  // released outside the lock
    {
        std::lock_guard lock(_mutex);
        _stopped = true;
        dropped.swap(_jobs);
        thread = std::move(_thread);
    }
    _changed.notify_all();
    if (thread.joinable()) thread.join();
}

bool Worker::IsIdle() const {
    std::lock_guard lock(_mutex);
    return _jobs.empty() && !_running;
}

bool Worker::WaitIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, timeout, [this] { return _jobs.empty() && !_running; });
}

std::thread::id Worker::ThreadId() const {
    std::lock_guard lock(_mutex);
    return _thread.get_id();
}

}  // namespace sdk::stand_in
