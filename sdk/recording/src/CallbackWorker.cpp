#include "sdk/recording/CallbackWorker.h"

#include <exception>
#include <string>

#include "engine/log/DebugLog.h"
#include "engine/tasks/Awaiters.h"
#include "engine/tasks/Scheduler.h"
#include "engine/tasks/Task.h"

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
    if (_followsGameClock) {
        if (IsWorkerThread()) {
            // The main thread waits for the job in progress; it schedules these once it is done.
            std::lock_guard lock(_state->mutex);
            if (!_state->stopping) _state->postedByJob.emplace_back(std::move(job), delay);
            return;
        }
        auto* scheduler = engine::tasks::Scheduler::Current();
        if (scheduler && scheduler->IsMainThread()) {
            PostOnGameClock(std::move(job), delay);
            return;
        }
    }
    Enqueue(_state, Clock::now() + delay, std::move(job));
}

void CallbackWorker::Enqueue(std::shared_ptr<State> state, Clock::time_point due, std::function<void()> job) {
    {
        std::lock_guard lock(state->mutex);
        if (state->stopping) return;
        state->jobs.emplace(std::make_pair(due, state->nextOrder++), std::move(job));
        if (!_thread.joinable()) _thread = std::thread(&CallbackWorker::Run, state);
    }
    state->changed.notify_all();
}

void CallbackWorker::PostOnGameClock(std::function<void()> job, std::chrono::milliseconds delay) {
    // Parameters, not captures: they live in the coroutine's frame, which may outlive this worker.
    auto wait = [](CallbackWorker* worker, std::shared_ptr<State> state, std::function<void()> job,
                   double seconds) -> engine::tasks::Task<void> {
        try {
            co_await engine::tasks::Delay(seconds, engine::tasks::DelayType::Realtime);
        } catch (const engine::tasks::OperationCanceledException&) {
            co_return;  // the frame loop shut down first: the callback is never made
        }
        {
            std::lock_guard lock(state->mutex);
            if (state->stopping) co_return;  // the stand-in is gone
        }
        worker->RunAndWait(std::move(job));
    };
    engine::tasks::Forget(wait(this, _state, std::move(job), std::chrono::duration<double>(delay).count()));
}

void CallbackWorker::RunAndWait(std::function<void()> job) {
    auto state = _state;
    auto done = std::make_shared<bool>(false);
    Enqueue(state, Clock::time_point::min(), [state, done, job = std::move(job)] {
        struct Finish {
            std::shared_ptr<State> state;
            std::shared_ptr<bool> done;
            ~Finish() {
                {
                    std::lock_guard lock(state->mutex);
                    *done = true;
                }
                state->changed.notify_all();
            }
        } finish{state, done};
        job();
    });
    std::vector<std::pair<std::function<void()>, std::chrono::milliseconds>> posted;
    {
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return *done || state->stopping; });
        if (state->stopping) return;  // a job let the stand-in go: nothing here is ours any more
        posted.swap(state->postedByJob);
    }
    for (auto& [next, delay] : posted) PostOnGameClock(std::move(next), delay);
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
