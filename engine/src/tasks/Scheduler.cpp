/*
 * Resumes suspended coroutines on the main thread and runs work there that other threads post.
 * BeginFrame sets the frame number and clocks that RunFrame judges waits by; RunFrame first drains
 * posted work, then resumes the due waiters listed by Suspend. Posting crosses threads through a
 * locked list and an atomic flag. Shutdown cancels and resumes whatever still waits.
 */
#include "engine/tasks/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <limits>
#include <stdexcept>

#include "engine/log/DebugLog.h"

namespace engine::tasks {
namespace {
Scheduler* g_current = nullptr;
}

Scheduler::Scheduler() : _mainThread(std::this_thread::get_id()), _previous(g_current) {
    g_current = this;
    _link->target = this;
}

Scheduler::~Scheduler() {
    {
        std::lock_guard lock(_link->mutex);
        // Cleared under the link's mutex before Shutdown, so anyone who reads the target under
        // that lock finds null from here on.
        _link->target = nullptr;
    }
    Shutdown();
    if (g_current == this) g_current = _previous;
}

Scheduler* Scheduler::Current() {
    return g_current;
}

// The list keeps the waiter's address, so the waiter must stay in place until it is removed or
// resumed.
void Scheduler::Suspend(detail::Waiter& waiter, const CancellationToken& token) {
    assert(IsMainThread() && "a wait may start only on the main thread");
    waiter.scheduler = this;
    waiter.pending = true;
    _pending.push_back(&waiter);
    if (waiter.kind != detail::Waiter::Kind::Delay) {
        _mayHaveOtherWaits = true;
    } else if (waiter.delayType == DelayType::Scaled) {
        // The earliest due times let RunFrame skip its walk. Removing a waiter may leave them too
        // early, which costs a needless walk but misses no wake-up.
        _earliestScaled = std::min(_earliestScaled, waiter.dueTime);
    } else {
        _earliestReal = std::min(_earliestReal, waiter.dueTime);
    }
    if (token.CanBeCanceled()) {
        detail::Waiter* w = &waiter;
        waiter.registration = token.Register([this, w] {
            // RunFrame clears pending before it resumes a waiter, so a late cancellation does
            // nothing. Otherwise the routine resumes right here, inside the cancelling call.
            if (!w->pending) return;
            Remove(*w);
            w->cancelled = true;
            w->handle.resume();
        });
    }
}

void Scheduler::Remove(detail::Waiter& waiter) {
    waiter.pending = false;
    auto it = std::find(_pending.begin(), _pending.end(), &waiter);
    if (it != _pending.end()) _pending.erase(it);
}

void Scheduler::TrackExternal(std::weak_ptr<detail::ExternalWait> wait) {
    std::erase_if(_external, [](const auto& w) { return w.expired(); });
    _external.push_back(std::move(wait));
}

bool Scheduler::IsDue(const detail::Waiter& w) const {
    switch (w.kind) {
        case detail::Waiter::Kind::NextFrame:
            return _frame > w.frame;
        case detail::Waiter::Kind::Delay:
            // A delay also needs a later frame: a zero delay begun in frame 7 resumes in frame 8
            // at the earliest.
            return (w.delayType == DelayType::Scaled ? _gameTime : _realTime) >= w.dueTime &&
                   _frame > w.frame;
        case detail::Waiter::Kind::Until:
            return w.predicate();
    }
    return false;
}

void Scheduler::BeginFrame(std::int64_t frameCount, double gameTime, double realTime) {
    _frame = frameCount;
    _gameTime = gameTime;
    _realTime = realTime;
}

void Scheduler::RunFrame() {
    assert(IsMainThread() && "the scheduler runs only on the main thread");
    DrainPosted();
    // With only delays pending and both clocks short of the earliest due times, nothing can be
    // due. Next-frame and until waits set the flag and force the walk.
    if (_pending.empty() ||
        (!_mayHaveOtherWaits && _gameTime < _earliestScaled && _realTime < _earliestReal)) {
        return;
    }
    // Collect first, then resume: a resumed routine may add or cancel waits.
    std::vector<detail::Waiter*> due;
    due.swap(_dueSpare);
    constexpr double kNever = std::numeric_limits<double>::infinity();
    _earliestScaled = _earliestReal = kNever;
    _mayHaveOtherWaits = false;
    for (auto* w : _pending) {
        bool isDue = false;
        // A condition that throws is logged and counts as not due, so it is asked again next
        // frame.
        try {
            isDue = IsDue(*w);
        } catch (const std::exception& e) {
            log::DebugLog::Exception(std::string("wait-until condition threw: ") + e.what());
        }
        if (isDue) {
            due.push_back(w);
        } else if (w->kind != detail::Waiter::Kind::Delay) {
            _mayHaveOtherWaits = true;
        } else if (w->delayType == DelayType::Scaled) {
            _earliestScaled = std::min(_earliestScaled, w->dueTime);
        } else {
            _earliestReal = std::min(_earliestReal, w->dueTime);
        }
    }
    // All are removed before any is resumed: if the first routine cancels the second's token, the
    // callback finds it no longer pending and cannot resume it twice.
    for (auto* w : due) Remove(*w);
    for (auto* w : due) {
        // Disposed first, since the waiter is not touched again once its routine has resumed.
        w->registration.Dispose();
        w->handle.resume();
    }
    due.clear();
    if (_dueSpare.capacity() < due.capacity()) _dueSpare.swap(due);
}

void Scheduler::Post(std::function<void()> work) {
    std::lock_guard lock(_postMutex);
    _posted.push_back(std::move(work));
    // Set under the same lock that RunPosted clears it under, so the flag cannot end up false
    // while work is queued.
    _hasPosted.store(true, std::memory_order_release);
}

void Scheduler::DrainPosted() {
    // In this mode the frame waits for background work to finish, so what it posted runs in the
    // same frame.
    if (_waitsForExternalWork) {
        auto& work = *_externalWork;
        std::unique_lock lock(work.mutex);
        if (!work.done.wait_for(lock, std::chrono::seconds(10), [&work] { return work.count == 0; })) {
            lock.unlock();
            log::DebugLog::Warning("background work still running after 10 s; the frame goes on");
        }
    }
    RunPosted();
}

bool Scheduler::RunPosted() {
    // Most frames have nothing posted: the flag spares them the lock. Work posted just after the
    // read waits for the next drain, as it would had it come a moment later.
    if (!_hasPosted.load(std::memory_order_acquire)) return false;
    // Swapped through a spare so that a frame allocates nothing; the list is local while it runs,
    // so work that posts more (or drains again) never touches it.
    std::vector<std::function<void()>> work;
    work.swap(_postedSpare);
    {
        std::lock_guard lock(_postMutex);
        work.swap(_posted);
        _hasPosted.store(false, std::memory_order_relaxed);  // a later post sets it again under the lock
    }
    const bool ran = !work.empty();
    for (auto& w : work) {
        try {
            w();
        } catch (const std::exception& e) {
            log::DebugLog::Exception(std::string("posted work threw: ") + e.what());
        }
    }
    work.clear();
    if (work.capacity() > _postedSpare.capacity()) _postedSpare.swap(work);
    return ran;
}

std::vector<std::string> Scheduler::OutstandingExternalWork() const {
    std::lock_guard lock(_externalWork->mutex);
    return {_externalWork->names.begin(), _externalWork->names.end()};
}

// Alternates between running posted work and waiting for external work until both are empty, and
// returns false if the deadline comes first. Posted work may start more external work, hence the
// loop.
bool Scheduler::DrainExternalWork(std::chrono::steady_clock::time_point deadline) {
    assert(IsMainThread() && "the scheduler runs only on the main thread");
    auto& work = *_externalWork;
    for (;;) {
        if (RunPosted()) {
            // What ran may have started more; work that keeps posting cannot hold the quit.
            if (std::chrono::steady_clock::now() >= deadline) return false;
            continue;
        }
        std::unique_lock lock(work.mutex);
        if (work.count == 0) {
            lock.unlock();
            // Work ends only after posting its result, so what it posted is there by now.
            std::lock_guard postLock(_postMutex);
            if (_posted.empty()) return true;
            continue;
        }
        if (!work.done.wait_until(lock, deadline, [&work] { return work.count == 0; })) return false;
    }
}

void Scheduler::Shutdown() {
    _shutDown = true;
    // Unwinding routines may start new waits (which now fail at once) or post more work.
    for (int round = 0; round < 64; ++round) {
        DrainPosted();
        auto external = std::move(_external);
        _external.clear();
        for (auto& weak : external) {
            if (auto e = weak.lock()) e->CancelForShutdown();
        }
        if (_pending.empty()) {
            std::lock_guard lock(_postMutex);
            if (_posted.empty() && _external.empty()) break;
            continue;
        }
        // Moved out first, so waits added by resumed routines go to a fresh list for the next
        // round.
        auto pending = std::move(_pending);
        _pending.clear();
        for (auto* w : pending) {
            // Cleared before the resume, so a cancellation callback set off by another routine
            // leaves this waiter alone.
            w->pending = false;
            w->cancelled = true;
            w->registration.Dispose();
            w->handle.resume();
        }
    }
}

}  // namespace engine::tasks
