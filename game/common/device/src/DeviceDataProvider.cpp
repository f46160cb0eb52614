/*
 * Loads the device record from the store into memory and queues writes of it on request. A load
 * ends in one of three ways: the parsed record, a fresh one with saving allowed, or a fresh one
 * with saving held back. The flag _savesHeldBack carries that outcome to later save requests, and
 * nothing here clears it, so only a new provider can save again. Finish the load before changing
 * the record, because the load replaces it.
 */
#include "device/DeviceDataProvider.h"

#include <stdexcept>
#include <string>

#include "engine/core/MainThread.h"
#include "engine/log/DebugLog.h"

namespace game {

using qmodules::persistent_storage::OperationError;
using qmodules::persistent_storage::OperationPriority;
using qmodules::persistent_storage::OperationResult;

DeviceDataProvider::DeviceDataProvider(
    std::shared_ptr<qmodules::persistent_storage::PersistentStorage> persistentStorage, bool isLoggingEnabled)
    : _persistentStorage(std::move(persistentStorage)),
      _logger(qmodules::value_logger::Logger::GetLogger<DeviceDataProvider>(isLoggingEnabled)) {
    // Tests the member, since the parameter has already been moved from.
    if (!_persistentStorage) throw std::invalid_argument("DeviceDataProvider needs a PersistentStorage");
}

engine::tasks::Task<void> DeviceDataProvider::InitializeAsync() {
    ENGINE_ASSERT_MAIN_THREAD();
    const std::string key(DeviceDataKey);
    const std::string path = _persistentStorage->GetFilePath(key);
    OperationResult result = co_await _persistentStorage->ReadAsync(key, OperationPriority::High);
    // Runs after the read has answered, so values set while it was pending are dropped.
    _data = DeviceData{};
    if (!result.IsCompleted && result.Error == OperationError::Io) {
        _savesHeldBack = true;
        Report("The stored " + key + " at '" + path + "' could not be read: " + result.Content +
               ". It is left as it is, a new record is used and nothing is saved in this run.");
        co_return;
    }
    std::string problem;
    if (result.IsCompleted) {
        // Empty content is treated as a fresh record, not as damage: nothing is moved and saves
        // stay allowed.
        if (result.Content.empty()) co_return;
        try {
            // The assignment happens only if parsing returns, so after a throw _data is still the
            // fresh record.
            _data = ParseStoredForm(result.Content);
            co_return;
        } catch (const std::exception& e) {
            // Only the message is kept here, because co_await is not allowed inside a catch
            // handler; the move has to wait until after the block.
            problem = e.what();
        }
    } else if (!result.Content.empty()) {
        problem = result.Content;  // undecodable; a missing record comes back with no message
    } else {
        co_return;
    }
    // Starting fresh must not cost the stored record: keep it aside for inspection.
    Report("The stored " + key + " at '" + path + "' could not be read: " + problem + ". It is kept as '" +
           _persistentStorage->GetCorruptFilePath(key) + "' and a new record is used.");
    OperationResult moved = co_await _persistentStorage->MoveAsideAsync(key, OperationPriority::High);
    if (!moved.IsCompleted) {
        _savesHeldBack = true;
        Report("The unreadable " + key + " at '" + path + "' could not be moved aside: " + moved.Content +
               ". It will not be overwritten in this run.");
    }
}

void DeviceDataProvider::Report(const std::string& message) {
    // The message goes in as an argument, not as the format, so braces in a path or error text are
    // not taken for placeholders.
    _logger.LogError("{0}", message);
    engine::log::DebugLog::Error(message);
}

void DeviceDataProvider::RequestSave() {
    ENGINE_ASSERT_MAIN_THREAD();
    // Only the write is skipped; the record in memory can still be read and changed.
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
    // The text is moved into the write and no member is used after the wait, so later changes to
    // the record cannot reach this save.
    co_await _persistentStorage->WriteAsync(std::string(DeviceDataKey), std::move(text),
                                            OperationPriority::Normal);
}

}  // namespace game
