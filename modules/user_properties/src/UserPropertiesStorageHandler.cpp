/*
 * Turns one stored text into tracker state at start and tracker state back into that text on
 * pauses. On the way in, the text is read, split into a map from tracker name to JSON, and offered
 * to the live trackers one by one; on the way out, the text is rebuilt from the trackers
 * themselves, not from the map. Loading has to finish before the pause subscription exists, and
 * flags carry the outcome across awaits: one stops a load that outlived Dispose, another blocks
 * saving.
 */
#include "user_properties/api/UserPropertiesStorageHandler.h"

#include <exception>
#include <stdexcept>
#include "engine/core/MainThread.h"

namespace qmodules::user_properties {

using persistent_storage::OperationPriority;
using persistent_storage::OperationResult;

namespace {
// What a warning shows of a stored line: enough to find it, never a whole record.
std::string Excerpt(std::string_view line) {
    constexpr std::size_t Limit = 40;
    // A line of exactly 40 bytes is shown whole; one of 41 becomes its first 40 bytes plus three
    // dots.
    return line.size() <= Limit ? std::string(line) : std::string(line.substr(0, Limit)) + "...";
}
}  // namespace

UserPropertiesStorageHandler::UserPropertiesStorageHandler(
    std::shared_ptr<persistent_storage::PersistentStorage> storage,
    std::shared_ptr<application_flow_tracker::FlowTracker> flowTracker,
    UserPropertiesConfiguration configuration)
    : _storage(std::move(storage)),
      _flowTracker(std::move(flowTracker)),
      _logger(
          value_logger::Logger::GetLogger<UserPropertiesStorageHandler>(configuration.IsLoggingEnabled())),
      _trackerData(TrackerDataPool::Get()) {
    // Tests the members, since the parameters have already been moved from.
    if (!_storage || !_flowTracker)
        throw std::invalid_argument(
            "UserPropertiesStorageHandler needs a PersistentStorage and a FlowTracker");
}

UserPropertiesStorageHandler::~UserPropertiesStorageHandler() {
    // The subscription was given a reference to this object, so it has to end before the object
    // does.
    if (_pauseSubscription) _pauseSubscription->Dispose();
    TrackerDataPool::Release(std::move(_trackerData));
}

engine::tasks::Task<void> UserPropertiesStorageHandler::Initialize(
    std::vector<std::shared_ptr<AbstractUserPropertiesTracker>> trackers) {
    if (_initializeStarted) throw std::logic_error("UserPropertiesStorageHandler is already initialized");
    for (const auto& tracker : trackers) {
        if (!tracker) throw std::invalid_argument("A null user-properties tracker cannot be registered");
    }
    // Set after the null check, so a call rejected for a null tracker registers nothing and can be
    // repeated.
    _initializeStarted = true;
    // Held while the read is awaited: the owner may let go of the handler meanwhile.
    auto self = shared_from_this();
    // Stored as weak pointers; the parameter keeps the trackers alive until this coroutine is
    // done.
    _trackers.insert(_trackers.end(), trackers.begin(), trackers.end());

    const bool found = co_await LoadTrackersAsync();
    // Dispose may have run during the read. Subscribing now would leave a disposed handler
    // reacting to pauses.
    if (_disposed) co_return;
    if (found) ApplyStoredData();
    _pauseSubscription = _flowTracker->SubscribePause(application_flow_tracker::ImportanceLevel::High, *this);
}

engine::tasks::Task<bool> UserPropertiesStorageHandler::LoadTrackersAsync() {
    ENGINE_ASSERT_MAIN_THREAD();
    OperationResult result = co_await _storage->ReadAsync(std::string(StorageKey), OperationPriority::High);
    if (!result.IsCompleted || result.Content.empty()) {
        // A missing record has no message; an unreadable one says why. One that could not be
        // reached may well be fine: it is never saved over in this run.
        if (!result.IsCompleted && !result.Content.empty())
            _logger.LogWarning("Stored tracker data could not be read: {0}", result.Content);
        // Only this error blocks saving. After a missing or undecodable record the next pause
        // writes a fresh one.
        if (result.Error == persistent_storage::OperationError::Io) {
            _savesHeldBack = true;
            _logger.LogWarning("The stored {0} is left as it is and not overwritten in this run.",
                               std::string(StorageKey));
        }
        _logger.LogInfo("No stored tracker data found");
        co_return false;
    }
    ParseRecord(result.Content);
    co_return true;
}

// Fills the map line by line. When a name occurs twice, the later line with valid JSON wins.
void UserPropertiesStorageHandler::ParseRecord(const std::string& content) {
    if (!_trackerData) return;
    std::string_view rest(content);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        // Without a final line break, end is npos and substr takes all that remains, so the last
        // line still counts.
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        // The first colon separates, as names have none but JSON does: session:{"session":3} gives
        // the name session and the text {"session":3}.
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            _logger.LogWarning("Skipped a stored line without a tracker name: {0}", Excerpt(line));
            continue;
        }
        std::string name(line.substr(0, colon));
        std::string json(line.substr(colon + 1));
        // Checks syntax only; whether the members fit the tracker's fields is decided later by
        // FromJson.
        if (!nlohmann::json::accept(json)) {
            _logger.LogWarning("Skipped the stored line of tracker {0}: its data is not JSON", name);
            continue;
        }
        (*_trackerData)[std::move(name)] = std::move(json);
    }
}

std::size_t UserPropertiesStorageHandler::TrackerCount() const {
    std::size_t alive = 0;
    for (const auto& tracker : _trackers) alive += !tracker.expired();
    return alive;
}

void UserPropertiesStorageHandler::ApplyStoredData() {
    // Indexes: a tracker may, in theory, touch the list while it restores.
    for (std::size_t i = 0; i < _trackers.size(); ++i) {
        auto tracker = _trackers[i].lock();
        if (!tracker) continue;
        const std::string name = tracker->Name();
        // This is a copy, so it stays valid even if tracker code releases the map.
        auto json = GetTrackerData(name);
        if (!json) continue;
        // Guards FromJson alone: one misfit line costs only its own tracker the restore, and
        // OnDataRestored is not called for it.
        try {
            tracker->FromJson(*json);
        } catch (const std::exception& e) {
            _logger.LogWarning("Skipped the stored line of tracker {0}: {1}", name, e.what());
            continue;
        }
        tracker->OnDataRestored();
    }
}

std::optional<std::string> UserPropertiesStorageHandler::GetTrackerData(const std::string& trackerName) {
    if (_trackerData) {
        auto it = _trackerData->find(trackerName);
        if (it != _trackerData->end()) return it->second;
    }
    _logger.LogWarning("No data found for tracker: {0}", trackerName);
    return std::nullopt;
}

engine::tasks::Task<void> UserPropertiesStorageHandler::HandlePauseAsync(bool isPaused) {
    if (isPaused) co_await SaveTrackersAsync();
}

// Asks the live trackers only, so a loaded line whose tracker is not registered or is gone does
// not reach the new text.
std::string UserPropertiesStorageHandler::BuildRecord() {
    std::string text;
    for (std::size_t i = 0; i < _trackers.size(); ++i) {
        auto tracker = _trackers[i].lock();
        if (!tracker) continue;
        // Runs first so that whatever the tracker updates here is already in the JSON taken next.
        tracker->OnBeforeJsonProcessing();
        const std::string json = tracker->GetJson();
        if (json.empty()) continue;
        text += tracker->Name();
        text += ':';
        text += json;
        text += '\n';
    }
    return text;
}

engine::tasks::Task<void> UserPropertiesStorageHandler::SaveTrackersAsync() {
    ENGINE_ASSERT_MAIN_THREAD();
    // Keeps the handler alive until the write has finished, even if its owner lets go meanwhile.
    auto self = shared_from_this();
    if (_savesHeldBack) {
        _logger.LogWarning("Save of {0} skipped: the stored record could not be read.",
                           std::string(StorageKey));
        co_return;
    }
    // May be empty when no tracker has data. It is written all the same, and the next load treats
    // empty content as nothing stored.
    std::string text = BuildRecord();
    OperationResult result =
        co_await _storage->WriteAsync(std::string(StorageKey), std::move(text), OperationPriority::High);
    // A failed write is only logged; the next pause builds the full text again.
    if (!result.IsCompleted) _logger.LogWarning("Tracker data could not be saved: {0}", result.Content);
}

// Affects the loaded lines only: trackers and subscription stay, so later pauses still save.
void UserPropertiesStorageHandler::ReleasePool() {
    TrackerDataPool::Release(std::move(_trackerData));
}

void UserPropertiesStorageHandler::Dispose() {
    // Tells an Initialize still waiting for its read to stop before it applies data or subscribes.
    _disposed = true;
    if (_pauseSubscription) _pauseSubscription->Dispose();
    _pauseSubscription = nullptr;
    _trackers.clear();
    ReleasePool();
}

}  // namespace qmodules::user_properties
