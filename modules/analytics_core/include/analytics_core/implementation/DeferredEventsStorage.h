#pragma once
// DeferredEventsStorage: keeps the deferred-events queue safe across launches until composition.
// Every application pause with a non-empty queue writes the record "deferred_events"; at
// composition RestoreEventsAsync puts the stored events at the front of the queue, in their stored
// order, and deletes the record.
//
// The stored record is read once, by whichever comes first: the restore, or a pause that must save.
// Until the restore, a save writes the earlier run's stored events followed by this run's queue
// (at most MaxQueueSize in all, the earliest stored ones dropped first), so a pause never replaces
// events it has not read, and the restore never sees this run's events twice. A record that cannot
// be decoded (a corrupt gzip member as well as text that is not a JSON array) is moved aside
// ("deferred_events.corrupt") with an error; one that cannot be read (an I/O error) is left alone
// and no save overwrites it in this run. The restore deletes the record
// again when a pause wrote it while the delete was pending, so events delivered at composition are
// never stored for the next launch.
//
// Main thread only; the store's operations resume there. The store, the flow tracker and the queue
// must outlive the storage's pending operations.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "analytics_core/implementation/DeferredEventsQueue.h"
#include "application_flow_tracker/api/FlowTracker.h"
#include "application_flow_tracker/api/IPauseSubscription.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/CompletionSource.h"
#include "engine/tasks/Task.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "value_logger/api/Logger.h"

namespace qmodules::analytics_core {

class DeferredEventsStorage final : public application_flow_tracker::IPauseSubscription,
                                    public engine::IDisposable {
  public:
    static constexpr std::string_view StorageKey = "deferred_events";

    DeferredEventsStorage(std::shared_ptr<DeferredEventsQueue> deferredEvents,
                          std::shared_ptr<application_flow_tracker::FlowTracker> flowTracker,
                          std::shared_ptr<persistent_storage::PersistentStorage> storage);
    ~DeferredEventsStorage() override;
    DeferredEventsStorage(const DeferredEventsStorage&) = delete;
    DeferredEventsStorage& operator=(const DeferredEventsStorage&) = delete;

    // Gets the logger and subscribes to pauses at Normal importance.
    void Initialize(bool isLoggingEnabled);

    engine::tasks::Task<void> HandlePauseAsync(bool isPaused) override;
    engine::tasks::Task<void> SaveDeferredEventsAsync();
    // Called once, at composition. Completes normally for a record that cannot be decoded; fails
    // with the token's cancellation.
    engine::tasks::Task<void> RestoreEventsAsync(engine::tasks::CancellationToken cancellationToken);

    // Ends the pause subscription and disposes the queue.
    void Dispose() override;

  private:
    struct State;
    engine::tasks::Task<void> EnsureLoadedAsync(engine::tasks::CancellationToken cancellationToken);
    static engine::tasks::Task<void> LoadAsync(std::shared_ptr<State> state,
                                               engine::tasks::CancellationToken cancellationToken);

    // Shared with the routines in flight, which may outlive a disposed storage.
    std::shared_ptr<State> _state;
    std::shared_ptr<application_flow_tracker::FlowTracker> _flowTracker;
    std::shared_ptr<engine::IDisposable> _pauseSubscription;
};

}  // namespace qmodules::analytics_core
