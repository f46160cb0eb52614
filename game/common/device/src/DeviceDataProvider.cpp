#include "device/DeviceDataProvider.h"

#include <stdexcept>
#include <string>

namespace game {

using qmodules::persistent_storage::OperationPriority;
using qmodules::persistent_storage::OperationResult;

DeviceDataProvider::DeviceDataProvider(
    std::shared_ptr<qmodules::persistent_storage::PersistentStorage> persistentStorage, bool isLoggingEnabled)
    : _persistentStorage(std::move(persistentStorage)),
      _logger(qmodules::value_logger::Logger::GetLogger<DeviceDataProvider>(isLoggingEnabled)) {
    if (!_persistentStorage) throw std::invalid_argument("DeviceDataProvider needs a PersistentStorage");
}

engine::tasks::Task<void> DeviceDataProvider::InitializeAsync() {
    const std::string key(DeviceDataKey);
    OperationResult result = co_await _persistentStorage->ReadAsync(key, OperationPriority::High);
    std::string problem;
    if (result.IsCompleted && !result.Content.empty()) {
        try {
            _data = ParseStoredForm(result.Content);
            co_return;
        } catch (const std::exception& e) {
            problem = e.what();
        }
    } else if (!result.IsCompleted && !result.Content.empty()) {
        problem = result.Content;  // a read error; a missing record comes back with no message
    } else {
        _data = DeviceData{};
        co_return;
    }
    // Starting fresh must not cost the stored record: keep it aside for inspection.
    _data = DeviceData{};
    _logger.LogError(
        "The stored {0} could not be read: {1}. It is kept as {0}.corrupt and a new record is used.", key,
        problem);
    OperationResult moved = co_await _persistentStorage->MoveAsideAsync(key, OperationPriority::High);
    if (!moved.IsCompleted) {
        _savesHeldBack = true;
        _logger.LogError(
            "The unreadable {0} could not be moved aside: {1}. It will not be overwritten in this run.", key,
            moved.Content);
    }
}

void DeviceDataProvider::RequestSave() {
    if (_savesHeldBack) {
        _logger.LogWarning("Save of {0} skipped: the stored record could not be read or moved aside.",
                           std::string(DeviceDataKey));
        return;
    }
    engine::tasks::Forget(SaveAsync());
}

engine::tasks::Task<void> DeviceDataProvider::SaveAsync() {
    // Serialized before the first wait: the save holds the record as it was when asked for.
    std::string text = ToStoredForm(_data);
    co_await _persistentStorage->WriteAsync(std::string(DeviceDataKey), std::move(text),
                                            OperationPriority::Normal);
}

}  // namespace game
