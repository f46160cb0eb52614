#pragma once
// A completion source: a task completed by hand, once (the first TrySet* wins). It may be completed
// from any thread; continuations always run on the main thread: inline when completed there,
// otherwise at the next frame's continuation phase. A completion from another thread becomes
// visible to the main thread (IsCompleted, an await) only there, so whether an await suspends never
// depends on how fast the other thread was: a run on the deterministic clock resumes in the same
// frame every time. A source still pending when the scheduler shuts down is cancelled so that its
// awaiters unwind.
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/tasks/Awaiters.h"
#include "engine/tasks/Scheduler.h"
#include "engine/tasks/Task.h"

namespace engine::tasks {

template <class T = void>
class CompletionSource {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State : detail::ExternalWait, std::enable_shared_from_this<State> {
        std::mutex mutex;
        bool claimed = false;  // a TrySet* has won
        bool done = false;     // the outcome is visible on the main thread
        std::optional<Stored> value;
        std::exception_ptr exception;
        std::vector<std::coroutine_handle<>> waiters;
        Scheduler* scheduler = Scheduler::Current();
        // Reaches the scheduler from other threads; cut when it is destroyed.
        std::shared_ptr<detail::DispatchLink> link = scheduler ? scheduler->Link() : nullptr;

        void CancelForShutdown() override {
            Complete(std::nullopt, std::make_exception_ptr(OperationCanceledException()));
        }

        bool Complete(std::optional<Stored> v, std::exception_ptr e) {
            {
                std::lock_guard lock(mutex);
                if (claimed) return false;
                claimed = true;
                value = std::move(v);
                exception = e;
            }
            if (link) {
                std::lock_guard lock(link->mutex);
                if (link->target && !link->target->IsMainThread()) {
                    link->target->Post([self = this->shared_from_this()] { self->Publish(); });
                    return true;
                }
            }
            Publish();
            return true;
        }

        void Publish() {
            std::vector<std::coroutine_handle<>> toResume;
            {
                std::lock_guard lock(mutex);
                done = true;
                toResume.swap(waiters);
            }
            for (auto h : toResume) h.resume();
        }
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() {
            std::lock_guard lock(state->mutex);
            return state->done;
        }
        bool await_suspend(std::coroutine_handle<> h) {
            {
                std::lock_guard lock(state->mutex);
                if (state->done) return false;
                state->waiters.push_back(h);
            }
            if (state->scheduler) state->scheduler->TrackExternal(state);
            return true;
        }
        Stored await_resume() {
            std::lock_guard lock(state->mutex);
            if (state->exception) std::rethrow_exception(state->exception);
            return *state->value;
        }
    };

    // The awaiter is a named local: g++ 12 can destroy a temporary awaiter in `co_return co_await`
    // twice.
    static Task<T> Await(std::shared_ptr<State> state) {
        Awaiter awaiter{std::move(state)};
        if constexpr (std::is_void_v<T>) {
            co_await awaiter;
        } else {
            T value = co_await awaiter;
            co_return value;
        }
    }

  public:
    CompletionSource() : _state(std::make_shared<State>()) {}

    // A new task over this source; any number may be taken.
    Task<T> GetTask() const { return Await(_state); }

    template <class U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(U value) {
        return _state->Complete(Stored(std::move(value)), nullptr);
    }
    template <class U = T>
    requires std::is_void_v<U>
    bool TrySetResult() { return _state->Complete(Stored{}, nullptr); }
    bool TrySetException(std::exception_ptr e) { return _state->Complete(std::nullopt, std::move(e)); }
    bool TrySetCanceled() { return TrySetException(std::make_exception_ptr(OperationCanceledException())); }
    bool IsCompleted() const {
        std::lock_guard lock(_state->mutex);
        return _state->done;
    }

  private:
    std::shared_ptr<State> _state;
};

}  // namespace engine::tasks
