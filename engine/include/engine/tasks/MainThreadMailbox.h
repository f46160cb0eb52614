#pragma once
// A mailbox from any thread to the main thread's scheduler. An outside library that calls back on a
// thread of its own hands each callback to one of these, so that nothing of the module side runs
// off the main thread. Work posted before Close() runs in the scheduler's next continuation phase,
// in posting order; work posted after Close() is dropped. The scheduler's shutdown closes every
// mailbox made over it, so a late callback never reaches a scheduler that has gone; owners close
// theirs when they go, so it never reaches them either.
//
// Create on the main thread while a scheduler runs; Post and Close are safe from any thread.
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "engine/tasks/Scheduler.h"

namespace engine::tasks {

class MainThreadMailbox final : public detail::ExternalWait,
                                public std::enable_shared_from_this<MainThreadMailbox> {
    struct Private {};

  public:
    explicit MainThreadMailbox(Private, Scheduler& scheduler) : _scheduler(&scheduler) {}

    // Over the current scheduler; throws std::logic_error when none runs.
    static std::shared_ptr<MainThreadMailbox> Create() {
        Scheduler* scheduler = Scheduler::Current();
        if (!scheduler) throw std::logic_error("No frame-loop scheduler is running");
        auto mailbox = std::make_shared<MainThreadMailbox>(Private{}, *scheduler);
        scheduler->TrackExternal(mailbox);
        return mailbox;
    }

    // Queues `work` for the main thread; false (and dropped) once closed.
    bool Post(std::function<void()> work) {
        std::lock_guard lock(_mutex);
        if (!_scheduler) return false;
        _scheduler->Post(std::move(work));
        return true;
    }

    void Close() {
        std::lock_guard lock(_mutex);
        _scheduler = nullptr;
    }

    bool IsClosed() const {
        std::lock_guard lock(_mutex);
        return _scheduler == nullptr;
    }

    void CancelForShutdown() override { Close(); }

  private:
    mutable std::mutex _mutex;
    Scheduler* _scheduler;
};

}  // namespace engine::tasks
