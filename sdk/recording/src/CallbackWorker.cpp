/*
 * Runs posted jobs on one thread that starts with the first Post. Post, WaitIdle, the destructor
 * and Run meet in the shared State: its mutex guards the job map and flags, and its condition
 * variable signals new work, a finished job and stopping alike.
 */
#include "sdk/recording/CallbackWorker.h"

#include <exception>
#include <string>

#include "engine/log/DebugLog.h"

namespace sdk::recording {

CallbackWorker::~CallbackWorker() {
    {
        std::lock_guard lock(_state->mutex);
        _state->stopping = true;
        _state->jobs.clear();
    }
    _state->changed.notify_all();
    if (_thread.joinable()) {
        // A thread cannot join itself. Run holds its own reference to the State, so it can finish
        // after the worker is gone.
        if (IsWorkerThread()) {
            _thread.detach();  // a job dropped the last owner: the thread ends after that job
        } else {
            _thread.join();
        }
    }
}

void CallbackWorker::Post(std::function<void()> job, std::chrono::milliseconds delay) {
    // Held locally: once the lock is released, the job may run and destroy this worker.
    auto state = _state;
    {
        std::lock_guard lock(state->mutex);
        if (state->stopping) return;
        // The counter breaks ties between equal due times in posting order and keeps the keys
        // unique, so emplace drops no job.
        state->jobs.emplace(std::make_pair(Clock::now() + delay, state->nextOrder++), std::move(job));
        if (!_thread.joinable()) _thread = std::thread(&CallbackWorker::Run, state);
    }
    state->changed.notify_all();
}

void CallbackWorker::WaitIdle() {
    std::unique_lock lock(_state->mutex);
    _state->changed.wait(lock,
                         [this] { return _state->stopping || (_state->jobs.empty() && !_state->running); });
}

void CallbackWorker::Run(std::shared_ptr<State> state) {
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        if (state->jobs.empty()) {
            state->changed.wait(lock);
            continue;
        }
        // A copy, because the wait releases the lock and the map entry may be erased meanwhile.
        auto due = state->jobs.begin()->first.first;
        if (Clock::now() < due) {
            state->changed.wait_until(lock, due);
            continue;
        }
        auto job = std::move(state->jobs.begin()->second);
        state->jobs.erase(state->jobs.begin());
        // Set under the same lock as the erase, so WaitIdle cannot see an empty map while a job is
        // about to run.
        state->running = true;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            engine::log::DebugLog::Exception(std::string("a stand-in callback threw: ") + e.what());
        } catch (...) {
            engine::log::DebugLog::Exception("a stand-in callback threw");
        }
        // Destroys the captures while unlocked: they may own this worker, whose destructor takes
        // the same mutex.
        job = nullptr;
        lock.lock();
        state->running = false;
        state->changed.notify_all();
    }
}

}  // namespace sdk::recording
