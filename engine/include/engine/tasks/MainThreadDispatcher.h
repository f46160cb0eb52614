#pragma once
// Hands work from any thread to the main thread's frame loop: what a worker thread (an outside
// library's callback) must not do itself runs at the next frame's continuation phase instead.
// Made on the main thread, it stays bound to the scheduler that was current then; once that
// scheduler is destroyed, posted work is dropped, so a late callback never reaches a dead loop.
// Copies share the binding; Post is safe from any thread.
#include <functional>
#include <memory>
#include <mutex>

#include "engine/tasks/Scheduler.h"

namespace engine::tasks {

class MainThreadDispatcher {
  public:
    // Unbound: Post drops everything.
    MainThreadDispatcher() = default;
    // Bound to the current scheduler, if any.
    static MainThreadDispatcher Current() {
        MainThreadDispatcher dispatcher;
        if (Scheduler* s = Scheduler::Current()) dispatcher._link = s->Link();
        return dispatcher;
    }

    bool IsBound() const { return _link != nullptr; }

    // Queues `work` for the main thread; false when it was dropped (no scheduler any more).
    bool Post(std::function<void()> work) const {
        if (!_link) return false;
        std::lock_guard lock(_link->mutex);
        if (!_link->target) return false;
        _link->target->Post(std::move(work));
        return true;
    }

  private:
    std::shared_ptr<detail::DispatchLink> _link;
};

}  // namespace engine::tasks
