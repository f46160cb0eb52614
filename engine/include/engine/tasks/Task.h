#pragma once
// Task<T>: an eager, move-only coroutine task. The body runs at once, up to its first suspension,
// inside the call that creates it; when it completes, its awaiter resumes inline (symmetric
// transfer), so handlers run one after another exactly as far as their first wait.
//
// Ownership: the frame is shared between the Task object and the running body; whichever lets go
// last frees it. Dropping a Task that is still running detaches it (fire-and-forget). A failure that
// nobody observes (the Task was dropped, or destroyed without being awaited) goes to the
// unobserved-exception handler. Main thread only, like everything on the frame loop.
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine::tasks {

using UnobservedExceptionHandler = std::function<void(std::exception_ptr)>;
// Installs the one handler for unobserved failures; an empty function restores the default, which
// writes the failure to the debug log (cancellations are not reported). Returns the previous one.
UnobservedExceptionHandler SetUnobservedExceptionHandler(UnobservedExceptionHandler handler);
void ReportUnobservedException(std::exception_ptr exception);

template <class T>
class Task;

namespace detail {

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;
    int refs = 2;  // the Task object and the running body
    bool done = false;
    bool observed = false;

    std::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    // Drops one owner; true when the frame must be destroyed now.
    bool Release() noexcept {
        if (--refs > 0) return false;
        if (exception && !observed) ReportUnobservedException(exception);
        return true;
    }
};

template <class Promise>
struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> h) noexcept {
        auto& p = h.promise();
        p.done = true;
        std::coroutine_handle<> next = p.continuation ? p.continuation : std::noop_coroutine();
        p.continuation = nullptr;
        if (p.Release()) {
            h.destroy();
            return std::noop_coroutine();
        }
        return next;
    }
    void await_resume() const noexcept {}
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    FinalAwaiter<Promise> final_suspend() noexcept { return {}; }
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
    T Take() {
        observed = true;
        if (exception) std::rethrow_exception(exception);
        return std::move(*value);
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    FinalAwaiter<Promise> final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void Take() {
        observed = true;
        if (exception) std::rethrow_exception(exception);
    }
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
  public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;
    using ValueType = T;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(Task&& other) noexcept : _h(std::exchange(other._h, nullptr)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            _h = std::exchange(other._h, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool IsValid() const { return static_cast<bool>(_h); }
    bool IsCompleted() const { return _h && _h.promise().done; }
    bool IsFaulted() const { return IsCompleted() && _h.promise().exception != nullptr; }
    // The result of a completed task (rethrows its failure). Precondition: IsCompleted().
    decltype(auto) GetResult() { return _h.promise().Take(); }

    // Lets the body run on alone; its failure reaches the unobserved-exception handler.
    void Forget() && { Reset(); }

    struct Awaiter {
        Handle h;
        bool await_ready() const noexcept { return !h || h.promise().done; }
        void await_suspend(std::coroutine_handle<> awaiting) noexcept { h.promise().continuation = awaiting; }
        decltype(auto) await_resume() {
            if constexpr (std::is_void_v<T>) {
                if (h) h.promise().Take();
            } else {
                return h.promise().Take();
            }
        }
    };
    Awaiter operator co_await() & noexcept { return Awaiter{_h}; }
    Awaiter operator co_await() && noexcept { return Awaiter{_h}; }

  private:
    void Reset() noexcept {
        if (!_h) return;
        if (_h.promise().Release()) _h.destroy();
        _h = nullptr;
    }
    Handle _h{};
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace detail

// A task that has already completed.
inline Task<void> CompletedTask() {
    co_return;
}
template <class T>
Task<T> FromResult(T value) {
    co_return value;
}
template <class T = void>
Task<T> FromException(std::exception_ptr e) {
    co_await std::suspend_never{};
    std::rethrow_exception(e);
}

// Starts an awaitable without waiting for it: `Forget(SomethingAsync())`.
template <class T>
void Forget(Task<T>&& task) {
    std::move(task).Forget();
}

}  // namespace engine::tasks
