/*
 * Moves deferred events between the queue and the persistent store. The save on a pause and the
 * restore both go through EnsureLoadedAsync, which starts the single read and lets each caller
 * wait for its outcome; LoadAsync leaves the stored events, or the order to hold saves back, in
 * the shared State. A routine keeps that State by shared pointer while it is suspended, and flags
 * it tested earlier may have changed when it resumes. Once the restore has moved the stored events
 * into the queue, saves write the queue alone.
 */
#include "analytics_core/implementation/DeferredEventsStorage.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "analytics_core/implementation/DeferredEventConverter.h"
#include "engine/core/MainThread.h"

namespace qmodules::analytics_core {

using persistent_storage::OperationPriority;
using persistent_storage::OperationResult;

struct DeferredEventsStorage::State {
    std::shared_ptr<DeferredEventsQueue> queue;
    std::shared_ptr<persistent_storage::PersistentStorage> storage;
    value_logger::Logger logger;

    // Set before the read begins, so that a second caller waits for `loaded` instead of reading
    // again.
    bool loadStarted = false;
    // Completed by LoadAsync with success or with its exception.
    engine::tasks::CompletionSource<void> loaded;
    // Read from the record and not yet put into the queue.
    std::vector<DeferredEvent> storedEvents;
    // The record held an array of events: the restore deletes it.
    bool recordExists = false;
    // The record could not be read or moved aside: it is left alone for this run.
    bool holdBackSaves = false;
    // From then on the queue itself holds the stored events, so a save no longer adds them.
    bool restored = false;
    // A save that resumes after Dispose sees this and ends without writing.
    bool disposed = false;
    // Counts the writes issued, so that the restore knows whether one slipped in behind its delete.
    std::uint64_t saveGeneration = 0;

    std::string Key() const { return std::string(StorageKey); }
};

DeferredEventsStorage::DeferredEventsStorage(
    std::shared_ptr<DeferredEventsQueue> deferredEvents,
    std::shared_ptr<application_flow_tracker::FlowTracker> flowTracker,
    std::shared_ptr<persistent_storage::PersistentStorage> storage)
    : _state(std::make_shared<State>()), _flowTracker(std::move(flowTracker)) {
    if (!deferredEvents || !_flowTracker || !storage)
        throw std::invalid_argument("DeferredEventsStorage needs a queue, a flow tracker and a store");
    _state->queue = std::move(deferredEvents);
    _state->storage = std::move(storage);
}

DeferredEventsStorage::~DeferredEventsStorage() {
    // The flow tracker was given a reference to this object, so the subscription has to end before
    // the object does.
    if (_pauseSubscription) _pauseSubscription->Dispose();
}

void DeferredEventsStorage::Initialize(bool isLoggingEnabled) {
    ENGINE_ASSERT_MAIN_THREAD();
    _state->logger = value_logger::Logger::GetLogger<DeferredEventsStorage>(isLoggingEnabled);
    _pauseSubscription =
        _flowTracker->SubscribePause(application_flow_tracker::ImportanceLevel::Normal, *this);
}

engine::tasks::Task<void> DeferredEventsStorage::HandlePauseAsync(bool isPaused) {
    if (isPaused) co_await SaveDeferredEventsAsync();
}

// Static, with the state passed by value, so the routine does not depend on the storage object. It
// is started without anyone awaiting it, so its failures reach the waiting callers through
// `loaded` alone.
engine::tasks::Task<void> DeferredEventsStorage::LoadAsync(
    std::shared_ptr<State> state, engine::tasks::CancellationToken cancellationToken) {
    try {
        const std::string key = state->Key();
        OperationResult result =
            co_await state->storage->ReadAsync(key, OperationPriority::High, cancellationToken);
        // Why a record whose bytes were in hand holds no events (corrupt gzip, or not JSON).
        std::string undecodable;
        // On failure, Content carries the reason. An undecodable record goes on to the move aside
        // below, an I/O error holds saves back, and a missing record changes nothing, so saves may
        // create one.
        if (!result.IsCompleted) {
            if (result.Error == persistent_storage::OperationError::Undecodable) {
                undecodable = result.Content;
            } else if (!result.Content.empty()) {  // an I/O error; a missing record has no message
                state->holdBackSaves = true;
                state->logger.LogError(
                    "The stored {0} could not be read: {1}. It is left as it is and not overwritten in this "
                    "run.",
                    key, result.Content);
            }
        } else if (!result.Content.empty()) {
            auto read = DeferredEventConverter::Read(result.Content);
            if (!read.isReadable) {
                undecodable = read.error;
            } else if (read.isNull) {
                // recordExists stays false, so the restore deletes a null record only if a save
                // has been issued in this run.
                state->logger.LogWarning("Failed to deserialize deferred events: events list is null");
            } else {
                for (const auto& reason : read.skipped) {
                    state->logger.LogWarning("Skipped a stored deferred event: {0}", reason);
                }
                state->storedEvents = std::move(read.events);
                // Set even when every element was skipped, so the restore still clears such a
                // record.
                state->recordExists = true;
            }
        }
        if (!undecodable.empty()) {
            state->logger.LogError("Failed to deserialize deferred events: {0}", undecodable);
            OperationResult moved =
                co_await state->storage->MoveAsideAsync(key, OperationPriority::High, cancellationToken);
            // With the record out of the way the key is free, so holdBackSaves stays false and
            // later saves may write.
            if (moved.IsCompleted) {
                state->logger.LogWarning("The unreadable {0} is kept as {0}.corrupt", key);
            } else {
                state->holdBackSaves = true;
                state->logger.LogError(
                    "The unreadable {0} could not be moved aside: {1}. It will not be overwritten in this "
                    "run.",
                    key, moved.Content);
            }
        }
        // Comes after the move aside, so that no waiting save can write while the undecodable
        // record still stands under the key.
        state->loaded.TrySetResult();
    } catch (...) {
        // Cancellation ends here too. loadStarted stays true, so later callers get this failure
        // and no new read.
        state->loaded.TrySetException(std::current_exception());
    }
}

engine::tasks::Task<void> DeferredEventsStorage::EnsureLoadedAsync(
    engine::tasks::CancellationToken cancellationToken) {
    auto state = _state;
    if (!state->loadStarted) {
        state->loadStarted = true;
        // The token of the first caller governs the shared read; a save passes an empty one.
        engine::tasks::Forget(LoadAsync(state, std::move(cancellationToken)));
    }
    co_await state->loaded.GetTask();
}

engine::tasks::Task<void> DeferredEventsStorage::SaveDeferredEventsAsync() {
    ENGINE_ASSERT_MAIN_THREAD();
    auto state = _state;
    // With nothing queued, a record from an earlier run already holds all there is to keep, so it
    // is neither read nor rewritten.
    if (state->disposed || state->queue->Count() == 0) co_return;
    co_await EnsureLoadedAsync({});
    // Tested again because composition may have drained or disposed the queue during the wait.
    if (state->disposed || state->queue->Count() == 0) co_return;
    if (state->holdBackSaves) {
        state->logger.LogWarning("Save of {0} skipped: the stored record could not be read or moved aside.",
                                 state->Key());
        co_return;
    }

    auto list = DeferredEventsQueue::ListPool::Get();
    std::string text;
    try {
        if (!state->restored)
            list->insert(list->end(), state->storedEvents.begin(), state->storedEvents.end());
        state->queue->CopyEventsTo(*list);
        if (list->size() > DeferredEventsQueue::MaxQueueSize) {
            // The restore would drop the earliest stored events first; so does the save.
            const auto excess = list->size() - DeferredEventsQueue::MaxQueueSize;
            // With 45 stored and 10 queued events the list holds 55, so the first 5 go. Only
            // stored ones can be hit, since they stand first and the queue alone never exceeds the
            // maximum.
            list->erase(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(excess));
            state->logger.LogWarning(
                "Dropped the {0} earliest stored deferred events beyond the maximum of {1}",
                static_cast<int>(excess), static_cast<int>(DeferredEventsQueue::MaxQueueSize));
        }
        text = DeferredEventConverter::Write(*list);
    } catch (...) {
        DeferredEventsQueue::ListPool::Release(std::move(list));
        throw;
    }
    DeferredEventsQueue::ListPool::Release(std::move(list));
    // Raised before the write is issued, so a restore waiting for its delete sees the change even
    // if the write is still pending.
    ++state->saveGeneration;
    co_await state->storage->WriteAsync(state->Key(), std::move(text), OperationPriority::High);
}

engine::tasks::Task<void> DeferredEventsStorage::RestoreEventsAsync(
    engine::tasks::CancellationToken cancellationToken) {
    auto state = _state;
    co_await EnsureLoadedAsync(cancellationToken);

    const bool recordExisted = state->recordExists;
    const int storedCount = static_cast<int>(state->storedEvents.size());
    // Nothing suspends from here to the clear below, so no save can run while the events are only
    // partly moved.
    state->restored = true;
    // From the last to the first, so that they stand in their stored order ahead of this run's.
    for (auto it = state->storedEvents.rbegin(); it != state->storedEvents.rend(); ++it) {
        // A full queue refuses the rest, and the backward order makes those the earliest. With 10
        // queued and 45 stored, the last 40 get in and the first 5 are dropped, the same ones a
        // save would drop.
        state->queue->EnqueueEventToFront(it->EventData(), it->TargetProxies());
    }
    state->storedEvents.clear();

    // The generation test covers a record first created by a pause in this run, when none was
    // found at load.
    if (!state->holdBackSaves && (recordExisted || state->saveGeneration > 0)) {
        // A pause may write the queue while the delete waits; delete until no write slipped in.
        std::uint64_t generation = 0;
        do {
            // Taken before each delete: if it is 1 here and a pause raises it to 2 during the
            // wait, the delete runs again. A failed delete is logged and does not by itself cause
            // another round.
            generation = state->saveGeneration;
            OperationResult deleted = co_await state->storage->DeleteAsync(
                state->Key(), OperationPriority::High, cancellationToken);
            if (!deleted.IsCompleted) {
                state->logger.LogWarning("The stored {0} could not be deleted: {1}", state->Key(),
                                         deleted.Content);
            }
        } while (generation != state->saveGeneration);
    }
    if (recordExisted) {
        state->logger.LogInfo("Successfully restored and cleared {0} deferred events from storage",
                              storedCount);
    }
}

void DeferredEventsStorage::Dispose() {
    if (_state->disposed) return;
    // Set before the queue gives up its list, and tested above so that a second call does nothing.
    // Records in the store are left as they are.
    _state->disposed = true;
    if (_pauseSubscription) _pauseSubscription->Dispose();
    _pauseSubscription = nullptr;
    // Returns the queue's list to its pool, which the service counts on before it disposes that
    // pool.
    _state->queue->Dispose();
    _state->logger.LogInfo("DeferredEventsStorage disposed and unsubscribed from flow tracker");
}

}  // namespace qmodules::analytics_core
