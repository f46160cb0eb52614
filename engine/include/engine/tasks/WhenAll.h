#pragma once
// when-all: waits until every task has completed, then rethrows the failure of the earliest task in
// argument order, if any; every failure is observed (none reaches the unobserved handler).
#include <exception>
#include <span>
#include <tuple>
#include <vector>

#include "engine/tasks/Task.h"

namespace engine::tasks {

// Over tasks that the caller keeps (a pooled list, say): they must outlive the returned task.
inline Task<void> WhenAll(std::span<Task<void>> tasks) {
    std::exception_ptr first;
    for (auto& t : tasks) {
        try {
            co_await t;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

inline Task<void> WhenAll(std::vector<Task<void>> tasks) {
    co_await WhenAll(std::span<Task<void>>(tasks));
}

template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::exception_ptr first;
    std::vector<T> results;
    results.reserve(tasks.size());
    for (auto& t : tasks) {
        try {
            results.push_back(co_await t);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
    co_return results;
}

namespace detail {
template <class T>
Task<void> ObserveInto(Task<T>& task, std::optional<T>& out, std::exception_ptr& first) {
    try {
        out.emplace(co_await task);
    } catch (...) {
        if (!first) first = std::current_exception();
    }
}
}  // namespace detail

template <class A, class B>
Task<std::tuple<A, B>> WhenAll(Task<A> a, Task<B> b) {
    std::exception_ptr first;
    std::optional<A> ra;
    std::optional<B> rb;
    co_await detail::ObserveInto(a, ra, first);
    co_await detail::ObserveInto(b, rb, first);
    if (first) std::rethrow_exception(first);
    co_return std::tuple<A, B>(std::move(*ra), std::move(*rb));
}

}  // namespace engine::tasks
