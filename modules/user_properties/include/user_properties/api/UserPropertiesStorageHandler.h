#pragma once
// UserPropertiesStorageHandler: keeps the trackers' data across launches under the persistent key
// "user_properties_data", one line "<Name>:<JSON>\n" per tracker whose JSON is not empty, in tracker
// order.
//
// Initialize(trackers) reads the record, hands each tracker its stored line (FromJson, then
// OnDataRestored) and only then subscribes to application pauses, so a pause during the read never
// overwrites the stored properties with empty data. Every pause afterwards saves all trackers
// (OnBeforeJsonProcessing, then GetJson). A stored line without a colon, or whose JSON does not
// parse or does not fit its tracker, is skipped with a warning; the other lines are kept. A record
// that cannot be reached (an I/O error, not a missing or undecodable one) is left as it is: no pause
// of this run saves over it. The
// loaded lines stay readable through GetTrackerData until ReleasePool (which the service's
// Initialize calls) or Dispose.
//
// The handler does not own the trackers: trackers hold the service and the handler, so the handler
// keeps them weakly, and a tracker that has gone away is left out. Their owner (the service
// context) keeps them.
//
// Held in a std::shared_ptr (the factory makes one). Main thread only; the store's operations
// resume there. The store and the flow tracker must outlive the handler's pending operations.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application_flow_tracker/api/FlowTracker.h"
#include "application_flow_tracker/api/IPauseSubscription.h"
#include "engine/core/IDisposable.h"
#include "engine/tasks/Task.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "pools/api/DictionaryPool.h"
#include "user_properties/api/AbstractUserPropertiesTracker.h"
#include "user_properties/configuration/UserPropertiesConfiguration.h"
#include "value_logger/api/Logger.h"

namespace qmodules::user_properties {

class UserPropertiesStorageHandler final : public application_flow_tracker::IPauseSubscription,
                                           public engine::IDisposable,
                                           public std::enable_shared_from_this<UserPropertiesStorageHandler> {
  public:
    static constexpr std::string_view StorageKey = "user_properties_data";
    using TrackerDataPool = pools::DictionaryPool<std::string, std::string>;

    // Throws std::invalid_argument for a null store or flow tracker.
    UserPropertiesStorageHandler(std::shared_ptr<persistent_storage::PersistentStorage> storage,
                                 std::shared_ptr<application_flow_tracker::FlowTracker> flowTracker,
                                 UserPropertiesConfiguration configuration);
    ~UserPropertiesStorageHandler() override;
    UserPropertiesStorageHandler(const UserPropertiesStorageHandler&) = delete;
    UserPropertiesStorageHandler& operator=(const UserPropertiesStorageHandler&) = delete;

    // Appends the trackers (a null one throws std::invalid_argument), loads and applies the stored
    // record, then subscribes to pauses at High importance. Called once: a second call throws
    // std::logic_error.
    engine::tasks::Task<void> Initialize(
        std::vector<std::shared_ptr<AbstractUserPropertiesTracker>> trackers);

    // The stored JSON of that tracker; none, with a warning, when there is none or the loaded data
    // has been released.
    std::optional<std::string> GetTrackerData(const std::string& trackerName);

    // Saves every tracker when the application pauses; a return does nothing.
    engine::tasks::Task<void> HandlePauseAsync(bool isPaused) override;

    // Drops the loaded data.
    void ReleasePool();
    // Ends the pause subscription, forgets the trackers (they are not disposed) and drops the
    // loaded data.
    void Dispose() override;

    bool IsSubscribedToPauses() const { return _pauseSubscription != nullptr; }
    // The trackers still alive.
    std::size_t TrackerCount() const;

  private:
    std::string BuildRecord();
    engine::tasks::Task<bool> LoadTrackersAsync();
    void ParseRecord(const std::string& content);
    void ApplyStoredData();
    engine::tasks::Task<void> SaveTrackersAsync();

    std::shared_ptr<persistent_storage::PersistentStorage> _storage;
    std::shared_ptr<application_flow_tracker::FlowTracker> _flowTracker;
    std::vector<std::weak_ptr<AbstractUserPropertiesTracker>> _trackers;
    value_logger::Logger _logger;
    std::shared_ptr<engine::IDisposable> _pauseSubscription;
    TrackerDataPool::Pointer _trackerData;
    bool _initializeStarted = false;
    bool _disposed = false;
    // The record could not be reached (an I/O error): it is not saved over in this run.
    bool _savesHeldBack = false;
};

}  // namespace qmodules::user_properties
